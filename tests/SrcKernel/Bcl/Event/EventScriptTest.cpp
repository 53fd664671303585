/*
 * Feeds object scripts from memory to the event server and checks the parent-type table, the climb
 * through it and the hub that creates the server. TextScripts parses its text member for whatever
 * path is asked, so a test sets text before it creates a server. Creation fills
 * g_MsgParentTypeTable, and FireAction follows that table from a type up to its parents. A created
 * server is also reachable through GetEventServer, which must be null again once the server is
 * released or its creation has failed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

#include "BasicService.h"
#include "Event/EventServer.h"
#include "FileSystem/XMemFile.h"
#include "ITimeAxis.h"
#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"
#include "script/IScriptUpdateManager.h"
#include "script/ResScript.h"

namespace {

// Answers every object-script load with the script parsed from `text`.
class TextScripts : public IScriptUpdateManager {
public:
    std::string text;

    bool LoadScript(const char*, IScriptUpdateSink*) override { return false; }
    bool UpdateScript(const char*) override { return false; }
    boost::shared_ptr<IResScript> CreateResScript(int) override { return boost::shared_ptr<IResScript>(); }
    // The path only names the stream; the content is text in every case. Text that does not parse
    // gives an empty pointer, which is how the tests produce a failed load.
    boost::shared_ptr<IResScript> LoadResScript(const char* path, bool, bool, bool, bool) override {
        unsigned char* bytes = new unsigned char[text.size()];
        std::memcpy(bytes, text.data(), text.size());
        IFileStreamPtr stream(new XMemFile(bytes, static_cast<uint32_t>(text.size()), path, FILE_FLAG_READ));
        boost::shared_ptr<ResScript> script(new ResScript());
        if (!script->LoadScript(stream, false)) return boost::shared_ptr<IResScript>();
        return script;
    }
    boost::shared_ptr<IResource> ResScriptObject(const std::string&, bool, bool) override { return {}; }
    boost::shared_ptr<IResource> CsvScriptObject(const std::string&) override { return {}; }
    boost::shared_ptr<IResource> TxtScriptObject(const std::string&) override { return {}; }
};

struct Counter : IActionListener {
    void OnActionEvent(XEvent*) override { ++calls; }
    int calls = 0;
};

// Matches the whole text of a traced line, not a part of it.
bool Traced(RecordingTrace& trace, const std::string& text) {
    for (auto& t : trace.Texts())
        if (t == text) return true;
    return false;
}

// Every case uses its own type numbers: the type table lives as long as the process.
TEST(EventScriptTest, TypeTreeFromTheEventScript) {
    RecordingTrace trace;
    TextScripts scripts;
    // Types 10, 11 and 12 form a chain. Broken has no TypeID, so Lost (13) goes with it. Inside
    // type 14, Again repeats 14 and Up names the ancestor 10; either one, if stored as a parent
    // link, would close a loop in the table.
    scripts.text =
        "Object Creature\n{\n TypeID = 10\n Object Monster\n {\n  TypeID = 11\n  Object Boss\n  {\n   TypeID = 12\n"
        "  }\n }\n Object Broken\n {\n  Object Lost\n  {\n   TypeID = 13\n  }\n }\n Object Self\n {\n  TypeID = 14\n"
        "  Object Again\n  {\n   TypeID = 14\n  }\n  Object Up\n  {\n   TypeID = 10\n  }\n }\n}\n"
        "Object Loop\n{\n TypeID = 15\n Object Inner\n {\n  TypeID = 15\n }\n}\n";
    EventServer* server = new EventServer();
    ASSERT_TRUE(server->Create(&scripts, "Data/Event.scp", false));
    EXPECT_EQ(GetEventServer(), server);
    // Parent 0 marks a top-level type and is where the climb ends.
    EXPECT_EQ(g_MsgParentTypeTable[10], 0);
    EXPECT_EQ(g_MsgParentTypeTable[11], 10);
    EXPECT_EQ(g_MsgParentTypeTable[12], 11);
    EXPECT_EQ(g_MsgParentTypeTable[13], 0) << "a nested object without TypeID is skipped with its children";
    EXPECT_EQ(g_MsgParentTypeTable[14], 10) << "a type naming itself or an ancestor keeps its first parent";

    Counter top;
    // The listener sits on type 10 only, with no source, so it can hear types 12 and 14 only
    // through their parents.
    server->AddListener(&top, 5, 10, nullptr, "");
    server->FireAction(nullptr, 0, 5, 12, nullptr);  // climbs 12 -> 11 -> 10 and ends
    server->FireAction(nullptr, 0, 5, 14, nullptr);
    EXPECT_EQ(top.calls, 2);
    EXPECT_EQ(g_MsgParentTypeTable[15], 0);
    // Had Inner been stored, type 15 would be its own parent and this call would not return.
    EXPECT_TRUE(server->FireAction(nullptr, 0, 5, 15, nullptr));  // no endless climb
    server->Release();
    EXPECT_EQ(GetEventServer(), nullptr);
}

TEST(EventScriptTest, TopLevelFaultsFailTheCreation) {
    RecordingTrace trace;
    TextScripts scripts;
    struct Case {
        const char* text;
    } cases[] = {
        {"Object A\n{\n Name = x\n}\n"},                                        // no TypeID
        {"Object A\n{\n TypeID = 20\n}\nObject B\n{\n TypeID = 20\n}\n"},       // defined twice
        {"Object A\n{\n TypeID = 21\n Object B\n {\n  TypeID = 22\n }\n}\nObject C\n{\n TypeID = 22\n}\n"},
        {"Object A\n{\n TypeID = 255\n}\n"},
        {"Object A\n{\n TypeID = 0\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        trace.Clear();
        scripts.text = c.text;
        EventServer server;
        EXPECT_FALSE(server.Create(&scripts, "Data/Event.scp", false));
        EXPECT_TRUE(Traced(trace, "错误: 事件服务器解析脚本出错!"));
        // The server is a local that dies at the end of this pass, so a failed Create must not
        // leave the global pointer aimed at it.
        EXPECT_EQ(GetEventServer(), nullptr);
    }
    // In the third script B is stored under A before C reuses 22. The failure does not roll the
    // table back, and the value outlives the server.
    EXPECT_EQ(g_MsgParentTypeTable[22], 21) << "entries written before the fault stay";

    EventServer server;
    // A null script manager makes Create return false.
    EXPECT_FALSE(server.Create(nullptr, "Data/Event.scp", false));
    scripts.text = "no equals sign here\n";  // does not parse
    EXPECT_FALSE(server.Create(&scripts, "Data/Event.scp", false));
}

TEST(EventScriptTest, TheHubCreatesTheServerAndTracesTheOutcome) {
    RecordingTrace trace;
    TextScripts scripts;
    {
        // The hub lives in an inner block so that its destruction can be checked: afterwards the
        // global server pointer must be null.
        BasicService hub;
        scripts.text = "Object A\n{\n Name = x\n}\n";
        EXPECT_EQ(hub.CreateEventServer(&scripts, "Data/Event.scp"), nullptr);
        EXPECT_TRUE(Traced(trace, "[Event Server] init..."));
        EXPECT_TRUE(Traced(trace, "[Event Server] init error"));
        EXPECT_EQ(hub.GetEventServer(), nullptr);

        // The same hub is used again, so a failed creation must not block a later one.
        scripts.text = "Object A\n{\n TypeID = 30\n}\n";
        IEventServer* server = hub.CreateEventServer(&scripts, "Data/Event.scp");
        ASSERT_NE(server, nullptr);
        EXPECT_TRUE(Traced(trace, "[Event Server] init ok"));
        EXPECT_EQ(hub.GetEventServer(), server);
        EXPECT_EQ(GetEventServer(), server);
        EXPECT_EQ(hub.CreateScriptManager(), GetScriptManager());
    }
    EXPECT_EQ(GetEventServer(), nullptr);
}

TEST(EventScriptTest, TheHubDumpsTheEventServerBeforeTheTimerAxis) {
    RecordingTrace trace;
    TextScripts scripts;
    BasicService hub;
    scripts.text = "Object A\n{\n TypeID = 31\n}\n";
    ASSERT_NE(hub.CreateEventServer(&scripts, "Data/Event.scp"), nullptr);
    ITimeAxis* axis = hub.CreateTimeAxis(7500, 10, true);
    ASSERT_NE(axis, nullptr);
    hub.Dump();
    const std::vector<std::string> texts = trace.Texts();
    // Gives the index of the first matching line, or texts.size() when there is none.
    auto at = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) - texts.begin();
    };
    EXPECT_LT(at("Event dump:"), at("TimeAxis dump:"));
    // A missing line would get the index texts.size(), so this proves that the axis line exists;
    // together with the check above, the event line then exists too and comes first.
    EXPECT_LT(at("TimeAxis dump:"), static_cast<long>(texts.size()));
    axis->Release();
}

}  // namespace
