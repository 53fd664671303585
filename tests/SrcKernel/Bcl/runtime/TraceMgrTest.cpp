/*
 * Checks the trace manager, which stamps lines, queues them and has a worker thread write them to
 * a file, a sink and the device log. Tests create it, trace from one or more threads, then call
 * Release, which writes what is still queued. Output is read after Release because before that the
 * worker may still be busy. The last test instead waits for the line before Release, since Release
 * would write it in any case and hide a lost wake-up.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <boost/filesystem.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "Android/AndroidLog.h"
#include "Engine/FileUtils.h"
#include "RuntimeTestSupport.h"
#include "TraceMgr.h"

namespace {

namespace fs = boost::filesystem;

std::string ReadAll(const fs::path& p) {
    // Binary mode keeps line ends as written. A file that does not exist reads as an empty string.
    std::ifstream in(p.string(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class RecordingSink : public ITraceSink {
public:
    void OnTraceLine(const STraceInfo& info) override {
        // Lines arrive on the worker thread while a test may be reading them, so both sides take
        // the lock. The line is stored before the throw, so a failing sink still shows what it was
        // given.
        std::lock_guard<std::mutex> lock(m_mutex);
        lines.push_back(info);
        if (throws) throw std::runtime_error("sink");
    }
    std::vector<STraceInfo> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Returns a copy, so the caller can go through the lines without holding the lock.
        return lines;
    }
    bool throws = false;

private:
    std::mutex m_mutex;
    std::vector<STraceInfo> lines;
};

// Each test has its own writable folder; local time is UTC+8.
class TraceMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "CST-8", 1);
        tzset();
        const char* tmp = std::getenv("BRISK_TEST_TMP");
        dir = fs::path(tmp ? tmp : "/tmp") /
              ("trace_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an earlier run left behind, which would otherwise mix with the lines the
        // test counts.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // File names passed to Create are relative to this folder.
        engine::FileUtils::getInstance()->setWritablePath(dir.string());
        AndroidLogSetCapture(true);
        AndroidLogClearCapture();
    }
    void TearDown() override {
        AndroidLogSetCapture(false);
        AndroidLogClearCapture();
    }
    fs::path dir;
};

TEST_F(TraceMgrTest, LinesAreStampedAndWrittenToEveryOutput) {
    FakeClock clock(1709445909000LL);  // 2024-03-03 14:05:09 local
    const fs::path file = dir / "trace.log";
    TraceMgr* t = new TraceMgr;
    ASSERT_TRUE(t->Create("trace.log"));
    RecordingSink sink;
    t->SetTraceSink(&sink);
    EXPECT_EQ(t->GetShowTraceLevel(), 20);
    // The text goes in as it is, not as a format, so the lone percent sign must come out
    // unchanged.
    EXPECT_TRUE(t->PutToTraceQueue(TL_NORMAL, "plain 100%"));
    t->TraceErrorLn("failed %d", 7);
    t->TraceDebugLn("dropped");
    // The debug level lies below the trace level of 20, and the return value tells the caller that
    // the line was not queued.
    EXPECT_FALSE(t->PutToTraceQueue(TL_DEBUG, "dropped too"));
    // The object is not touched after Release in these tests, nor deleted. The sink on the stack
    // must outlive this call, because the worker may still be passing lines to it.
    t->Release();

    const std::string a = "[2024-03-03 14:05:09]: plain 100%\n";
    const std::string b = "[2024-03-03 14:05:09]<error>: failed 7\n";
    EXPECT_EQ(ReadAll(file), a + b);
    const auto sunk = sink.Lines();
    ASSERT_EQ(sunk.size(), 2u);
    EXPECT_EQ(sunk[0].text, a);
    EXPECT_EQ(sunk[0].color, 0xff0000);
    EXPECT_EQ(sunk[1].text, b);
    EXPECT_EQ(sunk[1].color, 255);
    const auto logged = AndroidLogCaptured();
    ASSERT_EQ(logged.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // The device log gets the same priority for both lines, even the error; the level shows
        // only in the text.
        EXPECT_EQ(logged[i].prio, ALOG_DEBUG);
        EXPECT_EQ(logged[i].tag, "tessel");
        EXPECT_EQ(logged[i].text, sunk[i].text);
    }
}

TEST_F(TraceMgrTest, ReleaseWritesEveryQueuedLine) {
    const fs::path file = dir / "trace.log";
    TraceMgr* t = new TraceMgr;
    ASSERT_TRUE(t->Create("trace.log"));
    for (int i = 0; i < 3000; ++i) t->TraceLn("line %d", i);
    t->Release();
    std::istringstream in(ReadAll(file));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Skips the stamp up to "]: ", so the comparison does not depend on the time of the run.
        EXPECT_EQ(line.substr(line.find("]: ") + 3), "line " + std::to_string(n));
        ++n;
    }
    EXPECT_EQ(n, 3000);
}

TEST_F(TraceMgrTest, ProducersOnManyThreadsKeepTheirOrderAndLoseNothing) {
    const fs::path file = dir / "trace.log";
    TraceMgr* t = new TraceMgr;
    ASSERT_TRUE(t->Create("trace.log"));
    RecordingSink sink;
    sink.throws = true;  // a failing sink must not stop the writer
    t->SetTraceSink(&sink);
    const int kThreads = 4, kLines = 2000;
    std::vector<std::thread> producers;
    for (int p = 0; p < kThreads; ++p)
        producers.emplace_back([t, p] {
            for (int i = 0; i < kLines; ++i) t->TraceLn("p%d %d", p, i);
        });
    // All producers must have finished before Release, or they would trace into an object that is
    // going away.
    for (auto& th : producers) th.join();
    t->Release();

    std::istringstream in(ReadAll(file));
    std::string line;
    std::map<int, int> next;
    int total = 0;
    while (std::getline(in, line)) {
        int p = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.substr(line.find("]: ") + 3).c_str(), "p%d %d", &p, &i), 2) << line;
        // Lines of different threads may mix in any way, but each producer's own numbers must go
        // up by one from 0. The map starts a new producer at 0.
        EXPECT_EQ(i, next[p]) << "producer " << p;
        next[p] = i + 1;
        ++total;
    }
    EXPECT_EQ(total, kThreads * kLines);
    EXPECT_EQ(sink.Lines().size(), static_cast<size_t>(kThreads * kLines));
}

TEST_F(TraceMgrTest, WithoutAPathOnlyTheDeviceLogIsWritten) {
    for (const char* path : {static_cast<const char*>(nullptr), ""}) {
        TraceMgr* t = new TraceMgr;
        ASSERT_TRUE(t->Create(path));
        t->TraceLn("to the log");
        t->Release();
    }
    const auto logged = AndroidLogCaptured();
    // Each of the two runs writes one line, and the capture keeps both.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[1].text.find("]: to the log\n"), std::string::npos);
}

TEST_F(TraceMgrTest, CreateFailsWhenTheFileCannotBeOpened) {
    // A plain file holds the name the folder would need, so neither the folder nor the file in it
    // can be made.
    std::ofstream((dir / "blocker").string()) << "a file where the folder should be";
    TraceMgr* t = new TraceMgr;
    EXPECT_FALSE(t->Create("blocker/trace.log"));
    t->Release();
}

TEST_F(TraceMgrTest, CreateMakesTheFolderOfTheGamePath) {
    TraceMgr* t = new TraceMgr;
    // The backslash separates folders as in the game's own paths; the file must end up in a Log
    // folder under the writable path.
    ASSERT_TRUE(t->Create("Log\\trace.log"));
    t->TraceLn("x");
    t->Release();
    EXPECT_NE(ReadAll(dir / "Log" / "trace.log").find("]: x\n"), std::string::npos);
}

// A line queued after the worker found the queue empty but before it waits is written at
// once: the probe queues it from another thread at exactly that point, and the worker's
// idle wait is an hour, so a lost wake-up would leave it unwritten.
TEST_F(TraceMgrTest, LineQueuedJustBeforeTheWorkerWaitsIsWrittenAtOnce) {
    TraceMgr* t = new TraceMgr;
    RecordingSink sink;
    t->SetTraceSink(&sink);
    // Set before Create, like the probe below, so the worker's first idle wait already uses both.
    t->SetIdleWaitForTest(std::chrono::hours(1));
    std::thread producer;
    std::mutex m;
    std::condition_variable cv;
    bool returned = false;
    std::atomic<bool> armed{true};
    t->SetBeforeIdleWaitProbe([&] {
        // Only the first idle wait starts a producer; later ones return at once. Assigning a new
        // thread over one not yet joined would end the process.
        if (!armed.exchange(false)) return;
        std::unique_lock<std::mutex> lock(m);
        producer = std::thread([&] {
            t->TraceLn("late line");
            // Waits until the probe's wait_for gives up the lock, so the flag and its notification
            // cannot slip in before the probe listens.
            std::lock_guard<std::mutex> done(m);
            returned = true;
            cv.notify_all();
        });
        // The producer either finishes (its wake-up comes before the wait) or blocks until
        // the worker waits; the bound only keeps the second case from stalling here.
        cv.wait_for(lock, std::chrono::milliseconds(300), [&] { return returned; });
    });
    ASSERT_TRUE(t->Create(nullptr));
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return returned; }));
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sink.Lines().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Taken before Release, which would write the line too and make a missed wake-up look like a
    // success.
    const bool written = !sink.Lines().empty();
    t->Release();
    std::thread done;
    {
        std::lock_guard<std::mutex> lock(m);
        // The worker thread assigned producer while holding this lock, so it is read under the
        // same lock.
        done = std::move(producer);
    }
    // Joined before the assertion, because a failed ASSERT returns from the test and destroying an
    // unjoined thread ends the process.
    done.join();
    ASSERT_TRUE(written) << "the line waited for the worker's idle wait";
    EXPECT_NE(sink.Lines()[0].text.find("late line"), std::string::npos);
}

}  // namespace
