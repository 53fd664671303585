#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "HttpSpeedTest.h"
#include "SrcKernel/Bcl/network/NetTestUtil.h"
#include "UpdateTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<nettest::PeerProcess> Echo(int delayMs, const std::string& mode = "") {
    std::vector<std::string> args{UpdatePeer("echo_peer.py"), "60", std::to_string(delayMs)};
    if (!mode.empty()) args.push_back(mode);
    return std::make_unique<nettest::PeerProcess>(args);
}

std::string Host(const nettest::PeerProcess& p) { return "127.0.0.1:" + std::to_string(p.Port()); }

class SpeedTest : public UpdateTest {
protected:
    // Runs the updater's test over the list; answers whether it chose a host.
    bool Run(UpdateUtility& u, const std::string& serverList) {
        WriteStartupFiles(" DefCfgURL = Update/Update.scp\n IsCheckHttpSpeed = 1\n ServerList = " + serverList + "\n");
        if (!u.LoadGameCfg()) return false;
        return u.HttpSpeedTest();
    }
    int64_t Millis(Clock::time_point since) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
    }
};

// Failures first, then the average: the slower host without a failure wins, a host that
// fails every request loses, and the update files are taken from the chosen host.
TEST_F(SpeedTest, HostWithoutFailuresWinsOverFasterOnesThatFailed) {
    auto slow = Echo(40), flaky = Echo(0, "failfirst"), broken = Echo(0, "fail");
    UpdateUtility u;
    const std::string list = " " + Host(*flaky) + " , " + Host(*slow) + ",, " + Host(*broken) + " ";
    const auto t0 = Clock::now();
    ASSERT_TRUE(Run(u, list));
    EXPECT_LT(Millis(t0), 2000 + 1500);
    EXPECT_EQ(u.GetBaseUrl(), "http://127.0.0.1/");
    EXPECT_EQ(u.GetUpdateStatusContext().DefCfgURL, "http://127.0.0.1/Update/Update.scp");
    EXPECT_EQ(u.GetUpdateStatusContext().ServerList.find(' '), std::string::npos) << "spaces are removed";
    EXPECT_TRUE(TraceHas("fail to connect server [" + Host(*broken) + "]"));
    bool slowTraced = false;
    for (auto& l : trace.Lines())
        if (l.second.find("IP :【" + Host(*slow) + "】") != std::string::npos &&
            l.second.find("失败次数：【0】") != std::string::npos)
            slowTraced = true;
    EXPECT_TRUE(slowTraced);
    EXPECT_TRUE(TraceHas("选择IP 【" + Host(*slow) + "】"));
}

TEST_F(SpeedTest, TheFilesPortSettingGoesIntoTheBaseUrl) {
    auto echo = Echo(0);
    UpdateSettings s = GetUpdateSettings();
    s.filesPort = 8080;
    SetUpdateSettings(s);
    UpdateUtility u;
    ASSERT_TRUE(Run(u, Host(*echo)));
    EXPECT_EQ(u.GetBaseUrl(), "http://127.0.0.1:8080/");
}

// A fast host stops after its 33rd success and the wait ends with it.
TEST_F(SpeedTest, FastHostsEndBeforeTheBudget) {
    auto a = Echo(0), b = Echo(0);
    UpdateUtility u;
    const auto t0 = Clock::now();
    ASSERT_TRUE(Run(u, Host(*a) + "," + Host(*b)));
    EXPECT_LT(Millis(t0), 1900);
    bool sawLimit = false;
    for (auto& l : trace.Lines())
        if (l.second.find("连接次数 : 【33】") != std::string::npos) sawLimit = true;
    EXPECT_TRUE(sawLimit);
}

TEST_F(SpeedTest, AllFailingPicksTheFirstInTextOrder) {
    auto a = Echo(0, "fail"), b = Echo(0, "fail");
    const std::string first = std::min(Host(*a), Host(*b));
    UpdateUtility u;
    ASSERT_TRUE(Run(u, Host(*a) + "," + Host(*b)));
    EXPECT_TRUE(TraceHas("not found the best ip, found a suit ip to download (occur connect failed)"));
    EXPECT_TRUE(TraceHas("选择IP 【" + first + "】"));
}

// A host that holds its request holds the test only until that request ends.
TEST_F(SpeedTest, StallingHostHoldsTheTestOnlyForItsOneRequest) {
    auto good = Echo(5), stall = Echo(0, "stall=3.5");
    UpdateUtility u;
    const auto t0 = Clock::now();
    ASSERT_TRUE(Run(u, Host(*stall) + "," + Host(*good)));
    const int64_t took = Millis(t0);
    EXPECT_GE(took, 3000);
    EXPECT_LT(took, 2000 + CHttpEchoTask::kRequestTimeOutSeconds * 1000);
    EXPECT_TRUE(TraceHas("选择IP 【" + Host(*good) + "】"));
}

TEST_F(SpeedTest, EntriesThatAreNotHostAndPortFail) {
    auto echo = Echo(0);
    for (const std::string& list : {std::string(""), std::string(" , "), "127.0.0.1:" + std::to_string(echo->Port()) + ":1"}) {
        UpdateUtility u;
        EXPECT_FALSE(Run(u, list)) << list;
        EXPECT_EQ(u.GetBaseUrl(), "") << list;
    }
}

// A host whose loop never sent a request has no failure and the starting average; it
// must not beat a host that answered.
TEST(SpeedChoice, HostThatNeverAnsweredCountsAsFailed) {
    RecordingTrace trace;
    auto flaky = Echo(0, "failfirst");
    CHttpSpeedTest test;
    const std::string answering = Host(*flaky);
    ASSERT_TRUE(test.Start("127.0.0.1:1", 0));  // budget 0: no request at all
    ASSERT_TRUE(test.Start(answering, 300));
    EXPECT_FALSE(test.Start(answering, 300)) << "one task per host";
    while (!test.IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    test.GetTask("127.0.0.1:1")->StopThread();
    test.GetTask(answering)->StopThread();
    EXPECT_EQ(test.GetTask("127.0.0.1:1")->GetDoneCount(), 0);
    EXPECT_EQ(test.GetTask("127.0.0.1:1")->GetFailedCount(), 0);
    EXPECT_EQ(test.GetTask(answering)->GetFailedCount(), 1);
    EXPECT_GT(test.GetTask(answering)->GetDoneCount(), 0);
    EXPECT_EQ(test.GetFasterUrl(), answering);
    EXPECT_EQ(test.GetTask("nobody"), nullptr);
}

}  // namespace
