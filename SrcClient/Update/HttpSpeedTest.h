#pragma once
// The update servers' speed test: one echo loop per host on its own thread, timed for a
// budget, and the choice of the fastest host among those that answered without a failure.
#include <atomic>
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "XThread.h"

class CHttpEchoTask : public XThread {
public:
    // Starts the task's thread at once; the echo loop waits for BeginThread.
    CHttpEchoTask(const std::string& host, long budgetMs);
    virtual ~CHttpEchoTask();

    // Posts the echo loop to the task's thread.
    void BeginThread();
    void BeginTestSpeed();
    bool DoHttpEchoMode_0();
    std::string MakeHttpPacket() const { return m_host + "/test_echo"; }

    // The loop has ended. The counters below are read once the thread has been stopped.
    bool IsSuccess() const { return m_finished.load(); }
    double GetAVGTime() const { return m_avgTime; }
    int GetDoneCount() const { return m_doneCount; }
    int GetFailedCount() const { return m_failedCount; }
    long GetTotalTime() const { return m_totalTime; }
    std::string GetHost() const { return m_host; }

    // Seconds one echo request may take.
    static const int kRequestTimeOutSeconds = 20;
    // A host stops after this many successes plus one.
    static const int kMaxDone = 32;

private:
    std::string m_host;
    long m_budgetMs;
    double m_avgTime = 999999.0;
    std::atomic<bool> m_finished{false};
    long m_totalTime = 0;
    int m_doneCount = 0;
    int m_failedCount = 0;
};

class CHttpSpeedTest {
public:
    ~CHttpSpeedTest();
    // False when the host already has a task.
    bool Start(const std::string& host, long budgetMs);
    CHttpEchoTask* GetTask(const std::string& host);
    size_t GetTaskCount() const { return m_tasks.size(); }
    // Every task's loop has ended (also with no task).
    bool IsDone() const;
    // The host with the least average among those without a failure; else the least among
    // the others. A host with no success at all counts as failed. Empty without tasks.
    std::string GetFasterUrl() const;

private:
    std::map<std::string, boost::shared_ptr<CHttpEchoTask>> m_tasks;
};
