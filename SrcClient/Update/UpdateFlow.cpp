// The update flow: server choice, update configuration, app update, patch list and the
// patch chain, each package checked against its digest, unpacked and recorded.
#include <set>

#include "Crypt/CryptService.h"
#include "FileSystem/IIoServer.h"
#include "FileSystem/XFS.h"
#include "FileSystem/XZip.h"
#include "HttpSpeedTest.h"
#include "IBasicService.h"
#include "IClientGlobal.h"
#include "ITrace.h"
#include "StringUtil.h"
#include "TTick.h"
#include "UpdateDisk.h"
#include "UpdateSettings.h"
#include "UpdateUtility.h"
#include "Xutil.h"
#include "script/IResScript.h"
#include "script/IScriptUpdateManager.h"

namespace {

// In this flow 2 is handled as a mobile network, where the user is asked first, and 1 as one to
// download on freely after a break. During a broken download other values, including the 0 given
// without gp, mean waiting.
int NetKind() { return gp ? gp->GetNetStatus() : 0; }

// Does not return null: without the basic service or its crypt service, a local instance is built
// on first use and kept for the life of the program. The caller does not own the pointer and must
// not delete it.
ICryptService* Crypt() {
    IBasicService* basic = gp ? gp->GetBasicService() : nullptr;
    ICryptService* crypt = basic ? basic->GetCryptService() : nullptr;
    if (crypt) return crypt;
    static CryptSerivce own;
    return &own;
}

// The port is left out when it is the scheme's default or not set. For https, 443 gives an empty
// string and 8443 gives ":8443"; for http, 443 gives ":443".
std::string PortSuffix(const UpdateSettings& s) {
    const int def = s.scheme == "https" ? 443 : 80;
    return s.filesPort == def || s.filesPort <= 0 ? std::string() : ":" + std::to_string(s.filesPort);
}

}  // namespace

// Puts the postfix before the extension: "p/a.zip" with "X" becomes "p/a_X.zip". A dot counts only
// within the last path component, so "v1.2/a" becomes "v1.2/a_X" and the directory name is left
// alone.
std::string AddPostFixToURLFileName(const std::string& url, const std::string& postfix) {
    if (postfix.empty()) return url;
    const size_t slash = url.find_last_of("/\\");
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = url.rfind('.');
    if (dot == std::string::npos || dot < nameAt) return url + "_" + postfix;
    return url.substr(0, dot) + "_" + postfix + "." + url.substr(dot + 1);
}

// ExtractPackage passes this function to UnpackWhole with the updater as its first argument. An
// entry count below 1 returns early, which also keeps the division below from dividing by zero.
// The status is set only at every hundredth count: with 250 entries at 0, 100 and 200, shown as 0,
// 40 and 80 percent.
uint32_t ExtractFileCallBack(void* updater, int entryCount, int writtenCount, const char*) {
    UpdateUtility* u = static_cast<UpdateUtility*>(updater);
    if (!u || entryCount < 1) return 0;
    if (writtenCount % 100 == 0)
        u->SetCurStatusAndMsg(UpdateStatus_Progress, static_cast<unsigned long>(writtenCount) * 100 / entryCount,
                              u->GetLanguage("ExtractFile", ""));
    return 1;
}

namespace {

// A language text used as a format with one argument; the text as it is when its
// placeholders do not fit.
template <class A>
std::string Format1(const std::string& text, const A& arg) {
    if (text.empty()) return text;
    const std::string out = StringUtil::FormatString(text.c_str(), arg);
    return out.empty() ? text : out;
}

}  // namespace

// Keeps the progress reached so far, so the failure does not set it back to 0. It returns false so
// that a step can report and leave in one statement.
bool UpdateUtility::FailFlow(const std::string& text) {
    const unsigned long progress = GetUpdateStatusContext().progress;
    SetCurStatusAndMsg(UpdateStatus_Error, progress, text);
    return false;
}

void UpdateUtility::SetServer(const std::string& host) {
    m_baseUrl = GetUpdateSettings().scheme + "://" + host + "/";
    AutoLock lock(&m_lock);
    m_status.DefCfgURL = m_baseUrl + m_defCfgPath;
}

// Starts a test for each listed server, waits for them up to a limit and makes the fastest one the
// server for the rest of the flow. It fails when the list is empty or the chosen entry is not of
// the form host:port.
bool UpdateUtility::HttpSpeedTest() {
    std::string list;
    {
        AutoLock lock(&m_lock);
        // The spaces are taken out of the shared status itself, so later readers see the cleaned
        // list too. The work after this block uses the local copy and needs no lock.
        StringUtil::Replace(m_status.ServerList, " ", "");
        list = m_status.ServerList;
    }
    const std::vector<std::string> entries = StringUtil::split(list, ",");
    if (entries.empty()) return false;
    CHttpSpeedTest test;
    for (const std::string& e : entries) test.Start(e, 2000);
    const TTick t0 = XGetTickCount();
    while (!test.IsDone()) {
        // Bounds the wait, so a server that does not answer cannot hold up the flow; the choice is
        // then made from what has been measured so far.
        if (XGetTickCount() - t0 > 2000) break;
        XSleep(1);
    }
    for (const std::string& e : entries) test.GetTask(e)->StopThread();
    for (const std::string& e : entries) {
        CHttpEchoTask* t = test.GetTask(e);
        if (g_pTrace)
            g_pTrace->TraceLn("IP :【%s】 连接次数 : 【%d】 总时间:【%d】 失败次数：【%d】 平均时间:【%.2f ms】", e,
                              t->GetDoneCount(), t->GetTotalTime(), t->GetFailedCount(),
                              static_cast<float>(t->GetAVGTime()));
    }
    const std::string chosen = test.GetFasterUrl();
    if (g_pTrace) g_pTrace->TraceLn("选择IP 【%s】", chosen);
    const std::vector<std::string> parts = StringUtil::split(chosen, ":");
    // The entry's own port serves only the speed test. For "h:7000" with scheme http and a
    // filesPort of 8080 the server becomes "h:8080". An entry without a port does not split into
    // two parts and is refused.
    if (parts.size() != 2) return false;
    SetServer(parts[0] + PortSuffix(GetUpdateSettings()));
    return true;
}

// The steps build on each other: the server gives the address of the update configuration, which
// gives the app version and the address of the patch list, which gives the patches. The first
// false ends the run, but it need not be an error: the user may have answered no, or a new app
// package may be waiting for installation.
bool UpdateUtility::DoUpdateThread() {
    const tagUpdateStatus s = GetUpdateStatusContext();
    // Without the speed test the whole ServerList is used as the host, and any port in it is kept,
    // so it must then name exactly one server.
    if (s.IsCheckHttpSpeed == 0) {
        SetServer(s.ServerList);
    } else if (!HttpSpeedTest()) {
        return FailFlow(GetLanguage("DownUpdateCfgFail", ""));
    }
    SetCurStatusAndMsg(UpdateStatus_Working, 0, GetLanguage("StartUpdate", ""));
    if (g_pTrace) g_pTrace->TraceLn("1.Download update cfg");
    if (!DownloadUpdateCfg()) return false;
    if (g_pTrace) g_pTrace->TraceLn("2.Load update cfg");
    if (!LoadUpdateCfg(false)) return false;
    if (g_pTrace) g_pTrace->TraceLn("3.check app update");
    if (!DownloadAndUpdateApp()) return false;
    if (g_pTrace) g_pTrace->TraceLn("4.Download patch cfg");
    if (!DownloadPatchCfg()) return false;
    if (g_pTrace) g_pTrace->TraceLn("5.Download and apply patch");
    if (!DownloadAndApplyPatch()) return false;
    if (g_pTrace) g_pTrace->TraceLn("6.Delete download directory");
    if (g_pTrace) g_pTrace->TraceLn("Finish Update Now!!!");
    return true;
}

// Stores the file under the fixed name that LoadUpdateCfg reads, whatever the name in the address
// is. An empty address counts as a failed download.
bool UpdateUtility::DownloadUpdateCfg() {
    SetCurStatusAndMsg(UpdateStatus_Working, 0, GetLanguage("BeginDownUpdateCfg", ""));
    const std::string url = GetUpdateStatusContext().DefCfgURL;
    const std::string target = GetLocalConfigFilePath("Update/Update.scp");
    if (url.empty() || DownloadFile(url, target) != 0) return FailFlow(GetLanguage("DownUpdateCfgFail", ""));
    return true;
}

// True means that the app is recent enough and the flow may go on to the patches. False stops the
// flow for three reasons: the user declined, the download failed, or the package is complete and
// the status now asks for the installation, which DoSelfUpdate carries out.
bool UpdateUtility::DownloadAndUpdateApp() {
    const tagUpdateStatus s = GetUpdateStatusContext();
    if (g_pTrace) g_pTrace->TraceLn("localAppVer:%s, newAppVer:%s", s.localAppVersion, s.newAppVersion);
    if (!(CVersion(s.localAppVersion) < CVersion(s.newAppVersion))) return true;
    const std::string& url = m_updateConfig.NewestAppURL;
    // Kept in a member because DoSelfUpdate compares the file with it again. A value of 0 means
    // the length could not be learned, and no package is accepted then.
    m_appLength = GetDownFileLen(url);
    const std::string text = StringUtil::FormatString(
        "发现新版本(安装包大小:%s),是否立即更新?(建议在wifi环境下进行更新)", Format_Size(m_appLength));
    ResetMsgBoxInfo();
    SetShowMsgBox(true, text, true);
    // Only an explicit no stops here; any other result goes on to the download.
    if (WaitMsgBoxResult() == MsgBoxResult_No) return false;
    SetCurStatusAndMsg(UpdateStatus_Working, 0, GetLanguage("BeginDownNewVerApp", ""));
    const std::string path = GetLocalNormalFilePath(url);
    if (DownloadFile(url, path) != 0) return FailFlow(GetLanguage("DownloadNewAppFail", ""));
    // Only a whole package goes to the installer.
    const int64_t got = XFS::GetFileSize(path);
    // The sign is tested before the cast, because a size of -1 would turn into a huge unsigned
    // number.
    if (m_appLength == 0 || got < 0 || static_cast<uint64_t>(got) != m_appLength) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("app package %s has %lld bytes, the server announced %llu", path,
                                   static_cast<long long>(got), static_cast<unsigned long long>(m_appLength));
        XFS::DeleteFileX(path);
        return FailFlow(GetLanguage("DownloadNewAppFail", ""));
    }
    SetCurStatusAndMsg(UpdateStatus_InstallApp, 100, GetLanguage("BeginUpdateNewApp", ""));
    return false;
}

// Relies on m_appLength from DownloadAndUpdateApp, so that has to run first in the same process.
// The size is compared once more because the file may have changed between the download and this
// call; on a mismatch nothing is installed and the status shows an error.
void UpdateUtility::DoSelfUpdate() {
    SetCurStatusAndMsg(UpdateStatus_Working, 0, GetLanguage("UpdateAppNow", ""));
    const std::string local = GetLocalNormalFilePath(m_updateConfig.NewestAppURL);
    const std::string path = XFS::GetFullPath(local, false);
    const int64_t got = XFS::GetFileSize(local);
    if (m_appLength == 0 || got < 0 || static_cast<uint64_t>(got) != m_appLength) {
        if (g_pTrace) g_pTrace->TraceErrorLn("app package %s is not complete, not installed", path);
        SetCurStatusAndMsg(UpdateStatus_Error, 0, GetLanguage("DownloadNewAppFail", ""));
        return;
    }
    if (gp) gp->InstallApp(path);
}

bool UpdateUtility::CheckSelfUpdate() {
    const std::string path = GetLocalNormalFilePath(m_updateConfig.NewestAppURL);
    // Removes an app package left from an earlier update. The address is tested first, because
    // without a file name the path would point at the download directory itself. A failed deletion
    // is only traced, and the result is false either way.
    if (!m_updateConfig.NewestAppURL.empty() && XFS::ExistFileX(path) && !XFS::DeleteFileX(path) && g_pTrace)
        g_pTrace->TraceErrorLn("Delete file %s failed", path);
    return false;
}

// The list is stored under the last name of its address. BuildPatchChain derives the path from the
// same PatchInfoURL, so that value must not change between the two calls.
bool UpdateUtility::DownloadPatchCfg() {
    SetCurStatusAndMsg(UpdateStatus_Working, 0, GetLanguage("DownPatchCfg", ""));
    const std::string& url = m_updateConfig.PatchInfoURL;
    if (DownloadFile(url, GetLocalConfigFilePath(url)) != 0) return FailFlow(GetLanguage("DownPatchListFail", ""));
    return true;
}

// Starts at the local resource version and repeatedly takes, among the patches that begin at the
// current version, the one reaching furthest. From 1 with patches 1 to 2, 1 to 3 and 3 to 4, it
// picks 1 to 3 and then 3 to 4. True with an empty chain means the resources are up to date. On
// false the chain may be partly filled and must not be used.
bool UpdateUtility::BuildPatchChain(std::vector<SPatchInfo>& chain) {
    chain.clear();
    if (g_pTrace) g_pTrace->TraceLn("Load patch Cfg file.");
    SetCurStatusAndMsg(UpdateStatus_Working, 0, GetLanguage("LoadPatchConfig", ""));
    const std::string listPath = GetLocalConfigFilePath(m_updateConfig.PatchInfoURL);
    IScriptUpdateManager* mgr = GetScriptManager();
    // Read from disk each time: a retry downloads the list again.
    IResScriptPtr script = mgr ? mgr->LoadResScript(listPath.c_str(), false, false, true, false) : IResScriptPtr();
    IResObject* root = script ? script->GetResObjectRoot() : nullptr;
    IResObject* cfg = root ? root->GetSubObjectByName("PatchConfig", false) : nullptr;
    static const char* const kFails[3][2] = {{"Can not load patch config file.", "LoadPatchCfgFail"},
                                             {"Error when read patch config file 1.", "ReadPatchCfgFail1"},
                                             {"Error when read patch config file 2.", "ReadPatchCfgFail2"}};
    const int failed = FirstFailed(script.get(), root, cfg);
    if (failed >= 0) return FailRead(kFails[failed][0], kFails[failed][1]);
    if (g_pTrace) g_pTrace->TraceLn("parse patch cfg.");
    CVersion current(GetUpdateStatusContext().localResVersion);
    std::set<uint64_t> visited{current.GetValue()};
    // The patch files on the server carry this postfix, so a listed "p/a.zip" is fetched as
    // "p/a_ANDROID_" plus m_tcName plus ".zip".
    const std::string postfix = "ANDROID_" + m_tcName;
    for (;;) {
        bool found = false;
        SPatchInfo pick;
        CVersion best;
        const int count = cfg->GetSubObjectCount();
        for (int i = 0; i < count; ++i) {
            IResObject* p = cfg->GetSubObjectByIndex(i, false);
            if (!p || !StringUtil::EqualIC(p->GetObjectName() ? p->GetObjectName() : "", "Patch")) continue;
            const CVersion from(p->GetPropertyString("VerFrom", ""));
            if (from != current) continue;
            const CVersion to(p->GetPropertyString("VerTo", ""));
            // Equal targets pass as well, so of two entries with the same VerFrom and VerTo the
            // later one in the list wins.
            if (!(to >= best)) continue;
            best = to;
            found = true;
            pick.range.from = from;
            pick.range.to = to;
            pick.url = m_baseUrl + AddPostFixToURLFileName(p->GetPropertyString("URL", ""), postfix);
            pick.localPath = GetLocalNormalFilePath(pick.url);
            pick.fileMD5 = p->GetPropertyString("FileMD5", "");
        }
        if (!found) break;
        // Each step must lead up, to a version not seen before.
        if (!(current < pick.range.to) || !visited.insert(pick.range.to.GetValue()).second) {
            if (g_pTrace)
                g_pTrace->TraceErrorLn("Patch list leads from %s back to %s.", current.GetString(),
                                       pick.range.to.GetString());
            SetCurStatusAndMsg(UpdateStatus_Error, 0, GetLanguage("VerNumError", ""));
            return false;
        }
        chain.push_back(pick);
        current = pick.range.to;
    }
    script.reset();
    // The chain must end exactly at the announced version. If it stops at 1.4 while 1.5 is
    // announced, nothing is downloaded. The check also covers an empty chain, so a local version
    // that differs from the announced one and has no patch is an error.
    if (current != CVersion(m_updateConfig.NewestResVer)) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("Max version number in patch config does not match the one in update config.");
        SetCurStatusAndMsg(UpdateStatus_Error, 0, GetLanguage("VerNumError", ""));
        return false;
    }
    return true;
}

// Pass downloaded as true only right after this very file was fetched, because LastFileMD5 speaks
// of the downloader's last file; it saves reading the file again. Otherwise, or when no such
// digest is known, the file is hashed from disk. The list may name several digests: "aa, BB"
// accepts both "AA" and "bb".
bool UpdateUtility::DigestListed(const SPatchInfo& patch, bool downloaded) {
    TMD5 known;
    const std::string digest = downloaded && m_downloader.LastFileMD5(known)
                                   ? known.toString()
                                   : Crypt()->CalculateMD5FromFile(XFS::GetFullPath(patch.localPath).c_str()).toString();
    std::string list = patch.fileMD5;
    StringUtil::Replace(list, " ", "");
    // Hex digits in either case name the same digest.
    for (const std::string& piece : StringUtil::split(list, ","))
        if (StringUtil::EqualIC(piece, digest)) return true;
    return false;
}

// Takes the patches in chain order: reuse or fetch the package, check its digest, unpack it,
// delete it and save the new version. As the version is saved after each patch, a run that is cut
// off continues from the last finished patch and does not start over.
bool UpdateUtility::DownloadAndApplyPatch() {
    std::vector<SPatchInfo> chain;
    if (!BuildPatchChain(chain)) return false;
    if (chain.empty()) {
        if (g_pTrace) g_pTrace->TraceLn("there is no availible patch.");
        return true;
    }
    const int kind = NetKind();
    // For these two kinds the user sees the total size and can decline; for other kinds the
    // download starts without a question. A file of unknown length adds 0, so the sum can be lower
    // than the real size.
    if (kind == 1 || kind == 2) {
        uint64_t total = 0;
        for (const SPatchInfo& p : chain) total += GetDownFileLen(p.url);
        const char* format = kind == 2 ? "您当前使用的不是WIFI网络，更新包为%s,您确定要现在更新吗?"
                                       : "更新包为%s,您确定要现在更新吗?";
        ResetMsgBoxInfo();
        SetShowMsgBox(true, StringUtil::FormatString(format, Format_Size(total)), true);
        if (WaitMsgBoxResult() == MsgBoxResult_No) return false;
    }
    if (g_pTrace) g_pTrace->TraceLn("Download and extract patches.");
    for (const SPatchInfo& patch : chain) {
        const std::string& path = patch.localPath;
        // A package from an earlier run is used again only if its digest still matches. This call
        // hashes the file on disk, as nothing has been downloaded for it yet.
        if (XFS::ExistFileX(path) && !DigestListed(patch)) {
            if (g_pTrace) g_pTrace->TraceLn("patch %s does not match its digest, download it again", path);
            XFS::DeleteFileX(path);
        }
        if (XFS::ExistFileX(path)) {
            if (g_pTrace) g_pTrace->TraceLn("patch %s already exist.", path);
        } else {
            SetCurStatusAndMsg(UpdateStatus_Progress, 0, GetLanguage("DownAndApplyPatchs", ""));
            int result = DownloadFile(patch.url, path);
            // Only result 42 is tried again, and the network kind decides how: 2 asks the user
            // first, 1 downloads at once, anything else waits and looks again. After a cancel the
            // loop ends with 42 still set, which the check below reports as a failure.
            while (result == 42 && !TransfersCancelled()) {
                const int now = NetKind();
                if (now == 2) {
                    ResetMsgBoxInfo();
                    SetShowMsgBox(true, "您当前已经切换到3G/2G网络，是否继续下载?");
                    if (WaitMsgBoxResult() == MsgBoxResult_No) return false;
                    result = DownloadFile(patch.url, path);
                } else if (now == 1) {
                    result = DownloadFile(patch.url, path);
                } else {
                    XSleep(GetUpdateSettings().netPollMs);
                }
            }
            const std::string failText = Format1(GetLanguage("DownPatchFail", ""), patch.url);
            if (result != 0) {
                if (g_pTrace) g_pTrace->TraceErrorLn("%s", failText);
                return FailFlow(failText);
            }
            // A fresh package with a wrong digest is deleted, so the next run cannot pick it up,
            // and the flow ends without a second try. A file that is missing altogether passes
            // here and is caught by the next check.
            if (XFS::ExistFileX(path) && !DigestListed(patch, true)) {
                if (g_pTrace) g_pTrace->TraceErrorLn("Patch file %s does not match its digest, deleted.", path);
                XFS::DeleteFileX(path);
                return FailFlow(failText);
            }
        }
        if (!XFS::ExistFileX(path)) {
            const std::string text = StringUtil::FormatString("Patch file %s lost.", path);
            if (g_pTrace) g_pTrace->TraceErrorLn("%s", text);
            return FailFlow(text);
        }
        if (g_pTrace) g_pTrace->TraceLn("Extract patch %s", path);
        SetCurStatusAndMsg(UpdateStatus_Progress, 0, GetLanguage("ExtractPackage", ""));
        if (!ExtractPackage(path, "")) return false;
        if (g_pTrace) g_pTrace->TraceLn("delete patch %s", path);
        SetCurStatusAndMsg(UpdateStatus_Progress, 0, Format1(GetLanguage("DeletePackage", ""), path));
        // A failed deletion does not stop the flow. Once the version has moved on, the chain no
        // longer contains this patch.
        if (!XFS::DeleteFileX(path) && g_pTrace) g_pTrace->TraceErrorLn("Delete file %s failed", path);
        const std::string to = patch.range.to.GetString();
        if (g_pTrace) g_pTrace->TraceLn("Save new local res version %s", to);
        SetCurStatusAndMsg(UpdateStatus_Progress, 0, Format1(GetLanguage("PreFinishApplyPatch", ""), path));
        // The status has to be set first, since SaveResVersion writes what it finds there. Both
        // come after the unpacking, so the record does not claim a version whose files are not in
        // place; a stop in between means that the patch is applied again.
        SetLocalResVersion(to);
        if (!SaveResVersion()) return false;
        if (g_pTrace) g_pTrace->TraceLn("finish apply patch %s", path);
    }
    if (g_pTrace) g_pTrace->TraceLn("Finish to extract patches.");
    SetCurStatusAndMsg(UpdateStatus_Working, 100, GetLanguage("FinishApplyPatch", ""));
    return true;
}

// Accepts the extension in either case, so "a.ZIP" passes. An empty destDir stands for the root of
// the internal path, which is what the patches use.
bool UpdateUtility::ExtractPackage(const std::string& package, const std::string& destDir) {
    if (!StringUtil::EqualIC(StringUtil::ExtractFileExtName(package), "zip")) {
        const std::string text = StringUtil::FormatString("Package's ext name must be %s", "zip");
        if (g_pTrace) g_pTrace->TraceLn("%s", text);
        return FailFlow(text);
    }
    const std::string dest = destDir.empty() ? XFS::ToInternalPath("") : destDir;
    // Bounded before the first byte is written, unpacked into a stage, moved in when whole.
    if (update_disk::UnpackWhole(package, dest, ExtractFileCallBack, this)) return true;
    const std::string text = Format1(GetLanguage("ExtractPackageFail", ""), package);
    if (g_pTrace) g_pTrace->TraceErrorLn("%s", text);
    return FailFlow(text);
}

// Hands the downloader's result on unchanged: 0 is success, and 42 is left out of the trace
// because DownloadAndApplyPatch may try again after it.
int UpdateUtility::DownloadFile(const std::string& url, const std::string& localPath) {
    if (g_pTrace) g_pTrace->TraceLn("Begin to download [%s]", url);
    const int result = m_downloader.DownLoad(url, localPath);
    if (result == 0) {
        if (g_pTrace) g_pTrace->TraceLn("Download [%s] succeed", url);
    } else if (result != 42) {
        if (g_pTrace) g_pTrace->TraceLn("Download [%s] failed", url);
    }
    return result;
}

void UpdateUtility::NotifyHttpStatus(HttpDownloader*, HttpDownCxt* cxt) {
    // Without a known total there is no percentage, and a total of 0 would divide by zero, so such
    // notices are dropped.
    if (!cxt || cxt->totalLen <= 0) return;
    const uint64_t total = static_cast<uint64_t>(cxt->totalLen);
    const uint64_t done = cxt->doneLen > 0 ? static_cast<uint64_t>(cxt->doneLen) : 0;
    // Multiplied before the division so that the fraction is not lost: 512 of 2048 bytes gives 25,
    // while dividing first would give 0.
    const unsigned long percent = static_cast<unsigned long>(done * 100 / total);
    std::string text;
    if (cxt->status == 0) {
        text = GetLanguage("BeginDownload", "") + cxt->fileName;
    } else if (cxt->status == 1) {
        const std::string format = GetLanguage("Downing", "");
        if (!format.empty()) {
            text = StringUtil::FormatString(format.c_str(), Format_Size(total),
                                            Format_Speed(cxt->speed > 0 ? static_cast<uint64_t>(cxt->speed) : 0));
            if (text.empty()) text = format;
        }
    } else {
        text = GetLanguage("EndDownload", "") + cxt->fileName;
    }
    SetCurStatusAndMsg(UpdateStatus_Progress, percent, text);
}

// Folds a negative result into 0, so callers see one value for an unknown length.
// DownloadAndUpdateApp refuses a package of that length, while the patch total merely grows by
// nothing.
uint64_t UpdateUtility::GetDownFileLen(const std::string& url) {
    const int64_t n = m_downloader.GetDownFileLen(url);
    return n > 0 ? static_cast<uint64_t>(n) : 0;
}

// A missing gp or IO server is treated like storage of size 0. Only the total size is asked for,
// not the free space.
bool UpdateUtility::CheckResStorage() {
    IIoServer* io = gp ? gp->GetIoServer() : nullptr;
    if (io && io->GetResStorageTotalSize() > 0) return true;
    SetCurStatusAndMsg(UpdateStatus_Error, 0, GetLanguage("ResStorageUnAvailM", ""));
    return false;
}

// Only the last part of the address is kept, so "h/a/p.zip" and "h/b/p.zip" share one local file.
// Names on the server must therefore differ between patches; the digest check in
// DownloadAndApplyPatch rejects a file left by another one.
std::string UpdateUtility::GetLocalNormalFilePath(const std::string& url) const {
    return XFS::ToInternalPath("Update/Download") + "/" + StringUtil::ExtractPathLastName(url);
}

// Configuration files go straight into Update, apart from the packages in Update/Download. Both an
// address and a relative path work: "Update/Update.scp" is reduced to its name and ends up in the
// same place.
std::string UpdateUtility::GetLocalConfigFilePath(const std::string& path) const {
    return XFS::ToInternalPath("Update") + "/" + StringUtil::ExtractPathLastName(path);
}
