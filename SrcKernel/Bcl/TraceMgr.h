#pragma once
// The trace writer: callers stamp and queue lines on their own thread; one worker writes
// them to the log file, the trace sink and the device log.
#include <atomic>
#include <condition_variable>
#include <cstdio>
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
};
