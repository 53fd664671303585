/*
 * Stores timers in a map keyed by sink and id, so a test can read their interval and name and call
 * OnTimer on the sink itself. Setting the same pair again replaces the entry.
 */
#pragma once
// A timer axis whose timers are recorded and fired by the test (none fires by itself).
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "ITimeAxis.h"

namespace screenfxtest {

class FakeTimeAxis : public ITimeAxis {
public:
    struct Timer {
        ITimerSink* sink;
        unsigned long interval;
        std::string name;
    };
    void Release() override {}
    void OnCheck() override {}
    bool SetTimer(unsigned long id, ITimerSink* sink, unsigned long interval, const char* name, bool) override {
        timers[{sink, id}] = Timer{sink, interval, name ? name : ""};
        return true;
    }
    void KillTimer(unsigned long id, ITimerSink* sink) override { timers.erase({sink, id}); }
    void KillAllTimer(ITimerSink* sink) override {
        // The iterator moves on inside the body: erase returns the next entry, as the erased one
        // can no longer be advanced.
        for (auto it = timers.begin(); it != timers.end();)
            it = it->first.first == sink ? timers.erase(it) : std::next(it);
    }
    void SetNeedSlowDownTimers(long) override {}
    long GetSlowDownTimers() override { return 0; }
    std::map<std::pair<ITimerSink*, unsigned long>, Timer> timers;
};

}  // namespace screenfxtest
