/*
 * Drives HttpMultiThreadDownloader against local servers and checks its queue, slot limit,
 * cancelling, failures and progress reports. The manager's timer does not run by itself: FakeAxis
 * keeps the sink, and ScriptHost::Tick fires it and collects the reports sent to script during
 * that tick. Transfers run in their own time, so most tests tick until the task list is empty. The
 * host must be installed before Init, which takes the timer axis from it, and is removed only
 * after the manager's release. One test needs no server and feeds status values straight to a
 * task.
 */
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "HttpMultiThreadDownloader.h"
#include "Engine/FileUtils.h"
#include "INetClientHost.h"
#include "SrcKernel/Bcl/network/NetTestUtil.h"

using namespace nettest;

namespace {

// Timer axis stand-in: remembers the one timer; the test fires it.
struct FakeAxis : ITimeAxis {
    ITimerSink* sink = nullptr;
    // The starting id differs from the 0 that the manager uses, so the test of Init can see that
    // SetTimer really stored it.
    unsigned long id = 99, interval = 0;
    std::string desc;
    void Release() override {}
    void OnCheck() override {}
    // Refuses a second timer while one is set, so registering again needs a KillTimer first.
    bool SetTimer(unsigned long i, ITimerSink* s, unsigned long ms, const char* d, bool) override {
        if (sink) return false;
        id = i;
        sink = s;
        interval = ms;
        desc = d;
        return true;
    }
    // Only the sink that is registered can remove itself. The id is ignored, which is why
    // KillAllTimer can pass 0.
    void KillTimer(unsigned long, ITimerSink* s) override {
        if (s == sink) sink = nullptr;
    }
    void KillAllTimer(ITimerSink* s) override { KillTimer(0, s); }
    void SetNeedSlowDownTimers(long) override {}
    long GetSlowDownTimers() override { return 0; }
};

// Holds the task id, its status and its progress in percent, in the order the script function
// receives them.
typedef std::tuple<std::string, int, int> Report;

struct ScriptHost : INetClientHost {
    FakeAxis axis;
    std::vector<Report> reports;
    int GetNetStatus() override { return 1; }
    ITimeAxis* GetTimeAxis() override { return &axis; }
    bool HasScript() override { return true; }
    // Checks the function name at each report, so a report sent under another name fails the test
    // that caused it.
    void RunScriptFunc_sii(const std::string& f, const std::string& s, int a, int b) override {
        EXPECT_EQ(f, "HttpDownloadFileProgress");
        reports.emplace_back(s, a, b);
    }
    // The list is cleared first, so the result holds the reports of this tick alone. Once the
    // timer is killed there is no sink, and the result is empty.
    std::vector<Report> Tick() {
        reports.clear();
        if (axis.sink) axis.sink->OnTimer(axis.id);
        return reports;
    }
};

class DownloadManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture = std::make_unique<PeerProcess>(std::vector<std::string>{PeerScript("http_fixture.py"), "60"});
        base = "http://127.0.0.1:" + std::to_string(fixture->Port());
        // Each test gets a folder named after itself, emptied beforehand, so files from an earlier
        // run cannot be mistaken for a finished or partial download.
        const std::string root = TestTmp() + "/mgr_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "'").c_str());
        engine::FileUtils::getInstance()->setWritablePath(root);
        HttpDownloader::ResetLastNetKind(0);
        SetNetClientHost(&host);
        mgr = HttpMultiThreadDownloader::GetInstance();
    }
    void TearDown() override {
        mgr->Release();
        SetNetClientHost(nullptr);
    }
    // 60000 bytes in chunks of 2000 make 30 delayed chunks, so the transfer is still under way
    // when a test looks at it. Fast asks for 1000 bytes with no delay.
    std::string Slow(const std::string& name) { return base + "/file/" + name + "?size=60000&chunk=2000&delay=20"; }
    std::string Fast(const std::string& name) { return base + "/file/" + name + "?size=1000"; }
    // Ticks until no task is left; answers every report.
    std::vector<Report> TickUntilEmpty() {
        // If the tasks do not finish within the limit, the reports gathered so far are returned,
        // so callers still have to check the statuses.
        std::vector<Report> all;
        PollUntil([&] {
            auto r = host.Tick();
            all.insert(all.end(), r.begin(), r.end());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }, [&] { return mgr->GetTasks().empty(); }, 20000);
        return all;
    }
    // Later reports overwrite earlier ones, so each id ends up with the last status it reported.
    std::map<std::string, int> Statuses(const std::vector<Report>& r) {
        std::map<std::string, int> s;
        for (auto& x : r) s[std::get<0>(x)] = std::get<1>(x);
        return s;
    }

    RecordingTrace trace;
    ScriptHost host;
    std::unique_ptr<PeerProcess> fixture;
    std::string base;
    HttpMultiThreadDownloader* mgr = nullptr;
};

TEST_F(DownloadManagerTest, InitStartsTheTimerOnTheClientsAxis) {
    EXPECT_TRUE(mgr->Init(4, 1000));
    EXPECT_EQ(host.axis.id, 0u);
    EXPECT_EQ(host.axis.interval, 1000u);
    EXPECT_EQ(host.axis.desc, "http multi downloaer timer");
    SetNetClientHost(nullptr);
    EXPECT_FALSE(HttpMultiThreadDownloader::GetInstance()->Init(4, 1000)) << "no timer axis";
}

// Five downloads under the default limit: four start at once, the fifth after a slot frees.
TEST_F(DownloadManagerTest, LimitHoldsTheFifthUntilASlotFrees) {
    ASSERT_TRUE(mgr->Init(4, 1000));
    for (int i = 1; i <= 5; ++i) mgr->HttpBeginDownloadFile("t" + std::to_string(i), Slow("f" + std::to_string(i)), "dl/", 20);
    EXPECT_EQ(mgr->GetRunningCount(), 4);
    auto first = host.Tick();
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(std::get<0>(first[0]), "t5") << "last queued is reported first";
    EXPECT_EQ(std::get<1>(first[0]), DOWNLOAD_WAITING);
    // The four tasks with a slot may already be further than started by the time of the tick, so
    // only a lower bound is certain.
    for (size_t i = 1; i < 5; ++i) EXPECT_GE(std::get<1>(first[i]), DOWNLOAD_STARTED);
    auto all = TickUntilEmpty();
    // Comparing whole maps also proves that no other id was reported. A finished download ends
    // with status 4.
    EXPECT_EQ(Statuses(all), (std::map<std::string, int>{{"t1", 4}, {"t2", 4}, {"t3", 4}, {"t4", 4}, {"t5", 4}}));
    EXPECT_EQ(mgr->GetRunningCount(), 0);
    // A value strictly between 0 and 100 needs a tick that lands in the middle of a transfer,
    // which is why this test uses the slow files.
    bool sawProgress = false;
    for (auto& r : all)
        if (std::get<1>(r) == DOWNLOAD_DOWNLOADING && std::get<2>(r) > 0 && std::get<2>(r) < 100) sawProgress = true;
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(TraceHas(trace, "Download [" + Slow("f5") + "] succeed"));
}

TEST_F(DownloadManagerTest, WaitingTasksStartNewestFirst) {
    ASSERT_TRUE(mgr->Init(1, 1000));
    // "a" finds the only slot free and starts at once. The other three wait and are taken from the
    // newest end, which gives a, d, c, b.
    for (const char* id : {"a", "b", "c", "d"}) mgr->HttpBeginDownloadFile(id, Fast(id), "o/", 20);
    TickUntilEmpty();
    // The order is read from the trace, since a short download may start and finish between two
    // ticks. "/file/" has six characters, so the character after it is the task's letter.
    std::vector<std::string> order;
    for (auto& l : trace.Lines())
        if (l.second.rfind("Begin to download [", 0) == 0) order.push_back(l.second.substr(l.second.find("/file/") + 6, 1));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "d", "c", "b"}));
}

TEST_F(DownloadManagerTest, DuplicateIdIsIgnoredUntilRemoved) {
    ASSERT_TRUE(mgr->Init(4, 1000));
    mgr->HttpBeginDownloadFile("same", Fast("one"), "o/", 20);
    // The id alone decides: a different URL under a known id adds no second task.
    mgr->HttpBeginDownloadFile("same", Fast("two"), "o/", 20);
    ASSERT_EQ(mgr->GetTasks().size(), 1u);
    TickUntilEmpty();
    // The finished task has left the list, so the same id is accepted again, this time with the
    // second URL.
    mgr->HttpBeginDownloadFile("same", Fast("two"), "o/", 20);
    EXPECT_EQ(mgr->GetTasks().size(), 1u);
    TickUntilEmpty();
    EXPECT_TRUE(TraceHas(trace, "Download [" + Fast("two") + "] succeed"));
}

TEST_F(DownloadManagerTest, CancelWaitingRunningAndUnknown) {
    ASSERT_TRUE(mgr->Init(1, 1000));
    mgr->HttpBeginDownloadFile("run", Slow("run"), "c/", 20);
    // With a limit of 1 the first task holds the slot, so this one is certain to be waiting when
    // it is cancelled.
    mgr->HttpBeginDownloadFile("wait", Slow("wait"), "c/", 20);
    mgr->CancelDownloadFile("wait");
    EXPECT_TRUE(TraceHas(trace, "CancelDownloadFile sucess; [id: wait ] "));
    ASSERT_EQ(mgr->GetTasks().size(), 1u) << "a waiting task goes at once";
    // Gives the running transfer time to get going, so the cancel reaches it part of the way
    // through.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    mgr->CancelDownloadFile("run");
    auto all = TickUntilEmpty();
    for (auto& r : all) EXPECT_NE(std::get<0>(r), "wait");
    // The task does not vanish at once like the waiting one; it is reported until it ends, and
    // either cancelled or failed is accepted as its final status.
    const int last = Statuses(all)["run"];
    EXPECT_TRUE(last == DOWNLOAD_CANCELLED || last == DOWNLOAD_FAILED) << last;
    mgr->CancelDownloadFile("nobody");
    EXPECT_TRUE(TraceHas(trace, "CancelDownloadFile error; [id: nobody ]  not in download deque!", TL_ERROR));
}

TEST_F(DownloadManagerTest, EmptyUrlKeepsItsSlotAndIsReportedEveryTick) {
    ASSERT_TRUE(mgr->Init(1, 1000));
    mgr->HttpBeginDownloadFile("empty", "", "x/", 20);
    mgr->HttpBeginDownloadFile("next", Fast("next"), "x/", 20);
    // The task without a URL stays at started with progress 0 and keeps the only slot, so "next"
    // is still waiting in each of the three ticks. The newer task is reported first.
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        auto r = host.Tick();
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0], Report("next", DOWNLOAD_WAITING, 0));
        EXPECT_EQ(r[1], Report("empty", DOWNLOAD_STARTED, 0));
    }
}

// A server that takes the connection and never answers holds a slot only until the stall
// limit: the task fails (status 5) and the waiting one gets the slot.
TEST_F(DownloadManagerTest, AStalledServerFreesItsSlotWithTheFailureStatus) {
    const std::string folder = TestTmp() + "/mgr_stall_served";
    std::system(("mkdir -p '" + folder + "' && printf 12345 > '" + folder + "/next.bin'").c_str());
    FaultyPeer peer(folder);
    // The fault covers only this path; next.bin is served normally from the folder, so the second
    // task can succeed once it has the slot.
    ASSERT_TRUE(peer.Fault("/silent.bin", "silent", 0));
    NetProtocolConfig net;
    // A short stall limit lets the first task fail long before TickUntilEmpty gives up.
    net.stallSeconds = 2;
    SetNetProtocolConfig(net);
    ASSERT_TRUE(mgr->Init(1, 1000));
    mgr->HttpBeginDownloadFile("silent", peer.Base() + "/silent.bin", "s/", 20);
    mgr->HttpBeginDownloadFile("next", peer.Base() + "/next.bin", "s/", 20);
    const auto all = TickUntilEmpty();
    // The setting is shared by the whole process, so the defaults are put back before the checks
    // and do not slip into later tests.
    SetNetProtocolConfig(NetProtocolConfig());
    EXPECT_EQ(Statuses(all), (std::map<std::string, int>{{"silent", DOWNLOAD_FAILED}, {"next", DOWNLOAD_SUCCEEDED}}));
    EXPECT_EQ(mgr->GetRunningCount(), 0);
}

TEST(DownloaderTask, ProgressNeedsAKnownLength) {
    // One task goes through all the rows in turn, so a row that changes nothing must show the
    // result of the row before it.
    HttpDownloaderTask task("p", "", "p/", 20);
    struct Case {
        int status;
        int64_t total, done;
        int wantStatus;
        long wantProgress;
    };
    // Progress is done times 100 divided by total: 50 of 200 gives 25. The third row has no length
    // and keeps that 25, while the row with status 0 sets progress back to 0 and leaves the status
    // alone. In the last row 2500000000 times 100 is far beyond 32 bits.
    const std::vector<Case> cases = {
        {1, 0, 500, DOWNLOAD_WAITING, 0},   // no length: nothing changes
        {1, 200, 50, DOWNLOAD_DOWNLOADING, 25},
        {2, 0, 10, DOWNLOAD_DOWNLOADING, 25},
        {2, 200, 200, DOWNLOAD_DOWNLOADING, 100},
        {0, 0, 0, DOWNLOAD_DOWNLOADING, 0},
        {1, 5000000000LL, 2500000000LL, DOWNLOAD_DOWNLOADING, 50},  // 64-bit arithmetic
    };
    for (const auto& c : cases) {
        HttpDownCxt cxt;
        cxt.status = c.status;
        cxt.totalLen = c.total;
        cxt.doneLen = c.done;
        task.NotifyHttpStatus(nullptr, &cxt);
        EXPECT_EQ(task.GetDownloadingInfo().status, c.wantStatus) << c.status << " " << c.total;
        EXPECT_EQ(task.GetDownloadingInfo().progress, c.wantProgress) << c.status << " " << c.total;
    }
}

}  // namespace
