/*
 * Measures update hosts by posting to their echo address again and again, each host on its own
 * thread, and picks the one with the lowest average time. Start creates a task and sets its loop
 * going; IsDone turns true when the loops have ended, and GetFasterUrl then compares the results.
 * The counters are plain members written by the task's thread, so they are to be read after that
 * thread has stopped; only the finished flag is atomic.
 */
#include "HttpSpeedTest.h"

#include "Engine/Ref.h"
#include "ITrace.h"
#include "TTick.h"
#include "Xutil.h"
#include "network/HttpClient.h"

CHttpEchoTask::CHttpEchoTask(const std::string& host, long budgetMs)
    : XThread("http_speed_test__thread"), m_host(host), m_budgetMs(budgetMs) {
    StartThread();
}

CHttpEchoTask::~CHttpEchoTask() { StopThread(); }

void CHttpEchoTask::BeginThread() { GetIOService().post([this] { BeginTestSpeed(); }); }

void CHttpEchoTask::BeginTestSpeed() {
    engine::AutoreleaseScope pool;
    m_totalTime = 0;
    DoHttpEchoMode_0();
    m_finished.store(true);
}

bool CHttpEchoTask::DoHttpEchoMode_0() {
    const TTick start = XGetTickCount();
    HttpClient client;
    const std::string url = MakeHttpPacket();
    // The budget is checked between requests, so one begun just before it runs out can overrun it
    // by up to the request's own timeout.
    for (;;) {
        // The loop ends here; the owner stops and joins the thread.
        if (XGetTickCount() - start >= m_budgetMs) break;
        // With kMaxDone at 32 the loop ends once 33 requests have succeeded.
        if (m_doneCount > kMaxDone) break;
        const TTick t0 = XGetTickCount();
        if (!client.SendHttpPostRequest(url, std::string(), kRequestTimeOutSeconds)) {
            if (g_pTrace) g_pTrace->TraceLn("fail to connect server [%s]", m_host);
            // A failure adds nothing to the total time, so the average covers successes only. Even
            // a single failure moves the host into GetFasterUrl's second group.
            ++m_failedCount;
            continue;
        }
        m_totalTime += static_cast<long>(XGetTickCount() - t0);
        ++m_doneCount;
        // Successes of 100, 120 and 140 give 360 / 3 = 120.
        m_avgTime = static_cast<double>(m_totalTime) / static_cast<double>(m_doneCount);
        XSleep(1);
    }
    return true;
}

CHttpSpeedTest::~CHttpSpeedTest() {
    // The threads are stopped here, before the map releases the tasks they run in.
    for (auto& t : m_tasks) t.second->StopThread();
}

bool CHttpSpeedTest::Start(const std::string& host, long budgetMs) {
    // A second task for the same host would replace the first in the map, so it is refused and the
    // first goes on.
    if (m_tasks.count(host)) return false;
    boost::shared_ptr<CHttpEchoTask> task(new CHttpEchoTask(host, budgetMs));
    m_tasks[host] = task;
    task->BeginThread();
    return true;
}

CHttpEchoTask* CHttpSpeedTest::GetTask(const std::string& host) {
    auto it = m_tasks.find(host);
    return it == m_tasks.end() ? nullptr : it->second.get();
}

bool CHttpSpeedTest::IsDone() const {
    for (auto& t : m_tasks)
        if (!t.second->IsSuccess()) return false;
    return true;
}

std::string CHttpSpeedTest::GetFasterUrl() const {
    double best = 999999999.0;
    std::string result;
    for (auto& t : m_tasks) {
        const CHttpEchoTask& task = *t.second;
        // The comparison is strict, so of two equal averages the host that sorts first in the map
        // wins.
        if (task.GetFailedCount() == 0 && task.GetDoneCount() > 0 && task.GetAVGTime() < best) {
            result = t.first;
            best = task.GetAVGTime();
        }
    }
    if (!result.empty()) return result;
    if (g_pTrace) g_pTrace->TraceLn("not found the best ip, found a suit ip to download (occur connect failed)");
    best = 999999999.0;
    // A host without any success still has the initial average of 999999, which is below the
    // starting best of 999999999, so it can be chosen when nothing better exists. A host with one
    // failure and an average of 50 beats it.
    for (auto& t : m_tasks) {
        const CHttpEchoTask& task = *t.second;
        if ((task.GetFailedCount() != 0 || task.GetDoneCount() == 0) && task.GetAVGTime() < best) {
            result = t.first;
            best = task.GetAVGTime();
        }
    }
    return result;
}
