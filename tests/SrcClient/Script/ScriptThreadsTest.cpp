#include <gtest/gtest.h>

#include <Python.h>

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

}  // namespace
