#pragma once
// The download manager: each download runs on its own task thread, at most a limit of
// them at once; every timer tick reports each task to the scripts
// ("HttpDownloadFileProgress") and removes the finished ones. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "HttpDownloader.h"
#include "ITimeAxis.h"
#include "XThread.h"

struct tagDownloadingInfo {
    enDownloadStatus status = DOWNLOAD_WAITING;
    long progress = 0;  // percent
};

class HttpDownloaderTask : public XThread, public IHttpDownloaderListener {
public:
    HttpDownloaderTask(const std::string& id, const std::string& url, const std::string& savePath,
                       long connectTimeOut);
    // Stops the thread, waiting for a download in progress.
    virtual ~HttpDownloaderTask();

    void NotifyHttpStatus(HttpDownloader* downloader, HttpDownCxt* cxt) override;
    bool GetCancelDownload() override;
    void SetDownloadStatus(enDownloadStatus status) override;

    // Main thread: status 2 and the download posted to the task's thread.
    void BeginThread();
    tagDownloadingInfo GetDownloadingInfo();
    void CancelDownload();
    void SetDownloadProgress(long percent);
    const std::string& GetId() const { return m_id; }

private:
    void BeginDownload();
    void DownloadFile();

    std::string m_id;
    std::string m_url;
    std::string m_savePath;
    tagDownloadingInfo m_info;
    HttpDownloader m_downloader;
    bool m_cancel = false;
};

struct tagDownloadTaskInfo {
    std::shared_ptr<HttpDownloaderTask> task;
    std::string id;
};

class HttpMultiThreadDownloader : public ITimerSink {
public:
    static HttpMultiThreadDownloader* GetInstance();

    void OnTimer(unsigned long timerId) override;
    virtual ~HttpMultiThreadDownloader();

    // Starts timer 0 on the client's timer axis; false without one.
    bool Init(long maxRunning, long intervalMs);
    void HttpBeginDownloadFile(const std::string& id, const std::string& url, const std::string& savePath,
                               long connectTimeOut);
    void CancelDownloadFile(const char* id);
    void Release();

    // Tests: the listed tasks, in the order of queueing.
    const std::vector<tagDownloadTaskInfo>& GetTasks() const { return m_tasks; }
    int GetRunningCount() const { return m_running; }

private:
    HttpMultiThreadDownloader() = default;
    void CheckDownloadStatus();

    long m_maxRunning = 4;
    long m_intervalMs = 1000;
    [[maybe_unused]] long m_reserved = 0;
    int m_running = 0;
    std::vector<tagDownloadTaskInfo> m_tasks;
    ITimeAxis* m_axis = nullptr;
};
