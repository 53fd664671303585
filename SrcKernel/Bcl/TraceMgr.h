#pragma once
// The trace writer: callers stamp and queue lines on their own thread; one worker writes
// them to the log file, the trace sink and the device log.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "ITrace.h"
#include "TSwitchList.h"

class TraceMgr : public ITrace {
public:
    TraceMgr();
    virtual ~TraceMgr();

    // Makes the folder of the game path and opens the file there for writing, truncated.
    // A null or empty path makes a trace without a file (device log only).
    bool Create(const char* path);

    // Stops the worker once every queued line is written, then destroys the object.
    void Release() override;
    void SetTraceSink(ITraceSink* sink) override { m_sink.store(sink); }
    void SetShowTraceLevel(long level) override { m_showLevel = level; }
    long GetShowTraceLevel() override { return m_showLevel; }
    bool PutToTraceQueue(enTraceLevel level, const XStringData& text) override;

    // For tests, set before Create: the worker's wait while nothing is queued, and a probe
    // the worker calls (holding its mutex) when it found nothing queued, just before it waits.
    void SetIdleWaitForTest(std::chrono::milliseconds wait) { m_idleWait = wait; }
    void SetBeforeIdleWaitProbe(std::function<void()> probe) { m_beforeIdleWait = std::move(probe); }

private:
    void Process();
    void __ProcessLoop();
    void __WriteOutList();
    void __Stop();

    std::string m_path;
    FILE* m_file = nullptr;
    std::atomic<ITraceSink*> m_sink{nullptr};
    std::atomic<long> m_showLevel{TL_NORMAL};
    std::thread m_thread;
    TSwitchList<STraceInfo> m_queue;
    std::condition_variable m_cond;
    std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    std::chrono::milliseconds m_idleWait{2000};
    std::function<void()> m_beforeIdleWait;
};
