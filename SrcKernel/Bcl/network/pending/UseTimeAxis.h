/*
 * Declares the contract between a timer axis and its sinks: SetTimer takes an id, a sink and an
 * interval in milliseconds, and OnTimer receives an id. The axis has no virtual destructor, so its
 * owner ends it through Release.
 */
#pragma once
#if __has_include("ITimeAxis.h")
#include "ITimeAxis.h"
#else
// Minimal timer interfaces (the axis itself comes from the client's services).
class ITimerSink {
public:
    virtual void OnTimer(unsigned long timerId) = 0;
    virtual ~ITimerSink() {}
};

class ITimeAxis {
public:
    virtual void Release() = 0;
    virtual void OnCheck() = 0;
    virtual bool SetTimer(unsigned long timerId, ITimerSink* sink, unsigned long intervalMs, const char* desc,
                          bool flag) = 0;
    virtual void KillTimer(unsigned long timerId, ITimerSink* sink) = 0;
    virtual void KillAllTimer(ITimerSink* sink) = 0;
    virtual void SetNeedSlowDownTimers(long count) = 0;
    virtual long GetSlowDownTimers() = 0;
};
#endif
