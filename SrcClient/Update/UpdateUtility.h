#pragma once
// The client's updater: the status block the start-up screen copies every frame, the
// question-and-answer handshake, the updater's files (start-up configuration, language
// texts, update configuration, version record, first-run copy), the speed test and the
// update flow with its patch application. The flow runs on the update thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CritMutex.h"
#include "HttpDownloader.h"
#include "UpdateStatus.h"

class UpdateUtility : public IHttpDownloaderListener {
public:
    static UpdateUtility* GetInstance();
    // Tests make their own; the client uses GetInstance.
    UpdateUtility();
    virtual ~UpdateUtility();
    UpdateUtility(const UpdateUtility&) = delete;
    UpdateUtility& operator=(const UpdateUtility&) = delete;
    void Release() {}

    // --- status block
    tagUpdateStatus GetUpdateStatusContext();
    enUpdateStatus GetUpdateStatus();
    void SetCurStatusAndMsg(enUpdateStatus status, unsigned long progress, const std::string& text);
    void SetLocalAppVersion(const std::string& v);
    void SetLocalResVersion(const std::string& v);
    void SetNewAppVersion(const std::string& v);
    void SetNewResVersion(const std::string& v);
    void SetIsLoadRes(bool on);
    void SetStartCopyData(bool on);
    void SetShowMsgBox(bool show, const std::string& text);
    void SetShowMsgBox(bool show, const std::string& text, bool downloadButtons);
    void SetMsgBoxResult(enMsgBoxResult result);
    enMsgBoxResult GetMsgBoxResult();
    // Clears the answer; after a cancel it stays No, so no question waits.
    void ResetMsgBoxInfo();
    // Any thread: ends the update's transfer in progress at its next progress call (within
    // about a second) and every later one, and answers every question No, until cleared.
    void CancelTransfers(bool on);
    bool TransfersCancelled() const { return m_cancel.load(); }
    bool GetCancelDownload() override { return m_cancel.load(); }
    // Polls the answer every 30 ms until there is one; no time-out.
    enMsgBoxResult WaitMsgBoxResult();

    const std::string& GetLanguage(const std::string& key, const std::string& def) const;
    static std::string GetStartupImgPath(char index);
    const std::string& GetTCName() const { return m_tcName; }
    const std::string& GetBaseUrl() const { return m_baseUrl; }
    const tagUpdateConfig& GetUpdateConfig() const { return m_updateConfig; }

    // --- files
    bool Create();
    bool LoadLocalInfo();
    bool LoadAppCfg() { return LoadGameCfg(); }
    bool LoadGameCfg();
    bool SaveGameCfg() { return true; }
    bool LoadLangRes();
    bool LoadUpdateCfg(bool local);
    bool LoadResVersion();
    bool SaveResVersion();
    // False when a folder could not be copied out of the app package whole.
    bool TransferDataDirectory(bool skipCopy, bool copyUpdateDir);
    void CheckAndroidPythonEnvironment();
    // <device root>/<package>/files.
    std::string GetAppFilesDir() const;

    // --- speed test
    bool HttpSpeedTest();

    // --- update flow
    bool DoUpdateThread();
    bool DownloadUpdateCfg();
    bool DownloadAndUpdateApp();
    void DoSelfUpdate();
    bool CheckSelfUpdate();
    bool DownloadPatchCfg();
    bool DownloadAndApplyPatch();
    bool ExtractPackage(const std::string& package, const std::string& destDir);
    int DownloadFile(const std::string& url, const std::string& localPath);
    void NotifyHttpStatus(HttpDownloader* downloader, HttpDownCxt* cxt) override;
    uint64_t GetDownFileLen(const std::string& url);
    bool CheckResStorage();
    std::string GetLocalNormalFilePath(const std::string& url) const;
    std::string GetLocalConfigFilePath(const std::string& path) const;
    std::string GetAppPath() { return std::string(); }
    void LaunchApp(const std::string&, long) {}

    // The packages of the chain from the local resource version, or false with the error
    // status set (a list that does not reach NewestResVer, loops or steps back).
    bool BuildPatchChain(std::vector<SPatchInfo>& chain);

private:
    void SetServer(const std::string& host);
    // `downloaded`: the package was just downloaded, so the downloader may know its digest.
    bool DigestListed(const SPatchInfo& patch, bool downloaded = false);
    bool FailFlow(const std::string& text);
    // An error line and the error status with the language text of key, progress 0; false.
    bool FailRead(const char* trace, const char* key);
    // Of a read's three steps (the script, its root, the object), the first that failed,
    // or -1.
    static int FirstFailed(const void* script, const void* root, const void* object) {
        return !script ? 0 : !root ? 1 : !object ? 2 : -1;
    }

    friend class UpdateUtilityTestAccess;  // tests set the start-up configuration's values

    std::map<std::string, std::string> m_tcNameMap;
    std::string m_tcName;
    std::map<std::string, std::string> m_languageTexts;
    tagUpdateStatus m_status;
    tagUpdateConfig m_updateConfig;
    HttpDownloader m_downloader;
    std::string m_baseUrl;

    CritMutex m_lock;  // guards m_status
    // Wakes WaitMsgBoxResult when an answer is set; its poll stays the upper bound.
    std::mutex m_answerMutex;
    std::condition_variable m_answerSet;
    std::atomic<bool> m_cancel{false};  // written under m_lock with the answer
    // DefCfgURL as the start-up configuration gives it: each run puts the base in front once.
    std::string m_defCfgPath;
    // The length the server announced for the new app; 0 when unknown.
    uint64_t m_appLength = 0;
};

// The zip extraction's progress: every 100th entry sets the progress status.
uint32_t ExtractFileCallBack(void* updater, int entryCount, int writtenCount, const char* name);
// The URL with "_" + postfix put before the extension of its last path component.
std::string AddPostFixToURLFileName(const std::string& url, const std::string& postfix);
