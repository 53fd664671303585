#pragma once
// The game clock: the device time plus an adjustable offset, calendar helpers, and
// minute notifications.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "ITimeAxis.h"
#include "TTick.h"

struct STime {
    uint16_t year = 0;
    uint8_t month = 0;  // 1-12
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
};

class IDateNotify {
public:
    // Unregisters the notify from the clock.
    virtual ~IDateNotify();
    virtual void OnDateNotify(unsigned long value) = 0;
};

struct DateNotify {
    std::string desc;
    IDateNotify* pNotify = nullptr;
    unsigned long value = 0;
};

class XDate : public ITimerSink {
public:
    static XDate& GetInstance();

    // Sets the minute check on the timer axis.
    bool Create();
    void Release();

    TTick TimeGetTime();  // the time base of the timer axis
    tm GetTrueDate();     // local time of the device, without the offset
    tm GetDate();         // local time of the adjusted time

    void GetCurrentDate(int& year, int& month, int& day, int& hour, int& minute);
    void SetCurrentDate(int year, int month, int day, int hour, int minute);
    void ForwardTimeByHour(long hours) { m_offset += hours * 3600; }
    void ForwardTimeByMinute(long minutes) { m_offset += minutes * 60; }
    long GetOffset() const { return m_offset; }

    time_t GetCurrentVTime();
    time_t GetCurentTrueTime();
    long GetDaySince70();
    long GetDaySince70(time_t t);
    time_t GetDayOffsetTime(time_t base, long days, long seconds);
    time_t GetDayFirstTime(time_t t);
    long GetWhichWeek();
    int GetWeekDay();  // 1 = Monday ... 7 = Sunday
    int GetCurHour();
    int GetCurMin();
    int GetCurMonth();
    int GetCurYear();
    int GetMonthDay();
    bool IsSameDay(time_t a, time_t b);
    bool IsToday(time_t t);
    long GetDays(time_t a, time_t b);
    STime GetDateStruct();
    STime GetTimeStruct(time_t t);
    time_t GetTimeFromSTime(const STime& st);
    std::string GetTimeString();
    std::string GetTimeString(const STime& st);
    int64_t GetCurrentTrueTimeMicroSecond();
    int64_t GetCurrentTimeMicroSecond();

    void SetDateNofity(IDateNotify* notify, unsigned long value, const char* desc);
    void KillDateNotify(IDateNotify* notify);

    void OnTimer(unsigned long timerId) override;

private:
    XDate() = default;
    ~XDate() override = default;

    long m_offset = 0;  // seconds
    std::vector<DateNotify> m_notifies;
    long m_lastMinute = 0;
};
