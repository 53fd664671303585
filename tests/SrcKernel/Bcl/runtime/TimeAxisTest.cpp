/*
 * Checks the timer axis, which keeps short timers in a wheel of slots and long ones in a separate
 * list. Each OnCheck turns the wheel by the time passed since the last check, calls the sinks in
 * the slots it visits, then calls the long timers that are past their due. The tests advance a
 * fake clock and call OnCheck through Step, so a firing can be pinned to one step. They also cover
 * sinks that kill, reset, throw, run slowly or are destroyed while the axis is calling them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "RuntimeTestSupport.h"
#include "TimeAxis.h"

namespace {

// Counts its calls and runs an optional action on each.
class TestSink : public ITimerSink {
public:
    void OnTimer(unsigned long id) override {
        ++calls;
        lastId = id;
        // The count goes up before the action runs, so a call that throws or kills its timer is
        // still counted.
        if (action) action(id);
    }
    int calls = 0;
    unsigned long lastId = 0;
    std::function<void(unsigned long)> action;
};

// The client's axis (7500 slots of 10 ms) on a clock that moves only when told.
class TimeAxisTest : public ::testing::Test {
protected:
    void SetUp() override {
        axis = new TimeAxis;
        g_pTimeAxis = axis;
        ASSERT_TRUE(axis->Create(7500, 10, true));
        axis->OnCheck();  // anchors the axis time to now
    }
    // Sinks local to a test body are gone before this runs, so the axis outlives them and their
    // destructors can still take their timers off it.
    void TearDown() override { delete axis; }

    // Moves the clock by `ms` and checks, `times` times.
    void Step(int times = 1, int64_t ms = 10) {
        for (int i = 0; i < times; ++i) {
            clock.Advance(ms);
            axis->OnCheck();
        }
    }

    FakeClock clock;
    RecordingTrace trace;
    TimeAxis* axis = nullptr;
};

TEST(TimeAxisCreate, RefusesBadArgumentsAndASecondCreate) {
    struct Case {
        unsigned long slots, tick;
    } cases[] = {{7500, 9}, {7500, 0}, {0, 10}};
    for (const Case& c : cases) {
        TimeAxis axis;
        EXPECT_FALSE(axis.Create(c.slots, c.tick, true)) << c.slots << " x " << c.tick;
    }
    TimeAxis axis;
    EXPECT_TRUE(axis.Create(1, 10, false));
    EXPECT_FALSE(axis.Create(1, 10, false));
}

TEST_F(TimeAxisTest, SpansAndTheWheelBoundary) {
    // A short timer of span s first fires on step s + 1 (the slot after the current one
    // is checked on the second step), then every s steps. Long timers fire on the first
    // check after their due, and count their next period from that check.
    struct Case {
        unsigned long interval;
        bool longTimer;
        // Intervals are rounded up to whole slots with a minimum of one: 15 ms takes two slots, so
        // it fires on steps 3 and 5. 74990 ms is 7499 slots and still fits the wheel, while 74991
        // ms would need all 7500 and becomes a long timer. That one is due at 74991 ms and fires
        // at step 7500 (75000 ms); its next due is 149991 ms, met at step 15000.
        int firstStep, secondStep;
    } cases[] = {
        {0, false, 2, 3},     {1, false, 2, 3},           {10, false, 2, 3},
        {15, false, 3, 5},    {74990, false, 7500, 14999}, {74991, true, 7500, 15000},
    };
    for (const Case& c : cases) {
        TestSink sink;
        std::vector<int> fired;
        int step = 0;
        sink.action = [&](unsigned long) { fired.push_back(step); };
        ASSERT_TRUE(axis->SetTimer(1, &sink, c.interval, "span", false));
        EXPECT_EQ(axis->LongTimerCount(), c.longTimer ? 1u : 0u) << c.interval;
        // The step limit ends the loop if a timer never fires, and the size check after it then
        // reports the interval.
        while (fired.size() < 2 && step < 20000) {
            ++step;
            Step();
        }
        ASSERT_EQ(fired.size(), 2u) << c.interval;
        EXPECT_EQ(fired[0], c.firstStep) << c.interval;
        EXPECT_EQ(fired[1], c.secondStep) << c.interval;
        // The sink lives for one round only and the next case uses id 1 again. Killing the timer
        // also brings the long timer count back to zero for the next check.
        axis->KillTimer(1, &sink);
    }
}

// 10000 ms is 1000 slots, of which one check visits only 400. The 600 slots left over are not
// caught up later, so short timers run late after a stall, but a long callback backlog cannot
// build up.
TEST_F(TimeAxisTest, StallTurnsAtMost400SlotsButKeepsTheFullTime) {
    TestSink everyTick, fiveSeconds;
    ASSERT_TRUE(axis->SetTimer(1, &everyTick, 10, "tick", false));
    ASSERT_TRUE(axis->SetTimer(2, &fiveSeconds, 5000, "5s", false));
    Step(1, 10000);
    // Slots 0..399 were visited: the tick timer sat in slot 1 and fired in 399 of them;
    // slot 500 was not reached, so the 5 s timer is late.
    EXPECT_EQ(everyTick.calls, 399);
    EXPECT_EQ(fiveSeconds.calls, 0);
    // The axis time moved the full 10 s: the next 10 ms turn exactly one slot.
    Step(1, 10);
    EXPECT_EQ(everyTick.calls, 400);
    // These steps visit slots 401 to 500, and the 5 s timer sits in slot 500.
    Step(100);
    EXPECT_EQ(fiveSeconds.calls, 1);
}

TEST_F(TimeAxisTest, ClockGoingBackHoldsTimersUntilItPassesTheAxisTime) {
    TestSink sink;
    ASSERT_TRUE(axis->SetTimer(1, &sink, 10, "t", false));
    Step(3);
    const int before = sink.calls;
    Step(1, -5000);
    // 500 steps of 10 ms make up the 5000 ms. At that point no time has passed on the axis, so no
    // slot turns.
    Step(500);  // back to the axis time itself
    EXPECT_EQ(sink.calls, before);
    Step(1);
    EXPECT_EQ(sink.calls, before + 1);
}

// A setting of n lets through one visit in n + 1. With 2, the timer's visits on passes 2 and 3 are
// skipped and pass 4 calls it; 5 and 6 are skipped and 7 calls it.
TEST_F(TimeAxisTest, SlowDownCallsEveryThirdPassAndSkipsTheFirst) {
    TestSink sink;
    ASSERT_TRUE(axis->SetTimer(1, &sink, 10, "slow", false));
    axis->SetNeedSlowDownTimers(2);
    EXPECT_EQ(axis->GetSlowDownTimers(), 2);
    std::vector<int> calls;
    for (int pass = 1; pass <= 9; ++pass) {
        Step();  // the first step checks the empty slot 0
        calls.push_back(sink.calls);
    }
    EXPECT_EQ(calls, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
}

TEST_F(TimeAxisTest, LongTimersAreNotSlowedDown) {
    TestSink sink;
    axis->SetNeedSlowDownTimers(5);
    ASSERT_TRUE(axis->SetTimer(1, &sink, 100000, "long", false));
    // One check past the due time is enough, even with a slow-down of 5, because the setting acts
    // on wheel timers only.
    Step(1, 100001);
    EXPECT_EQ(sink.calls, 1);
}

TEST_F(TimeAxisTest, LongTimerFiresAfterItsDueAndRestartsFromTheCheck) {
    TestSink sink;
    ASSERT_TRUE(axis->SetTimer(1, &sink, 100000, "long", false));
    Step(1, 99995);
    EXPECT_EQ(sink.calls, 0);
    Step(1, 10);  // 100,005 ms
    EXPECT_EQ(sink.calls, 1);
    // The second period starts at the check at 100,005 ms, not at the due time of 100,000 ms, so
    // lateness adds up over the periods.
    Step(1, 100000);  // next due is 200,005 ms; equal to now is not yet due
    EXPECT_EQ(sink.calls, 1);
    Step(1, 10);
    EXPECT_EQ(sink.calls, 2);
}

TEST_F(TimeAxisTest, CallbacksKillAndSetTheirOwnTimer) {
    TestSink selfKill, resetter;
    selfKill.action = [&](unsigned long id) { axis->KillTimer(id, &selfKill); };
    // Starts as true so that the false expected below proves the callback ran and was refused.
    bool resetResult = true;
    resetter.action = [&](unsigned long id) { resetResult = axis->SetTimer(id, &resetter, 10, "again", false); };
    ASSERT_TRUE(axis->SetTimer(1, &selfKill, 10, "self kill", false));
    ASSERT_TRUE(axis->SetTimer(2, &resetter, 10, "reset", false));
    Step(5);
    EXPECT_EQ(selfKill.calls, 1);
    EXPECT_FALSE(resetResult);  // the timer was re-queued before its call
    EXPECT_GT(resetter.calls, 1);
    EXPECT_EQ(trace.Lines().front(), std::make_pair(30, std::string("定时器重复设置, interval=10, szTimerDesc=again!")));
    EXPECT_EQ(axis->LiveTimerCount(), 1u);
}

TEST_F(TimeAxisTest, KillThenSetAgainFiresOncePerPeriod) {
    TestSink sink;
    ASSERT_TRUE(axis->SetTimer(1, &sink, 20, "a", false));
    axis->KillTimer(1, &sink);
    // Both entries now sit in the same slot, and only the new one may lead to a call. A match on
    // id and sink alone would fire twice on step 3.
    ASSERT_TRUE(axis->SetTimer(1, &sink, 20, "a", false));  // the old entry stays in its slot
    Step(3);
    EXPECT_EQ(sink.calls, 1);
    Step(2);
    EXPECT_EQ(sink.calls, 2);
    EXPECT_EQ(axis->LiveTimerCount(), 1u);
}

TEST_F(TimeAxisTest, SinkDestroyedInsideAnotherSinksCallbackIsSkipped) {
    TestSink killer;
    TestSink* victim = new TestSink;
    ASSERT_TRUE(axis->SetTimer(1, &killer, 10, "killer", false));
    // All three timers have a span of one slot, so they share slot 1 and are called in the order
    // they were set. The victim's two entries are therefore still waiting when the killer runs.
    ASSERT_TRUE(axis->SetTimer(1, victim, 10, "victim", false));
    ASSERT_TRUE(axis->SetTimer(2, victim, 10, "victim 2", false));
    killer.action = [&](unsigned long) {
        delete victim;  // same slot, after the killer
        // The action runs on each of the killer's four calls. With the pointer cleared, the later
        // deletes act on null and do nothing.
        victim = nullptr;
    };
    Step(2);
    EXPECT_EQ(killer.calls, 1);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(axis->LiveTimerCount(), 1u);
    Step(3);
    EXPECT_EQ(killer.calls, 4);
}

TEST_F(TimeAxisTest, ThrowingCallbackIsTracedAndTheTimerKeepsRunning) {
    TestSink thrower, after, longThrower;
    thrower.action = [](unsigned long) { throw std::runtime_error("boom"); };
    // An int is thrown here, so the axis has to catch more than std::exception.
    longThrower.action = [](unsigned long) { throw 7; };
    ASSERT_TRUE(axis->SetTimer(7, &thrower, 10, "boom", false));
    ASSERT_TRUE(axis->SetTimer(8, &after, 10, "after", false));
    ASSERT_TRUE(axis->SetTimer(9, &longThrower, 80000, "long boom", false));
    Step(3);
    EXPECT_EQ(thrower.calls, 2);
    EXPECT_EQ(after.calls, 2);
    // The jump also turns up to 400 wheel slots, so the thrower adds many lines of its own. The
    // long timer's line is still the last, because long timers are checked after the wheel.
    Step(1, 80000);
    EXPECT_EQ(longThrower.calls, 1);
    const std::vector<std::string> lines = trace.Texts();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], (boost::format("定时器回调非法, pSink=%1%, TimeID=7, Elapse=10, Desc=boom!") %
                         static_cast<const void*>(&thrower)).str());
    EXPECT_EQ(lines.back(), (boost::format("定时器回调非法, pSink=%1%, TimeID=9, Elapse=80000, Desc=long boom!") %
                             static_cast<const void*>(&longThrower)).str());
}

// The sleeps take real time while the fake clock stands still, so the axis must measure callbacks
// with another clock. Each callback kills its own timer, which keeps the trace at one line per
// timer.
TEST_F(TimeAxisTest, SlowCallbacksAreTraced) {
    TestSink shortSlow, longSlow;
    shortSlow.action = [&](unsigned long) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        axis->KillTimer(3, &shortSlow);
    };
    longSlow.action = [&](unsigned long) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1010));
        axis->KillTimer(4, &longSlow);
    };
    ASSERT_TRUE(axis->SetTimer(3, &shortSlow, 10, "slow", false));
    ASSERT_TRUE(axis->SetTimer(4, &longSlow, 90000, "slow long", false));
    Step(2);
    Step(1, 90000);
    const std::vector<std::string> lines = trace.Texts();
    ASSERT_EQ(lines.size(), 2u);
    const std::string sinkShort = (boost::format("%1%") % static_cast<const void*>(&shortSlow)).str();
    const std::string sinkLong = (boost::format("%1%") % static_cast<const void*>(&longSlow)).str();
    // The measured time between the brackets varies from run to run, so only the text before and
    // after it is compared. Finding the prefix with rfind at position 0 means the line starts with
    // it.
    EXPECT_EQ(lines[0].rfind("短定时器执行时间 > 50 ms [", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("], pSink=" + sinkShort + ", TimeID=3, Elapse=10, Desc=slow!"), std::string::npos);
    EXPECT_EQ(lines[1].rfind("长定时器执行时间>1000ms [", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("], pSink=" + sinkLong + ", TimeID=4, Elapse=90000, Desc=slow long!"), std::string::npos);
}

TEST_F(TimeAxisTest, SetTimerRefusals) {
    TestSink sink;
    ASSERT_TRUE(axis->SetTimer(1, &sink, 100, nullptr, false));
    EXPECT_FALSE(axis->SetTimer(1, nullptr, 100, "null sink", false));
    // 0x80000000 is one more than the largest signed 32-bit value and is refused as an interval.
    // The null description is fine in itself, as the first timer shows, and prints as a fixed
    // text.
    EXPECT_FALSE(axis->SetTimer(2, &sink, 0x80000000ul, nullptr, false));
    EXPECT_FALSE(axis->SetTimer(1, &sink, 50, "dup", false));
    EXPECT_EQ(trace.Texts(), (std::vector<std::string>{
                                 "设置定时器失败, interval=100, szTimerDesc=null sink!",
                                 "设置定时器失败, interval=2147483648, szTimerDesc=无描述!",
                                 "定时器重复设置, interval=50, szTimerDesc=dup!",
                             }));
    EXPECT_EQ(axis->LiveTimerCount(), 1u);
    // The first timer is unchanged: it still fires every 10 slots.
    Step(11);
    EXPECT_EQ(sink.calls, 1);

    TimeAxis notCreated;
    EXPECT_FALSE(notCreated.SetTimer(1, &sink, 10, "early", false));
}

TEST_F(TimeAxisTest, KillAllAndTheSinkDestructorClearEveryTimer) {
    TestSink none;
    axis->KillAllTimer(&none);  // no timers: nothing happens
    {
        TestSink sink;
        ASSERT_TRUE(axis->SetTimer(1, &sink, 10, "a", false));
        ASSERT_TRUE(axis->SetTimer(2, &sink, 100000, "b", false));
        ASSERT_TRUE(axis->SetTimer(3, &sink, 30, "c", false));
        EXPECT_EQ(axis->LiveTimerCount(), 3u);
        axis->KillAllTimer(&sink);
        EXPECT_EQ(axis->LiveTimerCount(), 0u);
        EXPECT_EQ(axis->LongTimerCount(), 0u);
        // Set once more after KillAllTimer, so that the sink's destructor has a timer to clear
        // when the scope ends.
        ASSERT_TRUE(axis->SetTimer(1, &sink, 10, "a", false));
    }
    EXPECT_EQ(axis->LiveTimerCount(), 0u);
    Step(3);  // the destroyed sink's wheel entry is dropped, not called
}

TEST_F(TimeAxisTest, DumpCountsLiveTimersSlotEntriesAndSinks) {
    TestSink a, b;
    ASSERT_TRUE(axis->SetTimer(1, &a, 10, "x", false));
    ASSERT_TRUE(axis->SetTimer(2, &a, 100000, "y", false));
    ASSERT_TRUE(axis->SetTimer(1, &b, 20, "z", false));
    axis->KillTimer(1, &b);  // its wheel entry stays until its slot is reached
    trace.Clear();
    axis->Dump();
    // Two timers are live, both of sink a, one of them long. The slots also hold two entries: a's
    // short timer and the killed one of b. Sink b is still listed without timers, so the last line
    // shows two sinks with two timers in total.
    EXPECT_EQ(trace.Texts(), (std::vector<std::string>{
                                 "TimeAxis dump:",
                                 "m_timerPosMapSize:2",
                                 "m_longTimerListSize:1",
                                 "m_timerBucketListSize:7500, total:2",
                                 "m_mapFastTimerSinkSize:2, total:2",
                             }));
}

}  // namespace
