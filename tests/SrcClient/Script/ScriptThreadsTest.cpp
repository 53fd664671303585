#include <gtest/gtest.h>

#include <Python.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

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
