/*
 * Drives the manager that loads script files and delivers them to registered receivers, either as
 * a table or as an object script. Sink is the receiver: it logs each delivery in a list shared by
 * the receivers of one test, keeps what it was given, and answers as the test has set it. The
 * tests cover path spelling, repeated registration, nested calls, receivers that fail or throw,
 * and the cache behind the direct load calls. A receiver registered by a test has to be
 * unregistered before the fixture destroys it.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "SrcKernel/Bcl/FileSystem/FileTestFixture.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"
#include "script/IResScript.h"
#include "script/ScriptUpdateManager.h"
#include "tables/ICsvScript.h"

namespace {

// One log for all receivers, so the order between them can be compared. It points into the running
// fixture and is null outside a test; Sink::Call uses it unchecked.
std::vector<std::string>* g_calls = nullptr;

struct Sink final : IScriptUpdateSink {
    explicit Sink(std::string n) : name(std::move(n)) {}
    bool OnScriptLoad(ICsvScript* t, IResScript* s, const char* path) override { return Call("load", t, s, path); }
    bool OnScriptUpdate(ICsvScript* t, IResScript* s, const char* path) override {
        return Call("update", t, s, path);
    }
    // Both callbacks end here. The delivery is logged and stored before the action runs, so a call
    // that throws or fails still counts, and an action can already use script or table.
    bool Call(const char* what, ICsvScript* t, IResScript* s, const char* path) {
        g_calls->push_back(name + ":" + what);
        table = t;
        script = s;
        lastPath = path;
        // An action replaces the fixed answer; answer matters only while action is empty.
        if (action) return action();
        return answer;
    }
    std::string name;
    bool answer = true;
    std::function<bool()> action;
    ICsvScript* table = nullptr;
    IResScript* script = nullptr;
    std::string lastPath;
};

class ScriptUpdateTest : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        g_calls = &calls;
        ASSERT_TRUE(IoServer::GetInstance()->Create());
        // Two heading rows come before the data, tab-separated here and comma-separated in the csv
        // file. With two data rows Bound() is 3, one more than their number.
        WriteFile(writable + "Data/Configs/A.TXT", "Id\tName\nid\tname\n1\tone\n2\ttwo\n");
        WriteFile(writable + "Data/b.csv", "Id,Name\nid,name\n1,one\n");
        // The price is deliberately no clean number: reading it as a 64-bit value throws, which a
        // later test uses.
        WriteFile(writable + "Data/x.res", "Object Item = 3\n{\n Price = 12abc\n}\n");
    }
    void TearDown() override {
        // The manager is given raw pointers, so each receiver is taken off these paths while it
        // still exists. A test that registers under another path has to unregister there itself.
        for (const char* p : {"Data/Configs/A.TXT", "Data/b.csv", "Data/x.res", "Data/c.ini", "Data/none.txt"})
            for (Sink* s : sinks) mgr.UnRegisterSink(p, s);
        // The loader is a singleton that outlives the fixture, so it is released here while the
        // file setup of the base class is still in place.
        ResourceLoadThread::GetInstance()->Release();
        g_calls = nullptr;
        FileTest::TearDown();
    }
    Sink& NewSink(const std::string& name) {
        // Held by unique_ptr, so the returned reference stays valid when the vector grows.
        owned.emplace_back(new Sink(name));
        sinks.push_back(owned.back().get());
        return *owned.back();
    }
    bool HasError(const std::string& text) {
        for (auto& l : trace.Lines())
            if (l.first == TL_ERROR && l.second == text) return true;
        return false;
    }

    // Declared before mgr, so it is built first and destroyed after it. The receivers in owned
    // come later and die before mgr, which is why TearDown unregisters them.
    ResourceMgr resources;
    ScriptUpdateManager mgr;
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<Sink>> owned;
    std::vector<Sink*> sinks;
};

TEST_F(ScriptUpdateTest, LoadRegistersUnderTheInnerPathAndUpdateReachesTheReceiver) {
    Sink& s = NewSink("s");
    ASSERT_TRUE(mgr.LoadScript("Data\\Configs\\A.TXT", &s));
    ASSERT_NE(s.table, nullptr);
    EXPECT_EQ(s.script, nullptr);
    EXPECT_EQ(s.table->Bound(), 3);
    // The receiver gets the path as the caller spelled it, not the form used as registration key.
    EXPECT_EQ(s.lastPath, "Data\\Configs\\A.TXT");

    // Every delivery reads the file again, whatever the resource manager holds.
    WriteFile(writable + "Data/Configs/A.TXT", "Id\tName\nid\tname\n1\tone\n2\ttwo\n3\tthree\n");
    // Lower case and forward slashes reach the same registration, so s is called again without
    // registering a second time.
    ASSERT_TRUE(mgr.UpdateScript("data/configs/a.txt"));
    EXPECT_EQ(calls, (std::vector<std::string>{"s:load", "s:update"}));
    EXPECT_EQ(s.table->Bound(), 4) << "the changed file is delivered";
    WriteFile(writable + "Data/Configs/A.TXT", "Id\tName\nid\tname\n");
    ASSERT_TRUE(mgr.LoadScript("Data/Configs/A.TXT", &s));
    EXPECT_EQ(s.table->Bound(), 1);

    // A .res file arrives as an object script with a null table, the reverse of the text file
    // above.
    ASSERT_TRUE(mgr.LoadScript("Data/x.res", &s));
    ASSERT_NE(s.script, nullptr);
    EXPECT_EQ(s.table, nullptr);
    Sink& csv = NewSink("csv");
    EXPECT_TRUE(mgr.LoadScript("Data/b.csv", &csv));
    EXPECT_EQ(csv.table->Bound(), 2);

    mgr.UnRegisterSink("DATA/CONFIGS/A.TXT", &s);
    // With its only receiver gone, the path counts as a failed update although the file is still
    // there.
    EXPECT_FALSE(mgr.UpdateScript("Data/Configs/A.TXT"));
    EXPECT_TRUE(HasError("错误: 脚本更新管理器更新脚本 Data/Configs/A.TXT 失败!"));
}

TEST_F(ScriptUpdateTest, FilesThatDoNotLoadAndBadArguments) {
    Sink& s = NewSink("s");
    EXPECT_FALSE(mgr.LoadScript("Data/c.ini", &s));
    EXPECT_TRUE(HasError("错误: 脚本更新管理器装载脚本 Data/c.ini 失败!"));
    EXPECT_FALSE(mgr.UpdateScript("Data/c.ini")) << "the receiver stays registered, the file still fails";
    EXPECT_FALSE(mgr.LoadScript("Data/none.txt", &s));
    EXPECT_TRUE(calls.empty());

    EXPECT_FALSE(mgr.LoadScript(nullptr, &s));
    EXPECT_FALSE(mgr.LoadScript("", &s));
    EXPECT_FALSE(mgr.LoadScript("Data/b.csv", nullptr));
    EXPECT_FALSE(mgr.UpdateScript(nullptr));

    boost::shared_ptr<ICsvScript> table;
    boost::shared_ptr<IResScript> script;
    // A name too short to carry an extension is refused. The call below fills only the pointer
    // that matches the file type and needs no receiver.
    EXPECT_FALSE(mgr.Load("ab", &table, &script));
    EXPECT_TRUE(mgr.Load("Data/x.res", &table, &script));
    EXPECT_TRUE(script);
}

TEST_F(ScriptUpdateTest, AFailedLoadIsNotKeptOnceTheFileAppears) {
    Sink& s = NewSink("s");
    // These three failures come first so that anything remembered about the missing files would
    // spoil the loads after the files are written.
    EXPECT_FALSE(mgr.LoadScript("Data/late.txt", &s));
    EXPECT_FALSE(mgr.LoadTxtScript("Data/late.txt"));
    EXPECT_FALSE(mgr.LoadResScript("Data/late.res", false, false, false, false));
    WriteFile(writable + "Data/late.txt", "Id\nid\n1\n");
    WriteFile(writable + "Data/late.res", "Object Item = 3\n{\n}\n");
    EXPECT_TRUE(mgr.LoadScript("Data/late.txt", &s));
    ASSERT_NE(s.table, nullptr);
    EXPECT_EQ(s.table->Bound(), 2);
    auto table = mgr.LoadTxtScript("Data/late.txt");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Bound(), 2);
    // The very same table comes back, which also shows that the cache ignores the case of the
    // path.
    EXPECT_EQ(table, mgr.LoadTxtScript("data/LATE.txt")) << "a good load is cached as before";
    auto script = mgr.LoadResScript("Data/late.res", false, false, false, false);
    ASSERT_TRUE(script);
    EXPECT_NE(script->GetResObjectRoot(), nullptr);
    // TearDown does not go through this path, so the receiver is removed here.
    mgr.UnRegisterSink("Data/late.txt", &s);
}

TEST_F(ScriptUpdateTest, NestedCallsAreRefusedAndTheRunningDeliveryGoesOn) {
    Sink& outer = NewSink("outer");
    Sink& inner = NewSink("inner");
    // Both start as true, so they are false below only if the nested calls really ran and were
    // refused.
    bool nested = true, nestedUpdate = true;
    outer.action = [&] {
        nested = mgr.LoadScript("Data/b.csv", &inner);
        nestedUpdate = mgr.UpdateScript("Data/b.csv");
        return true;
    };
    EXPECT_TRUE(mgr.LoadScript("Data/x.res", &outer));
    EXPECT_FALSE(nested);
    EXPECT_FALSE(nestedUpdate);
    EXPECT_TRUE(HasError("错误: 脚本更新管理器装载脚本 Data/b.csv 时存在嵌套调用!"));
    EXPECT_TRUE(HasError("错误: 脚本更新管理器更新脚本 Data/b.csv 时存在嵌套调用!"));
    outer.action = nullptr;
    EXPECT_TRUE(mgr.LoadScript("Data/b.csv", &inner)) << "the guard is lowered after the delivery";
}

TEST_F(ScriptUpdateTest, AReceiverThatFailsStopsTheWalkOneThatThrowsDoesNot) {
    struct Case {
        const char* firstDoes;  // "fail" or "throw"
        bool secondCalled;
        bool result;
        const char* traced;
    } cases[] = {
        {"fail", false, false, "load script Data/x.res error!"},
        {"throw", true, true, "脚本文件 Data/x.res 装载非法"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstDoes);
        calls.clear();
        Sink& b = NewSink("b");
        Sink& a = NewSink("a");
        // b is registered first, and this load must succeed before its behavior is changed. The
        // later load for a then walks b before a.
        ASSERT_TRUE(mgr.LoadScript("Data/x.res", &b));
        if (std::string(c.firstDoes) == "fail") {
            b.answer = false;
        } else {
            // A receiver reading a malformed number: the reader's throw stays inside the manager.
            b.action = [&] {
                long long price = 0;
                // Price holds 12abc, so the strict 64-bit conversion throws out of b's callback.
                // The manager traces it, goes on to a and still returns true.
                b.script->GetResObjectRoot()->GetSubObjectByIndex(0, false)->GetPropertyInt64("Price", price, 0);
                return true;
            };
        }
        // Drops the entry from b's own load, so the counts below cover only the second walk: b
        // alone when it fails, b and a when it throws.
        calls.clear();
        EXPECT_EQ(mgr.LoadScript("Data/x.res", &a), c.result);
        EXPECT_EQ(calls.size(), c.secondCalled ? 2u : 1u);
        EXPECT_EQ(calls[0], "b:load");
        EXPECT_TRUE(HasError(c.traced));
        // Both have to go before the next case, or the failing b would end that walk too.
        mgr.UnRegisterSink("Data/x.res", &a);
        mgr.UnRegisterSink("Data/x.res", &b);

        Sink& u = NewSink("u");
        ASSERT_TRUE(mgr.LoadScript("Data/x.res", &u));
        // Updating follows the same rule as loading: a false answer gives a false result, a throw
        // is traced and the result stays true. Here the throw is a plain runtime_error, so the
        // handling is not tied to conversion errors.
        u.answer = b.answer;
        u.action = b.action ? std::function<bool()>([] () -> bool { throw std::runtime_error("bad row"); }) : nullptr;
        EXPECT_EQ(mgr.UpdateScript("Data/x.res"), c.result);
        EXPECT_TRUE(HasError(c.result ? "脚本文件 Data/x.res 更新非法" : "脚本文件 Data/x.res 更新失败"));
        mgr.UnRegisterSink("Data/x.res", &u);
    }
}

TEST_F(ScriptUpdateTest, RepeatedRegistrationsCollapseOnlyWhenAdjacent) {
    Sink& a = NewSink("a");
    Sink& b = NewSink("b");
    mgr.RegisterSink("Data/b.csv", &a);
    // The other spelling names the same path and a is already the last entry, so nothing is added.
    mgr.RegisterSink("data\\B.CSV", &a);
    ASSERT_TRUE(mgr.UpdateScript("Data/b.csv"));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:update"}));
    calls.clear();
    mgr.RegisterSink("Data/b.csv", &b);
    // b now stands between, so a is entered a second time and is called twice per update.
    mgr.RegisterSink("Data/b.csv", &a);
    ASSERT_TRUE(mgr.UpdateScript("Data/b.csv"));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:update", "b:update", "a:update"}));
    calls.clear();
    mgr.UnRegisterSink("Data/b.csv", &a);  // every occurrence
    ASSERT_TRUE(mgr.UpdateScript("Data/b.csv"));
    EXPECT_EQ(calls, (std::vector<std::string>{"b:update"}));
}

TEST_F(ScriptUpdateTest, ReloadMakesANewScriptAndTheLoaderModeIsRestored) {
    ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
    // Run with both starting modes, because a load that merely reset the mode to a fixed value
    // would pass with one of them.
    for (bool before : {false, true}) {
        loader->SetSyncLoadMode(before);
        auto cached = mgr.LoadResScript("Data/x.res", false, false, false, false);
        ASSERT_TRUE(cached);
        EXPECT_EQ(loader->GetLoadMode(), before);
        EXPECT_EQ(cached, mgr.LoadResScript("data/X.RES", false, false, false, false));
        // The third argument asks for a reload: a new object is made and takes the place of the
        // cached one, while the caller's pointer to the old one stays valid.
        auto fresh = mgr.LoadResScript("Data/x.res", false, false, true, false);
        ASSERT_TRUE(fresh);
        EXPECT_NE(fresh, cached);
        EXPECT_EQ(fresh, mgr.LoadResScript("Data/x.res", false, false, false, false)) << "it replaced the entry";
        EXPECT_EQ(loader->GetLoadMode(), before);
    }
    // The loader is shared by the whole process, so its mode is put back for the tests that
    // follow.
    loader->SetSyncLoadMode(false);

    auto made = mgr.CreateResScript(10);
    ASSERT_TRUE(made);
    EXPECT_NE(made->GetResObjectRoot(), nullptr);
}

}  // namespace
