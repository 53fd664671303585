/*
 * Keeps two clocks: the true time from the system clock, and an adjusted time that adds m_offset
 * seconds. Calendar queries that take no time use the adjusted clock, except those with "true" in
 * their name. Create needs g_pTimeAxis to be set and puts a repeating check on it; OnTimer then
 * calls the registered notifies when the minute has changed. A killed registration is only nulled,
 * and leaves the list at the next minute change.
 */
#include "XDate.h"

#include <exception>

#include "ITrace.h"
#include "StringUtil.h"

namespace {

tm LocalTime(time_t t) {
    tm out{};
    // Fills the caller's own struct, so threads that stamp trace lines do not share the static
    // buffer of localtime.
    localtime_r(&t, &out);
    return out;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long DaysFromCivil(long y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01, era is 4 and doe is 135080, so 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + static_cast<long>(doe) - 719468;
}

long LocalDayNumber(time_t t) {
    const tm lt = LocalTime(t);
    return DaysFromCivil(lt.tm_year + 1900L, static_cast<unsigned>(lt.tm_mon + 1), static_cast<unsigned>(lt.tm_mday));
}

STime ToSTime(const tm& lt) {
    STime st;
    st.year = static_cast<uint16_t>(lt.tm_year + 1900);
    st.month = static_cast<uint8_t>(lt.tm_mon + 1);
    st.day = static_cast<uint8_t>(lt.tm_mday);
    st.hour = static_cast<uint8_t>(lt.tm_hour);
    st.minute = static_cast<uint8_t>(lt.tm_min);
    st.second = static_cast<uint8_t>(lt.tm_sec);
    return st;
}

std::string FormatTime(int year, int month, int day, int hour, int minute, int second) {
    return StringUtil::FormatString("%4d.%2d.%2d %02d:%02d:%02d", year, month, day, hour, minute, second);
}

}  // namespace

// Clears the registrations of this object, so OnTimer cannot call it once it is destroyed.
IDateNotify::~IDateNotify() { XDate::GetInstance().KillDateNotify(this); }

XDate& XDate::GetInstance() {
    static XDate s_instance;
    return s_instance;
}

bool XDate::Create() {
    if (!g_pTimeAxis) {
        if (g_pTrace) g_pTrace->TraceErrorLn("XDate::Create: no timer axis");
        return false;
    }
    // At 20 seconds the clock is looked at about three times a minute, and OnTimer filters out the
    // repeats. Release must pass the same id, 1.
    return g_pTimeAxis->SetTimer(1, this, 20000, "check_date", false);
}

void XDate::Release() {
    if (g_pTimeAxis) g_pTimeAxis->KillTimer(1, this);
}

TTick XDate::TimeGetTime() {
    // 64-bit: an offset of more than 24 days must not wrap.
    return TTick(XGetTickCount().ToInt64() + static_cast<int64_t>(m_offset) * 1000);
}

tm XDate::GetTrueDate() { return LocalTime(GetCurentTrueTime()); }

tm XDate::GetDate() { return LocalTime(GetCurrentVTime()); }

void XDate::GetCurrentDate(int& year, int& month, int& day, int& hour, int& minute) {
    const tm lt = GetDate();
    year = lt.tm_year + 1900;
    month = lt.tm_mon + 1;
    day = lt.tm_mday;
    hour = lt.tm_hour;
    minute = lt.tm_min;
}

void XDate::SetCurrentDate(int year, int month, int day, int hour, int minute) {
    const time_t now = GetCurentTrueTime();
    tm lt = LocalTime(now);
    lt.tm_year = year - 1900;
    lt.tm_mon = month - 1;
    lt.tm_mday = day;
    lt.tm_hour = hour;
    lt.tm_min = minute;
    lt.tm_sec = 0;
    const time_t wanted = mktime(&lt);
    const long offset = static_cast<long>(wanted - now);
    // The adjusted clock cannot be set behind the device: an earlier date gives offset 0. At
    // 10:00:30, asking for 11:00 gives 3570, because the seconds are set to 0.
    m_offset = offset < 0 ? 0 : offset;
}

time_t XDate::GetCurrentVTime() { return GetCurentTrueTime() + m_offset; }

time_t XDate::GetCurentTrueTime() {
    const int64_t ms = XSystemClockMs();
    // Rounds down on both sides of 1970: 1500 ms gives 1, and -1 ms gives -1 rather than 0.
    return static_cast<time_t>(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
}

long XDate::GetDaySince70() { return static_cast<long>(GetCurrentVTime() / 86400); }

// Counts UTC days, so the number changes at midnight UTC; GetDays compares local dates instead.
long XDate::GetDaySince70(time_t t) { return static_cast<long>(t / 86400); }

time_t XDate::GetDayOffsetTime(time_t base, long days, long seconds) { return base + days * 86400 + seconds; }

time_t XDate::GetDayFirstTime(time_t t) {
    tm lt = LocalTime(t);
    lt.tm_hour = 0;
    lt.tm_min = 0;
    lt.tm_sec = 0;
    return mktime(&lt);
}

// Where local midnight falls on the previous UTC day, as in UTC+8, weeks start on Monday: Monday
// 12 January 1970 has day number 10 and gives (10 - 3) / 7 = 1, while the Sunday before it gives 6
// / 7 = 0.
long XDate::GetWhichWeek() { return static_cast<long>((GetDayFirstTime(GetCurrentVTime()) / 86400 - 3) / 7); }

int XDate::GetWeekDay() {
    const int wd = GetDate().tm_wday;
    return wd == 0 ? 7 : wd;
}

int XDate::GetCurHour() { return GetDate().tm_hour; }
int XDate::GetCurMin() { return GetDate().tm_min; }
int XDate::GetCurMonth() { return GetDate().tm_mon + 1; }
int XDate::GetCurYear() { return GetDate().tm_year + 1900; }
int XDate::GetMonthDay() { return GetDate().tm_mday; }

bool XDate::IsSameDay(time_t a, time_t b) {
    const tm la = LocalTime(a);
    const tm lb = LocalTime(b);
    return la.tm_year == lb.tm_year && la.tm_yday == lb.tm_yday;
}

bool XDate::IsToday(time_t t) { return IsSameDay(GetCurrentVTime(), t); }

long XDate::GetDays(time_t a, time_t b) {
    // A reversed pair gives 0, not a negative count. In order, 23:59 and 00:01 the next day are 1
    // day apart.
    if (a > b) return 0;
    // Calendar days between the two local dates, also across a year boundary.
    return LocalDayNumber(b) - LocalDayNumber(a);
}

STime XDate::GetDateStruct() { return ToSTime(GetDate()); }

STime XDate::GetTimeStruct(time_t t) { return ToSTime(LocalTime(t)); }

time_t XDate::GetTimeFromSTime(const STime& st) {
    tm lt{};
    lt.tm_year = st.year - 1900;
    lt.tm_mon = st.month - 1;
    lt.tm_mday = st.day;
    lt.tm_hour = st.hour;
    lt.tm_min = st.minute;
    lt.tm_sec = st.second;
    lt.tm_isdst = 0;
    return mktime(&lt);
}

std::string XDate::GetTimeString() {
    const tm lt = GetDate();
    return FormatTime(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec);
}

std::string XDate::GetTimeString(const STime& st) {
    return FormatTime(st.year, st.month, st.day, st.hour, st.minute, st.second);
}

int64_t XDate::GetCurrentTrueTimeMicroSecond() { return XSystemClockUs(); }

int64_t XDate::GetCurrentTimeMicroSecond() {
    return GetCurrentTrueTimeMicroSecond() + static_cast<int64_t>(m_offset) * 1000000;
}

// Duplicates are not checked: a notify registered twice is called twice per minute, and one
// KillDateNotify clears both entries.
void XDate::SetDateNofity(IDateNotify* notify, unsigned long value, const char* desc) {
    DateNotify n;
    n.desc = desc ? desc : "";
    n.pNotify = notify;
    n.value = value;
    m_notifies.push_back(n);
}

void XDate::KillDateNotify(IDateNotify* notify) {
    // Entries are nulled, not erased, because a callback may get here while OnTimer walks the
    // list; erasing would shift the later entries and make it skip one.
    for (DateNotify& n : m_notifies)
        if (n.pNotify == notify) n.pNotify = nullptr;
}

void XDate::OnTimer(unsigned long) {
    const long minute = GetCurMin();
    // Compares only the minute of the adjusted clock. A jump from minute 10 to 40 causes one round
    // of calls, with none for the minutes between.
    if (minute == m_lastMinute) return;
    m_lastMinute = minute;
    std::vector<DateNotify> kept;
    for (const DateNotify& n : m_notifies)
        if (n.pNotify) kept.push_back(n);
    m_notifies.swap(kept);
    // By index: a callback may register more, or kill a registration not yet called.
    const size_t count = m_notifies.size();
    // The count is taken before the first call, so entries added by callbacks wait for the next
    // round. The size is checked again in case the list became shorter during a callback.
    for (size_t i = 0; i < count && i < m_notifies.size(); ++i) {
        IDateNotify* notify = m_notifies[i].pNotify;
        if (!notify) continue;
        const unsigned long value = m_notifies[i].value;
        // Value and text are copied before the call, since a callback that registers another
        // notify can reallocate the vector.
        const std::string desc = m_notifies[i].desc;
        try {
            notify->OnDateNotify(value);
        } catch (...) {
            // An exception ends only this callback; the rest still run. Only the pointer's value
            // is logged, as the object may be gone by now.
            if (g_pTrace)
                g_pTrace->TraceErrorLn("分钟定时器回调非法, notify.pNotify = %d, Desc = %s!", static_cast<const void*>(notify),
                                       "XDate::OnTimer " + desc);
        }
    }
}
