/*
 * Implements the updater's shared status block and its question handshake. Setters change the
 * block under m_lock, and a reader takes one field or a copy of the whole. A question's answer is
 * stored in that block, while a second mutex and a condition variable serve only to wake the
 * waiting thread. A cancel counts as the answer No, so the same path ends both. The rest picks the
 * texture format name, looks up texts and start-up pictures, and reports failed reads.
 */
#include "UpdateUtility.h"

#include <chrono>
#include <cstdio>

#include "IRenderSystem.h"
#include "ITrace.h"
#include "StringUtil.h"
#include "Xutil.h"

UpdateUtility* UpdateUtility::GetInstance() {
    static UpdateUtility instance;
    return &instance;
}

UpdateUtility::UpdateUtility() : m_downloader(this) {
    m_tcNameMap["pvrtc"] = "PVR";
    m_tcNameMap["atitc"] = "ATI";
    m_tcNameMap["etc1tc"] = "ETC1";
    m_tcNameMap["dxtc"] = "DX";
    // Web pages, such as an error page sent in place of a file, usually carry one of these two
    // types.
    m_downloader.AddForbiddenContentType("text/html");
    m_downloader.AddForbiddenContentType("text/vnd.wap.wml");
    m_downloader.SetDigestWhileWriting(true);  // a package's digest without reading it again
    IRenderSystem* render = GetRenderSystem();
    const std::string type = render ? render->GetDeviceTextureCompressionType() : std::string();
    auto it = m_tcNameMap.find(type);
    // An unknown type, or no render system, ends up as "ETC1"; the key was entered above, so
    // operator[] adds nothing here.
    m_tcName = it != m_tcNameMap.end() ? it->second : m_tcNameMap["etc1tc"];
}

UpdateUtility::~UpdateUtility() { Release(); }

tagUpdateStatus UpdateUtility::GetUpdateStatusContext() {
    AutoLock lock(&m_lock);
    return m_status;
}

enUpdateStatus UpdateUtility::GetUpdateStatus() {
    AutoLock lock(&m_lock);
    return m_status.curStatus;
}

// All three change under one lock, so a copy never pairs a new status with an old progress or
// text.
void UpdateUtility::SetCurStatusAndMsg(enUpdateStatus status, unsigned long progress, const std::string& text) {
    AutoLock lock(&m_lock);
    m_status.curStatus = status;
    m_status.progress = progress;
    m_status.statusText = text;
}

void UpdateUtility::SetLocalAppVersion(const std::string& v) {
    AutoLock lock(&m_lock);
    m_status.localAppVersion = v;
}

void UpdateUtility::SetLocalResVersion(const std::string& v) {
    AutoLock lock(&m_lock);
    m_status.localResVersion = v;
}

void UpdateUtility::SetNewAppVersion(const std::string& v) {
    AutoLock lock(&m_lock);
    m_status.newAppVersion = v;
}

void UpdateUtility::SetNewResVersion(const std::string& v) {
    AutoLock lock(&m_lock);
    m_status.newResVersion = v;
}

void UpdateUtility::SetIsLoadRes(bool on) {
    AutoLock lock(&m_lock);
    m_status.isLoadRes = on;
}

void UpdateUtility::SetStartCopyData(bool on) {
    AutoLock lock(&m_lock);
    m_status.startCopyData = on;
}

void UpdateUtility::SetShowMsgBox(bool show, const std::string& text) {
    AutoLock lock(&m_lock);
    m_status.showMsgBox = show;
    m_status.msgBoxText = text;
}

void UpdateUtility::SetShowMsgBox(bool show, const std::string& text, bool downloadButtons) {
    AutoLock lock(&m_lock);
    m_status.showMsgBox = show;
    m_status.msgBoxText = text;
    m_status.msgBoxDownloadButtons = downloadButtons;
}

// The two locks are taken one after the other, never nested: WaitMsgBoxResult holds m_answerMutex
// while it takes m_lock, and nesting them here the other way round could deadlock.
void UpdateUtility::SetMsgBoxResult(enMsgBoxResult result) {
    {
        AutoLock lock(&m_lock);
        m_status.msgBoxResult = result;
    }
    std::lock_guard<std::mutex> wake(m_answerMutex);  // a waiter between its check and its wait sees it
    m_answerSet.notify_all();
}

enMsgBoxResult UpdateUtility::GetMsgBoxResult() {
    AutoLock lock(&m_lock);
    return m_status.msgBoxResult;
}

// Call it before a new question is shown, or WaitMsgBoxResult returns the previous answer at once.
void UpdateUtility::ResetMsgBoxInfo() {
    AutoLock lock(&m_lock);
    m_status.msgBoxResult = m_cancel.load() ? MsgBoxResult_No : MsgBoxResult_None;
}

void UpdateUtility::CancelTransfers(bool on) {
    {
        AutoLock lock(&m_lock);
        // The flag and the answer change under the same lock that ResetMsgBoxInfo holds; otherwise
        // a reset could read the old flag and then wipe out the No.
        m_cancel = on;
        if (on) m_status.msgBoxResult = MsgBoxResult_No;
    }
    if (!on) return;
    std::lock_guard<std::mutex> wake(m_answerMutex);  // a waiting question answers No at once
    m_answerSet.notify_all();
}

enMsgBoxResult UpdateUtility::WaitMsgBoxResult() {
    std::unique_lock<std::mutex> wake(m_answerMutex);
    for (;;) {
        const enMsgBoxResult r = GetMsgBoxResult();
        if (r != MsgBoxResult_None) return r;
        // The wait releases m_answerMutex while it sleeps, which lets the answering thread in; a
        // spurious wake-up only leads to another check.
        m_answerSet.wait_for(wake, std::chrono::milliseconds(30));  // woken by the answer, else polled
    }
}

// The result refers to the stored text or to def itself, so a caller passing a temporary as def
// must use or copy it within the same expression, as FailRead does.
const std::string& UpdateUtility::GetLanguage(const std::string& key, const std::string& def) const {
    auto it = m_languageTexts.find(key);
    return it == m_languageTexts.end() ? def : it->second;
}

std::string UpdateUtility::GetStartupImgPath(char index) {
    static const char* const kPaths[] = {
        "StartupRes/bg.png",         "StartupRes/Cloud.png",         "StartupRes/Heros.png",
        "StartupRes/Logo.png",       "StartupRes/TextBg.png",        "StartupRes/ProgressFg.png",
        "StartupRes/ProgressBg.png", "StartupRes/FrameBg.png",       "StartupRes/Button.png",
        "StartupRes/company_logo.png", "StartupRes/loadingEffect.png", "StartupRes/firstStartEffect.png",
    };
    // The position in the table is the index: 3 gives "StartupRes/Logo.png", 11 is the last, and
    // 12 or a negative value gives an empty path. The sign is tested before the cast, which would
    // turn -1 into a huge number.
    if (index < 0 || static_cast<size_t>(index) >= sizeof(kPaths) / sizeof(kPaths[0])) return std::string();
    return kPaths[static_cast<size_t>(index)];
}

bool UpdateUtility::FailRead(const char* trace, const char* key) {
    if (g_pTrace) g_pTrace->TraceErrorLn("%s", trace);
    SetCurStatusAndMsg(UpdateStatus_Error, 0, GetLanguage(key, ""));
    return false;
}
