#pragma once
// Timer callbacks and the timer axis interface. Timers fire on the main thread.

class ITimerSink {
public:
    virtual void OnTimer(unsigned long timerId) = 0;
    // Kills every timer of the sink, so a destroyed sink is never called.
    virtual ~ITimerSink();
};

class ITimeAxis {
public:
    virtual void Release() = 0;
    virtual void OnCheck() = 0;
    // Sets a repeating timer; a (sink, id) pair already set is refused.
    virtual bool SetTimer(unsigned long timerId, ITimerSink* sink, unsigned long intervalMs, const char* desc,
                          bool flag) = 0;
    virtual void KillTimer(unsigned long timerId, ITimerSink* sink) = 0;
    virtual void KillAllTimer(ITimerSink* sink) = 0;
    virtual void SetNeedSlowDownTimers(long count) = 0;
    virtual long GetSlowDownTimers() = 0;
};

// The published axis; null until one is created.
extern ITimeAxis* g_pTimeAxis;
