#include <gtest/gtest.h>

#include <Python.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>
#include <string>
#include <thread>

#include "ScriptCallbacks.h"
#include "ScriptThread.h"
#include "support/ScriptTestHost.h"

namespace {

// Two threads enter the host for one file: the second waits for the first one's import
// (which takes a while) in place of refusing the file.
TEST(ScriptThreadsTest, ACallDuringAnotherThreadsFirstImportWaitsForIt) {
    ScriptTestHost host;
    host.AddScript("slowload.py",
                   "import time\n"
                   "time.sleep(0.4)\n"
                   "def answer(n):\n"
                   "    return n + 1\n");
    ASSERT_TRUE(host.Start());
    IScript& s = host.Host();
    auto call = [&s](int n, std::string* out) {
        PyObjectPtr args;
        {
            ScriptGil gil;
            args = s.GetPythonObjectPtr(Py_BuildValue("(i)", n), true);
        }
        *out = ScriptTestHost::Repr(s.RunFunction("slowload.py", "answer", args));
    };
    std::string first, second;
    std::thread a(call, 1, &first);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a's import is under way
    std::thread b(call, 10, &second);
    a.join();
    b.join();
    EXPECT_EQ(first, "2");
    EXPECT_EQ(second, "11");
    EXPECT_FALSE(host.trace.Has(TL_ERROR, "Can Not Find File")) << "the second caller waited";
}

// Holders inside a holder on one thread keep the lock until the outermost ends; then
// another thread takes it at once.
TEST(ScriptThreadsTest, NestedLockHoldersReleaseWithTheOutermost) {
    ScriptTestHost host;
    ASSERT_TRUE(host.Start());
    std::atomic<bool> taken{false};
    {
        ScriptGil outer;
        {
            ScriptGil inner;
            ScriptGil innermost;
            EXPECT_EQ(PyGILState_Check(), 1);
        }
        EXPECT_EQ(PyGILState_Check(), 1) << "an inner holder let the lock go";
        std::thread other([&taken] {
            ScriptGil gil;
            taken = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(taken) << "another thread ran with the lock held here";
        Py_BEGIN_ALLOW_THREADS;
        other.join();
        Py_END_ALLOW_THREADS;
    }
    EXPECT_TRUE(taken);
    std::thread after([] {
        ScriptGil gil;
        EXPECT_EQ(PyGILState_Check(), 1);
    });
    after.join();
}

}  // namespace

namespace {

// Platform callbacks raised off the script thread all wait, in each thread's order, for
// the script thread; only a runaway raiser past the bound loses calls, with the count.
TEST(ScriptThreadsTest, CallbacksFromOtherThreadsAreAllKeptInOrder) {
    ScriptTestHost host;
    host.RecordKeys({"NotifySDKMessage"});
    ASSERT_TRUE(host.Start());
    const int kThreads = 3, kEach = 6000;
    std::vector<std::thread> raisers;
    for (int t = 0; t < kThreads; ++t)
        raisers.emplace_back([t] {
            for (int k = 0; k < kEach; ++k)
                ScriptCallbacks::NotifySDKMessage(std::to_string(t).c_str(), std::to_string(k).c_str(), "");
        });
    for (std::thread& r : raisers) r.join();
    for (int k = 0; k < 1025; ++k) ScriptCallbacks::NotifySDKMessage("x", "", "");  // the script thread raises directly
    EXPECT_EQ(host.Calls().size(), 1025u);
    host.ClearCalls();
    ScriptCallbacks::RunQueued();
    const std::vector<std::string> calls = host.Calls();
    ASSERT_EQ(calls.size(), static_cast<size_t>(kThreads * kEach));
    std::vector<int> next(kThreads, 0);
    for (const std::string& c : calls) {
        int t = -1, k = -1;
        ASSERT_EQ(std::sscanf(c.c_str(), "('NotifySDKMessage', '%d', '%d'", &t, &k), 2) << c;
        ASSERT_TRUE(t >= 0 && t < kThreads) << c;
        EXPECT_EQ(k, next[t]++) << c;
    }
    EXPECT_FALSE(host.trace.Has(TL_ERROR, "dropped"));

    // A runaway raiser: the calls past the bound are dropped with an error line, and the
    // next run tells how many.
    host.ClearCalls();
    std::thread runaway([] {
        for (size_t k = 0; k < ScriptCallbacks::kMaxQueuedCalls + 3; ++k) ScriptCallbacks::NotifySDKMessage("r", "", "");
    });
    runaway.join();
    EXPECT_EQ(ScriptCallbacks::QueuedCount(), ScriptCallbacks::kMaxQueuedCalls);
    ScriptCallbacks::RunQueued();
    EXPECT_EQ(host.Calls().size(), ScriptCallbacks::kMaxQueuedCalls);
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "script callbacks dropped: 3 calls beyond the 65536 that waited for the script thread"));
}

}  // namespace
