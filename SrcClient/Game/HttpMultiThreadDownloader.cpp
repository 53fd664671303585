/*
 * Gives each download its own thread and limits how many transfer at once. A queued task waits
 * with status 1 until a slot is free; BeginThread then posts the transfer to the task's thread,
 * where the downloader's callbacks write status and progress under one shared mutex. The timer
 * tick on the main thread copies those values, starts waiting tasks, removes finished ones and
 * reports to the script. The task list and the slot count have no lock, so they must stay on the
 * main thread.
 */
#include "HttpMultiThreadDownloader.h"

#include "CritMutex.h"
#include "Engine/Ref.h"
#include "INetClientHost.h"
#include "ITrace.h"

namespace {

// Guards the status, progress and cancel flag of every task.
CritMutex& TaskMutex() {
    // Built on the first call, from whichever thread; the language makes that initialisation
    // thread-safe.
    static CritMutex mutex;
    return mutex;
}

HttpMultiThreadDownloader* g_manager = nullptr;

}  // namespace

HttpDownloaderTask::HttpDownloaderTask(const std::string& id, const std::string& url, const std::string& savePath,
                                       long connectTimeOut)
    : XThread("Http_Downloader_Thread"), m_id(id), m_url(url), m_savePath(savePath), m_downloader(this) {
    m_downloader.AddForbiddenContentType("text/html");
    m_downloader.AddForbiddenContentType("text/vnd.wap.wml");
    m_downloader.SetConnectTimeOut(connectTimeOut);
    // Started last, once the fields are set. The thread idles until BeginThread posts work, so a
    // waiting task already owns a thread.
    StartThread();
}

// The thread uses m_downloader and this object as its listener, so it must end before the members
// go.
HttpDownloaderTask::~HttpDownloaderTask() { StopThread(); }

void HttpDownloaderTask::BeginThread() {
    // Set before the post: in the reverse order it could overwrite a final status already written
    // by the worker, and the tick would never remove the task.
    SetDownloadStatus(DOWNLOAD_STARTED);
    GetIOService().post([this] { BeginDownload(); });
}

void HttpDownloaderTask::BeginDownload() {
    engine::AutoreleaseScope scope;
    if (!m_url.empty()) DownloadFile();
}

void HttpDownloaderTask::DownloadFile() {
    if (g_pTrace) g_pTrace->TraceLn("Begin to download [%s]", m_url);
    const int rc = m_downloader.DownLoad(m_url, m_savePath);
    if (rc == 0) {
        if (g_pTrace) g_pTrace->TraceLn("Download [%s] succeed", m_url);
        SetDownloadStatus(DOWNLOAD_SUCCEEDED);
        return;
    }
    // 42 is the progress callback's abort: a cancel is not a network change.
    if (rc == 42 && !GetCancelDownload()) {
        SetDownloadStatus(DOWNLOAD_NET_CHANGED);
        if (g_pTrace) g_pTrace->TraceLn("Download[%s] net change ", m_url);
    }
    SetDownloadStatus(DOWNLOAD_FAILED);
}

void HttpDownloaderTask::NotifyHttpStatus(HttpDownloader*, HttpDownCxt* cxt) {
    switch (cxt->status) {
        case 0:
            SetDownloadProgress(0);
            break;
        case 1:
            // A total of 0 would divide by zero below, so progress stays as it was.
            if (cxt->totalLen == 0) break;
            SetDownloadStatus(DOWNLOAD_DOWNLOADING);
            // Multiplied first, in 64 bits: 512 of 2048 bytes gives 51200 / 2048 = 25, where
            // dividing first would give 0.
            SetDownloadProgress(static_cast<long>(cxt->doneLen * 100 / cxt->totalLen));
            break;
        case 2:
            if (cxt->totalLen == 0) break;
            SetDownloadProgress(static_cast<long>(cxt->doneLen * 100 / cxt->totalLen));
            break;
        default:
            break;
    }
}

tagDownloadingInfo HttpDownloaderTask::GetDownloadingInfo() {
    AutoLock lock(&TaskMutex());
    return m_info;
}

void HttpDownloaderTask::CancelDownload() {
    AutoLock lock(&TaskMutex());
    // Only raises the flag: the transfer ends once the downloader polls it, and the slot stays
    // taken until a later tick.
    m_cancel = true;
}

bool HttpDownloaderTask::GetCancelDownload() {
    AutoLock lock(&TaskMutex());
    return m_cancel;
}

void HttpDownloaderTask::SetDownloadStatus(enDownloadStatus status) {
    AutoLock lock(&TaskMutex());
    m_info.status = status;
}

void HttpDownloaderTask::SetDownloadProgress(long percent) {
    AutoLock lock(&TaskMutex());
    m_info.progress = percent;
}

HttpMultiThreadDownloader* HttpMultiThreadDownloader::GetInstance() {
    if (!g_manager) g_manager = new HttpMultiThreadDownloader();
    return g_manager;
}

HttpMultiThreadDownloader::~HttpMultiThreadDownloader() {
    // The axis was given this object as its sink, so the timer must go before the object does.
    if (m_axis) m_axis->KillTimer(0, this);
    if (g_manager == this) g_manager = nullptr;
}

void HttpMultiThreadDownloader::Release() { delete this; }

bool HttpMultiThreadDownloader::Init(long maxRunning, long intervalMs) {
    m_maxRunning = maxRunning;
    m_intervalMs = intervalMs;
    INetClientHost* host = GetNetClientHost();
    ITimeAxis* axis = host ? host->GetTimeAxis() : nullptr;
    if (!axis) return false;
    m_axis = axis;
    return axis->SetTimer(0, this, static_cast<unsigned long>(intervalMs), "http multi downloaer timer", false);
}

void HttpMultiThreadDownloader::HttpBeginDownloadFile(const std::string& id, const std::string& url,
                                                      const std::string& savePath, long connectTimeOut) {
    // An id stays taken until its entry is removed, so a repeated request before then is dropped,
    // even with another URL.
    for (const auto& e : m_tasks)
        if (e.id == id) return;
    tagDownloadTaskInfo entry;
    entry.task = std::make_shared<HttpDownloaderTask>(id, url, savePath, connectTimeOut);
    entry.id = id;
    m_tasks.push_back(entry);
    if (m_running < m_maxRunning) {
        entry.task->BeginThread();
        ++m_running;
    }
}

void HttpMultiThreadDownloader::CancelDownloadFile(const char* id) {
    const std::string key = id ? id : "";
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        if (it->id != key) continue;
        // A waiting task never took a slot, so it is erased without touching m_running.
        if (it->task->GetDownloadingInfo().status == DOWNLOAD_WAITING)
            m_tasks.erase(it);
        else
            it->task->CancelDownload();
        if (g_pTrace) g_pTrace->TraceLn("CancelDownloadFile sucess; [id: %s ] ", key);
        return;
    }
    if (g_pTrace) g_pTrace->TraceErrorLn("CancelDownloadFile error; [id: %s ]  not in download deque!", key);
}

void HttpMultiThreadDownloader::OnTimer(unsigned long timerId) {
    if (timerId == 0) CheckDownloadStatus();
}

void HttpMultiThreadDownloader::CheckDownloadStatus() {
    // Backwards, so that erasing entry i leaves the indexes still to visit unchanged.
    for (size_t i = m_tasks.size(); i-- > 0;) {
        // The list is shorter here if the script call below cancelled waiting tasks in the
        // previous round.
        if (i >= m_tasks.size()) continue;
        const std::shared_ptr<HttpDownloaderTask> task = m_tasks[i].task;
        const std::string id = m_tasks[i].id;
        const tagDownloadingInfo info = task->GetDownloadingInfo();

        if (m_running < m_maxRunning) {
            // At most one task starts per round, the latest queued first: with a limit of 2, A and
            // B running and C and D waiting, the end of B lets D start in A's round.
            for (size_t j = m_tasks.size(); j-- > 0;) {
                if (m_tasks[j].task->GetDownloadingInfo().status == DOWNLOAD_WAITING) {
                    m_tasks[j].task->BeginThread();
                    ++m_running;
                    break;
                }
            }
        }

        switch (info.status) {
            case DOWNLOAD_CANCELLED:
            case DOWNLOAD_NET_CHANGED:
                task->StopThread();
                m_tasks.erase(m_tasks.begin() + static_cast<std::ptrdiff_t>(i));
                --m_running;
                break;
            case DOWNLOAD_SUCCEEDED:
            // Only a task that went through BeginThread gets here, so each removal gives back
            // exactly one slot.
            case DOWNLOAD_FAILED:
                m_tasks.erase(m_tasks.begin() + static_cast<std::ptrdiff_t>(i));
                --m_running;
                break;
            default:
                break;
        }

        // Reported after the removal, from the copies taken above, so the script still gets the
        // final status of an erased task.
        INetClientHost* host = GetNetClientHost();
        if (host && host->HasScript())
            host->RunScriptFunc_sii("HttpDownloadFileProgress", id, static_cast<int>(info.status),
                                    static_cast<int>(info.progress));
    }
}
