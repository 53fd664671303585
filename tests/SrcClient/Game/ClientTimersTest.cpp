/*
 * Checks the client's named timers with a running Python interpreter: how often they fire, when
 * their records vanish, how ids are given out and how long an instance is held. SetUp starts the
 * script host with Tick.py and passes it to the fixture before the client starts. Tests then
 * register timers, pump the main loop with Frames and read the recorded calls back from the host.
 * Time is real here, so endless timers are checked against lower bounds, while timers with a limit
 * must match exactly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ClientTestSupport.h"
#include "support/ScriptTestHost.h"

namespace {

// Tick.py records (name, param) of each call and checks the tick argument is an int.
const char* kTick =
    "import Recorder\n"
    "def fire(param, tick):\n"
    "    assert isinstance(tick, int) and -2**31 <= tick < 2**31\n"
    "    Recorder.calls.append(('fire', param))\n"
    "class Form:\n"
    "    def OnTick(self, param, tick):\n"
    "        Recorder.calls.append(('OnTick', param))\n"
    "form = Form()\n";

class ClientTimersTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.AddScript("Tick.py", kTick);
        ASSERT_TRUE(host.Start());
        fixture.reset(new ClientFixture());
        // This must be set before Running, since the client asks for its script host during
        // start-up. Otherwise it would get nullScript and no call would be recorded.
        fixture->systems.script = &host.Host();
        client = fixture->Running();
        ASSERT_NE(client, nullptr);
    }
    // The client exits here, while the script host it calls into is still alive.
    void TearDown() override { fixture.reset(); }
    // Runs frames for `ms` milliseconds.
    void Frames(int ms) {
        // The steady clock is not moved by changes to the system time. The 2 ms pause in the loop
        // gives a 10 ms timer several frames per period without spinning the processor.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            client->MainLoop();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Calls are compared as text, so the argument must be spelled as Python prints the tuple, such
    // as ('fire', 1). Each comparison adds 1 or 0.
    size_t Count(const std::string& call) {
        size_t n = 0;
        for (const std::string& c : host.Calls()) n += c == call;
        return n;
    }

    ScriptTestHost host;
    std::unique_ptr<ClientFixture> fixture;
    Client* client = nullptr;
};

}  // namespace

TEST_F(ClientTimersTest, CountsOneZeroAndEndless) {
    // The two numbers before the flag are the parameter passed to the script and the number of
    // firings. Here they are equal, so the recorded parameter tells which timer fired; -1 means no
    // limit.
    ASSERT_TRUE(client->RegisterPyTimer("once", 10, "Tick", "fire", 1, 1, false));
    ASSERT_TRUE(client->RegisterPyTimer("never", 10, "Tick", "fire", 0, 0, false));
    ASSERT_TRUE(client->RegisterPyTimer("ever", 10, "Tick", "fire", -1, -1, false));
    Frames(200);
    EXPECT_EQ(Count("('fire', 1)"), 1u);
    EXPECT_EQ(Count("('fire', 0)"), 0u);
    // In 200 ms a 10 ms timer could fire about 20 times; asking for 5 leaves room for a slow
    // machine.
    EXPECT_GE(Count("('fire', -1)"), 5u);
    // Used-up timers leave no record behind: only the endless one is left.
    EXPECT_EQ(client->GetTimerRecordCount(), 2u);
    // A spent timer's name is already gone, so deleting it answers false, just like the second
    // delete of "ever" below.
    EXPECT_FALSE(client->DeleteTimer("once"));
    EXPECT_FALSE(client->DeleteTimer("never"));
    EXPECT_TRUE(client->DeleteTimer("ever"));
    EXPECT_FALSE(client->DeleteTimer("ever"));
    EXPECT_EQ(client->GetTimerRecordCount(), 0u);
    // Old calls are dropped first, so any call seen in the next 60 ms, six periods, would come
    // from a timer that survived its delete.
    host.ClearCalls();
    Frames(60);
    EXPECT_TRUE(host.Calls().empty());
}

// A script that registers a one-shot timer under a new name every frame leaves nothing
// behind once they have fired.
TEST_F(ClientTimersTest, SpentTimersUnderNewNamesLeaveNoRecords) {
    for (int k = 0; k < 50; ++k)
        ASSERT_TRUE(client->RegisterPyTimer(("t" + std::to_string(k)).c_str(), 5, "Tick", "fire", k, 1, false));
    // Waits at most 1000 rounds of 10 ms, about ten seconds, and stops as soon as no record is
    // left. If time runs out, the check below fails.
    for (int k = 0; k < 1000 && client->GetTimerRecordCount() > 0; ++k) Frames(10);
    EXPECT_EQ(client->GetTimerRecordCount(), 0u);
    EXPECT_EQ(host.Calls().size(), 50u) << "each fired once";
}

TEST_F(ClientTimersTest, IdsStartAt100AndReplacingByNameLeavesNothingBehind) {
    ASSERT_TRUE(client->RegisterPyTimer("t", 10, "Tick", "fire", 1, -1, false));
    EXPECT_EQ(client->GetTimerId("t"), 100);
    ASSERT_TRUE(client->DeleteTimer("t"));
    EXPECT_EQ(client->GetTimerId("t"), -1);
    ASSERT_TRUE(client->RegisterPyTimer("t", 10, "Tick", "fire", 1, -1, false));
    EXPECT_EQ(client->GetTimerId("t"), 101) << "ids are never reused";
    // Each of these 49 registrations replaces the live timer of the same name. A leftover one
    // would show up later under its own parameter, such as ('fire', 49).
    for (int param = 2; param <= 50; ++param)
        ASSERT_TRUE(client->RegisterPyTimer("t", 10, "Tick", "fire", param, -1, false));
    EXPECT_EQ(client->GetTimerRecordCount(), 2u) << "one by id and one by name";
    host.ClearCalls();
    Frames(80);
    const std::vector<std::string> calls = host.Calls();
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(calls.empty());
    for (const std::string& c : calls) EXPECT_EQ(c, "('fire', 50)");
    EXPECT_FALSE(client->DeleteTimer("unknown"));
}

TEST_F(ClientTimersTest, ClassTimersHoldTheirObjectOnlyWhileTheyRun) {
    host.Host().RunString("import Tick, sys\n");
    ASSERT_EQ(host.Eval("sys.getrefcount(Tick.form) < 100"), "True");
    ScriptGil gil;
    PyObject* tick = PyImport_ImportModule("Tick");
    ASSERT_NE(tick, nullptr);
    PyObject* form = PyObject_GetAttrString(tick, "form");
    // Read after form was fetched, so the number already includes the reference this test holds,
    // and the later comparisons can be exact.
    const Py_ssize_t before = Py_REFCNT(form);
    ASSERT_TRUE(client->RegisterClassTimer("c", 10, form, "OnTick", 7, 2, false));
    EXPECT_GT(Py_REFCNT(form), before);
    Frames(120);
    EXPECT_EQ(Count("('OnTick', 7)"), 2u);
    EXPECT_EQ(Py_REFCNT(form), before) << "a used-up timer lets its object go";
    ASSERT_TRUE(client->RegisterClassTimer("c", 10, form, "OnTick", 8, -1, false));
    // A module timer takes the place of a class timer here, which shows that both kinds share one
    // set of names.
    ASSERT_TRUE(client->RegisterPyTimer("c", 10, "Tick", "fire", 9, -1, false));
    EXPECT_EQ(Py_REFCNT(form), before) << "a replaced timer lets its object go";
    // Both Python calls returned new references, which the test has to give back.
    Py_DECREF(form);
    Py_DECREF(tick);
}

TEST_F(ClientTimersTest, EmptyFieldsTraceEachFiringAndCallNothing) {
    RecordingTrace* trace = fixture->Trace();
    // Registration accepts the empty function name and, below, the null instance; the fields are
    // checked only when the timer fires.
    ASSERT_TRUE(client->RegisterPyTimer("nofunc", 10, "Tick", "", 0, -1, false));
    ASSERT_TRUE(client->RegisterClassTimer("noinst", 10, nullptr, "OnTick", 0, -1, false));
    Frames(60);
    EXPECT_TRUE(trace->Has(TL_ERROR, "Client::OnTimer Error! PyModuleName or PyFuncName Is Empty"));
    EXPECT_TRUE(trace->Has(TL_ERROR, "Client::OnTimer Error! pyClassInstance or PyFuncName Is Empty"));
    EXPECT_TRUE(host.Calls().empty());
}
