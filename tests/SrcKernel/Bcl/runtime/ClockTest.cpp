/*
 * Checks tick arithmetic, the calendar functions of the shared date object, its time offset and
 * its per-minute callbacks. The fixture holds the wall clock still, so a test moves time by hand
 * and compares exact numbers. The date object is a singleton, so an offset set in one test would
 * leak into the next if TearDown did not clear it. The last test adds a time axis, which must
 * exist before the date object can put its timer on it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "RuntimeTestSupport.h"
#include "TimeAxis.h"
#include "XDate.h"

namespace {

const int64_t kSunday140509 = 1709445909000LL;  // 2024-03-03 14:05:09 in UTC+8

// Local time is China's (UTC+8, no daylight saving); the clock stands at kSunday140509.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // POSIX writes the zone offset with the sign reversed, so "CST-8" is eight hours ahead of
        // UTC. tzset makes the C library pick up the change.
        setenv("TZ", "CST-8", 1);
        tzset();
    }
    // The year 2000 lies before the fake clock's 2024, and a date in the past leaves no offset.
    // The clock member still exists here, as fixture members outlive TearDown.
    void TearDown() override { XDate::GetInstance().SetCurrentDate(2000, 1, 1, 0, 0); }  // offset back to 0

    FakeClock clock{kSunday140509};
    XDate& date = XDate::GetInstance();
};

TEST(TTickTest, ArithmeticAndComparison) {
    TTick a(1000);
    EXPECT_EQ((a + 500).ToInt64(), 1500);
    EXPECT_EQ((a + -2000).ToInt64(), -1000);  // signed addend
    // 1000 + 0x7fffffff is 2147484647 + 1000 - 1000 + 1000, past the signed 32-bit range, so the
    // sum must be held in 64 bits.
    a += 0x7fffffff;
    EXPECT_EQ(a.ToInt64(), 1000 + 0x7fffffffLL);
    EXPECT_EQ(TTick(5) - TTick(9), -4);
    EXPECT_TRUE(TTick(-1) < TTick(0));
    // Zero is the one value tried here that counts as not set; a negative tick is still a valid
    // time.
    EXPECT_FALSE(TTick(0).IsValid());
    EXPECT_TRUE(TTick(-1).IsValid());
    EXPECT_EQ(TTick(3), TTick(3));
}

TEST_F(ClockTest, TickFollowsTheWallClockBothWays) {
    const TTick t0 = XGetTickCount();
    clock.Advance(1234);
    EXPECT_EQ(XGetTickCount() - t0, 1234);
    clock.Advance(-60000);
    EXPECT_EQ(XGetTickCount() - t0, 1234 - 60000);
}

TEST_F(ClockTest, CalendarOfTheAdjustedTime) {
    int y, mo, d, h, mi;
    date.GetCurrentDate(y, mo, d, h, mi);
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi}), (std::vector<int>{2024, 3, 3, 14, 5}));
    EXPECT_EQ(date.GetWeekDay(), 7);
    EXPECT_EQ(date.GetTimeString(), "2024. 3. 3 14:05:09");
    EXPECT_EQ(date.GetCurentTrueTime(), 1709445909);
    // The day number divides the UTC seconds, giving 19785, while GetDayFirstTime below goes back
    // to local midnight.
    EXPECT_EQ(date.GetDaySince70(), 1709445909 / 86400);
    EXPECT_EQ(date.GetDayFirstTime(1709445909), 1709445909 - (14 * 3600 + 5 * 60 + 9));
    // Local midnight is 1709395200, which is day 19784 in UTC; (19784 - 3) / 7 gives week 2825.
    EXPECT_EQ(date.GetWhichWeek(), (date.GetDayFirstTime(1709445909) / 86400 - 3) / 7);
    EXPECT_EQ(date.GetDayOffsetTime(100, 2, 5), 100 + 2 * 86400 + 5);

    const STime st = date.GetDateStruct();
    EXPECT_EQ(date.GetTimeString(st), "2024. 3. 3 14:05:09");
    EXPECT_EQ(date.GetTimeFromSTime(st), 1709445909);

    // Fourteen hours back is 00:05:09 on the same local day; fifteen hours back is 23:05:09 on the
    // day before.
    EXPECT_TRUE(date.IsToday(1709445909 - 14 * 3600));
    EXPECT_FALSE(date.IsToday(1709445909 - 15 * 3600));

    // Ten hours on it is Monday 00:05; the true date keeps the device's time.
    date.ForwardTimeByHour(10);
    EXPECT_EQ(date.GetWeekDay(), 1);
    EXPECT_EQ(date.GetCurHour(), 0);
    EXPECT_EQ(date.GetMonthDay(), 4);
    EXPECT_EQ(date.GetTrueDate().tm_hour, 14);
    EXPECT_EQ(date.GetCurrentTimeMicroSecond() - date.GetCurrentTrueTimeMicroSecond(), 36000LL * 1000000);
}

TEST_F(ClockTest, GetDaysCountsCalendarDaysAlsoAcrossTheYear) {
    const time_t dec31late = 1704036600;  // 2023-12-31 23:30 local
    const time_t jan2early = 1704125400;  // 2024-01-02 00:10 local
    // Only 24 hours and 40 minutes lie between the two times, but two midnights are crossed.
    // Dividing the seconds by 86400 would give 1.
    EXPECT_EQ(date.GetDays(dec31late, jan2early), 2);
    // From 2 January to 3 March: 29 days left in January, 29 in the leap-year February and 3 in
    // March. With the arguments reversed the result is 0, not a negative count.
    EXPECT_EQ(date.GetDays(jan2early, 1709445909), 61);
    EXPECT_EQ(date.GetDays(jan2early, dec31late), 0);
    EXPECT_FALSE(date.IsSameDay(dec31late, dec31late + 3600));
}

TEST_F(ClockTest, OffsetMovesTheTimerBaseWithoutWrapping) {
    const TTick before = date.TimeGetTime();
    date.ForwardTimeByMinute(2);
    EXPECT_EQ(date.TimeGetTime() - before, 120000);
    date.ForwardTimeByHour(24 * 30);  // beyond 2^31 ms
    EXPECT_EQ(date.TimeGetTime() - before, 120000 + 30LL * 86400 * 1000);

    date.SetCurrentDate(2024, 3, 4, 14, 5);  // a day ahead, seconds 0
    // The new offset is measured from the device's clock and replaces the 30 days set above; it is
    // not added to them.
    EXPECT_EQ(date.GetOffset(), 86400 - 9);
    date.SetCurrentDate(2020, 1, 1, 0, 0);  // the past is not kept
    EXPECT_EQ(date.GetOffset(), 0);
}

class Notify : public IDateNotify {
public:
    void OnDateNotify(unsigned long value) override {
        values.push_back(value);
        if (throws) throw std::runtime_error("bad");
    }
    std::vector<unsigned long> values;
    bool throws = false;
};

TEST_F(ClockTest, MinuteNotificationsFireOncePerNewMinute) {
    RecordingTrace trace;
    Notify a, thrower, killed;
    Notify* destroyed = new Notify;
    thrower.throws = true;
    date.SetDateNofity(&a, 1, "a");
    date.SetDateNofity(&thrower, 2, "bad");
    date.SetDateNofity(&killed, 3, "killed");
    date.SetDateNofity(destroyed, 4, "gone");
    date.KillDateNotify(&killed);
    // Deleting the object must also end its registration, or OnTimer would call through a dangling
    // pointer.
    delete destroyed;

    clock.Advance(60000);  // 14:06
    date.OnTimer(1);
    date.OnTimer(1);  // same minute: nothing
    EXPECT_EQ(a.values, (std::vector<unsigned long>{1}));
    EXPECT_EQ(thrower.values, (std::vector<unsigned long>{2}));
    EXPECT_TRUE(killed.values.empty());
    // One line is expected although OnTimer ran twice, because the second call fell in the same
    // minute. This is checked before the next minute, when the thrower is called again.
    EXPECT_EQ(trace.Texts(), (std::vector<std::string>{(boost::format("分钟定时器回调非法, notify.pNotify = %1%, Desc = "
                                                                      "XDate::OnTimer bad!") %
                                                        static_cast<const void*>(&thrower))
                                                           .str()}));
    clock.Advance(60000);
    date.OnTimer(1);
    EXPECT_EQ(a.values, (std::vector<unsigned long>{1, 1}));
}

TEST_F(ClockTest, CreateSetsTheMinuteCheckOnTheAxis) {
    RecordingTrace trace;
    EXPECT_FALSE(date.Create());  // no axis yet
    TimeAxis* axis = new TimeAxis;
    g_pTimeAxis = axis;
    ASSERT_TRUE(axis->Create(7500, 10, true));
    EXPECT_TRUE(date.Create());
    EXPECT_EQ(axis->LiveTimerCount(), 1u);
    EXPECT_FALSE(date.Create());  // already set
    // Release takes the timer off the axis, so it comes while the axis is still alive.
    date.Release();
    EXPECT_EQ(axis->LiveTimerCount(), 0u);
    delete axis;
    EXPECT_EQ(g_pTimeAxis, nullptr);
}

}  // namespace
