/*
 * Checks a service hub from creation to shutdown: what a new hub holds, how it starts the IO
 * server, trace and time axis, what Release ends, and what a failed creation leaves behind. The
 * fixture gives each test a fresh hub and a writable folder of its own. Created services show up
 * both in the hub's getters and in process-wide pointers such as g_pTrace, so the tests compare
 * the two, and the teardown must not leave them to the next test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <string>

#include <boost/filesystem.hpp>

#include "BasicService.h"
#include "Engine/FileUtils.h"
#include "FileSystem/IoServer.h"
#include "KeywordFilter.h"
#include "ITimeAxis.h"
#include "ITrace.h"
#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"
#include "memory/HeapMgr.h"

namespace {

class BasicServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("BRISK_TEST_TMP");
        // Process id plus test name keeps parallel runs and neighbouring tests out of each other's
        // folders. The final slash lets tests append "Log/trace.log" directly.
        writable = std::string(tmp ? tmp : "/tmp") + "/hub-" + std::to_string(getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        boost::filesystem::remove_all(writable);
        boost::filesystem::create_directories(writable);
        engine::FileUtils::getInstance()->setWritablePath(writable);
        hub = static_cast<BasicService*>(CreateBasicService(10, false, false));
        ASSERT_TRUE(hub);
    }
    void TearDown() override {
        // Release ends the trace but leaves the time axis, so the axis is released on its own,
        // while the hub can still be asked for it.
        hub->Release();
        if (hub->GetTimeAxis()) hub->GetTimeAxis()->Release();
        delete hub;
        g_pTrace = nullptr;
        // With an error_code a failed cleanup is ignored instead of throwing out of the teardown.
        boost::system::error_code ec;
        boost::filesystem::remove_all(writable, ec);
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string writable;
    BasicService* hub = nullptr;
};

}  // namespace

TEST_F(BasicServiceTest, ANewHubHoldsOnlyTheCryptService) {
    EXPECT_EQ(hub, __g_pBasicService);
    EXPECT_STREQ("C", std::setlocale(LC_ALL, nullptr));
    EXPECT_NE(nullptr, hub->GetCryptService());
    EXPECT_EQ(nullptr, hub->GetIOServer());
    EXPECT_EQ(nullptr, hub->GetTimeAxis());
    EXPECT_EQ(nullptr, hub->GetTrace());
    EXPECT_EQ(nullptr, hub->GetEventServer());
    // The keyword filter is one object for the process; creating it needs its tables.
    EXPECT_EQ(static_cast<IKeywordFilter*>(KeywordFilter::GetInstance()), hub->GetKeywordFilter());
    EXPECT_EQ(nullptr, hub->CreateKeywordFilter("a.txt", "b.txt", nullptr));
    EXPECT_EQ(HeapMgr::GetInstance(), hub->GetMemoryManager());
    EXPECT_EQ(nullptr, g_pTrace);
    EXPECT_EQ(nullptr, g_pTimeAxis);
}

// The client's first start stage: IO server, trace, timer axis; at shutdown only the
// trace ends.
TEST_F(BasicServiceTest, StartStageOrderAndRelease) {
    IIoServer* io = hub->CreateIOServer();
    ASSERT_EQ(static_cast<IIoServer*>(IoServer::GetInstance()), io);
    EXPECT_EQ(io, hub->GetIOServer());

    // The folder starts empty, so this call must create Log itself and treat the backslash as a
    // folder separator.
    ITrace* trace = hub->CreateTrace("Log\\trace.log");
    ASSERT_NE(nullptr, trace);
    EXPECT_EQ(trace, g_pTrace);
    EXPECT_EQ(trace, hub->GetTrace());
    EXPECT_TRUE(boost::filesystem::exists(writable + "Log/trace.log"));

    ITimeAxis* axis = hub->CreateTimeAxis(7500, 10, true);
    ASSERT_NE(nullptr, axis);
    EXPECT_EQ(axis, g_pTimeAxis);
    EXPECT_EQ(axis, hub->GetTimeAxis());

    // Written right before Release and looked for in the file right after it, so ending the trace
    // must also bring its last lines to disk.
    g_pTrace->TraceLn("last line before shutdown");
    hub->Release();
    EXPECT_EQ(nullptr, g_pTrace);
    EXPECT_EQ(nullptr, hub->GetTrace());
    EXPECT_NE(ReadFile(writable + "Log/trace.log").find("last line before shutdown"), std::string::npos);
    // The axis and the IO server stay.
    EXPECT_EQ(axis, g_pTimeAxis);
    EXPECT_EQ(io, hub->GetIOServer());
    hub->Release();  // no trace left: nothing happens
    EXPECT_EQ(nullptr, g_pTrace);
}

TEST_F(BasicServiceTest, FailedCreationsPublishNothing) {
    boost::filesystem::create_directories(writable + "Log/trace.log");  // a folder in the way
    EXPECT_EQ(nullptr, hub->CreateTrace("Log\\trace.log"));
    EXPECT_EQ(nullptr, g_pTrace);
    EXPECT_EQ(nullptr, hub->GetTrace());

    // The recorder takes the place of g_pTrace, so it may only start after the null checks above.
    RecordingTrace lines;
    // Only the 9 differs from the successful call with 7500, 10 and true in the start stage test,
    // so the refusal depends on that argument.
    EXPECT_EQ(nullptr, hub->CreateTimeAxis(7500, 9, true));
    EXPECT_EQ(nullptr, g_pTimeAxis);
    EXPECT_EQ(nullptr, hub->GetTimeAxis());
    ASSERT_FALSE(lines.Lines().empty());
    EXPECT_EQ(TL_NORMAL, lines.Lines().back().first);
    EXPECT_EQ("时间轴创建失败!", lines.Lines().back().second);
}
