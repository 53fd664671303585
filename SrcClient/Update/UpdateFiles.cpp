// The updater's files: start-up configuration, language texts, update configuration, the
// version record, the first-run copy out of the app package and the Python home.
#include <boost/filesystem.hpp>

#include "Engine/FileUtils.h"
#include "FileSystem/IoServer.h"
#include "FileSystem/XFS.h"
#include "FileSystem/XZip.h"
#include "IClientGlobal.h"
#include "ITrace.h"
#include "StringUtil.h"
#include "UpdateDisk.h"
#include "UpdateSettings.h"
#include "UpdateUtility.h"
#include "script/IResScript.h"
#include "script/IScriptUpdateManager.h"

namespace fs = boost::filesystem;
using update_disk::MoveStageInto;

namespace {

// The record of the installed resource version. LoadResVersion reads it and SaveResVersion
// rewrites it; when it is absent, LoadResVersion takes the run for a first start and copies out of
// the package.
const char kVersionFile[] = "Update/Version.scp";
// Sits under the writable directory. TransferDataDirectory removes it before and after each use,
// so nothing in it is carried from one run to the next.
const char kCopyStage[] = ".firstrun_copy";
// Exists from before the unpacking until the stage has moved into place. Finding it at start-up
// therefore means that the last copy was cut off or failed.
const char kCopyMarker[] = ".firstrun_copying";
// Kept under the same files directory as the Python home, because the final step is a rename and a
// rename cannot cross file systems.
const char kPythonStage[] = ".python_copy";

// A missing script manager gives a null pointer, so callers cover that case with the same check
// they make on the loaded script.
IResScriptPtr Load(const char* path, bool create, bool reload, bool packaged) {
    IScriptUpdateManager* mgr = GetScriptManager();
    return mgr ? mgr->LoadResScript(path, false, create, reload, packaged) : IResScriptPtr();
}

// A null from GetPropertyString falls back to the default, since building a std::string from null
// is undefined. Both the object and the default must be non-null.
std::string Prop(IResObject* o, const char* key, const char* def) {
    const char* v = o->GetPropertyString(key, def);
    return v ? v : def;
}

std::string WritableDir() { return engine::FileUtils::getInstance()->getWritablePath(); }

// Empty when gp is not set. Both users test for that before they call Unzip and count it as a
// failed unpack.
std::string PackageFile() { return gp ? gp->GetAppPackageFile() : std::string(); }

}  // namespace

// True comes back only when update checking is on and the local information loaded. With checking
// off the Python environment is still prepared, but the result is false, so false alone does not
// mean an error. LoadGameCfg fills IsCheckUpdate from Config.scp and has to run first for the
// configured value to count.
bool UpdateUtility::Create() {
    if (GetUpdateStatusContext().IsCheckUpdate) return LoadLocalInfo();
    CheckAndroidPythonEnvironment();
    return false;
}

// The language texts come first because the later steps take their messages from them through
// GetLanguage. The version record follows, and the update configuration is read only if that went
// well. Passing true to LoadUpdateCfg lets a missing Update.scp through, as nothing may have been
// downloaded yet.
bool UpdateUtility::LoadLocalInfo() {
    if (g_pTrace) g_pTrace->TraceLn("Load language res");
    if (!LoadLangRes()) return false;
    if (g_pTrace) g_pTrace->TraceLn("Load language res ok");
    if (g_pTrace) g_pTrace->TraceLn("Load local res version");
    return LoadResVersion() && LoadUpdateCfg(true);
}

// Reads Config.scp and publishes its values in m_status. The script is loaded and checked before
// the lock is taken, and all values are then set in one locked block, so code that takes the same
// lock sees either none or all of them.
bool UpdateUtility::LoadGameCfg() {
    SetCurStatusAndMsg(UpdateStatus_Working, 0, GetLanguage("LoadGameCfg", ""));
    IResScriptPtr script = Load("StartupRes/Config.scp", false, false, true);
    IResObject* root = script ? script->GetResObjectRoot() : nullptr;
    IResObject* cfg = root ? root->GetSubObjectByName("GameConfig", false) : nullptr;
    static const char* const kFails[3][2] = {{"Can not load game config file.", "LoadGameCfgFail"},
                                             {"Error when read game config file 1.", "ReadGameCfgFail1"},
                                             {"Error when read game config file 2.", "ReadGameCfgFail2"}};
    // The result picks the row of kFails: 0 for the script, 1 for its root, 2 for the section,
    // negative when all three exist. The arguments must keep this order, since a missing script
    // also leaves root and cfg null and the first gap is the one to report.
    const int failed = FirstFailed(script.get(), root, cfg);
    if (failed >= 0) return FailRead(kFails[failed][0], kFails[failed][1]);
    const std::string appVersion = gp ? gp->GetAppVersion() : std::string();
    if (g_pTrace) g_pTrace->TraceLn("%s", appVersion);
    // Defaults are given as text and converted like configured values: without
    // LoadingEffectFrameTime in the file, "100" goes through ToInt and gives 100.
    auto i = [&](const char* k, const char* d) { return StringUtil::ToInt(Prop(cfg, k, d)); };
    auto f = [&](const char* k) { return StringUtil::ToFloat(Prop(cfg, k, "")); };
    {
        AutoLock lock(&m_lock);
        tagUpdateStatus& s = m_status;
        s.localAppVersion = appVersion;
        s.DefCfgURL = Prop(cfg, "DefCfgURL", "");
        // The path is kept as configured, because SetServer overwrites DefCfgURL with base URL
        // plus path. Building from DefCfgURL itself would put a second server in front when
        // SetServer runs again.
        m_defCfgPath = s.DefCfgURL;
        s.BgScrollSpeed = f("BgScrollSpeed");
        s.CloudScrollSpeed = f("CloudScrollSpeed");
        s.CompanyLogoAppearSpeed = f("CompanyLogoAppearSpeed");
        s.CompanyLogoDisAppearSpeed = f("CompanyLogoDisAppearSpeed");
        s.CompanyLogoLastTime = i("CompanyLogoLastTime", "");
        s.ShowUpdateContext = i("ShowUpdateContext", "") != 0;
        s.LogoPosAlign = i("LogoPosAlign", "0");
        s.LogoPosOffsetX = i("LogoPosOffsetX", "0");
        s.LogoPosOffsetY = i("LogoPosOffsetY", "0");
        s.LoadingEffectOffsetX = i("LoadingEffectOffsetX", "0");
        s.LoadingEffectOffsetY = i("LoadingEffectOffsetY", "0");
        s.LoadingEffectFrameX = i("LoadingEffectFrameX", "1");
        s.LoadingEffectFrameY = i("LoadingEffectFrameY", "1");
        s.LoadingEffectFrameTime = i("LoadingEffectFrameTime", "100");
        s.FirstStartGameEffectOffsetX = i("FirstStartGameEffectOffsetX", "0");
        s.FirstStartGameEffectOffsetY = i("FirstStartGameEffectOffsetY", "0");
        s.FirstStartGameEffectFrameX = i("FirstStartGameEffectFrameX", "1");
        s.FirstStartGameEffectFrameY = i("FirstStartGameEffectFrameY", "1");
        s.FirstStartGameEffectFrameTime = i("FirstStartGameEffectFrameTime", "100");
        s.ServerList = Prop(cfg, "ServerList", "");
        s.ProgressOffsetY = i("ProgressOffsetY", "0");
        s.TipsPicGroup = Prop(cfg, "TipsPicGroup", "");
        s.TipsPicOffsetX = i("TipsPicOffsetX", "0");
        s.TipsPicOffsetY = i("TipsPicOffsetY", "0");
        s.TipsChangeInterval = i("TipsChangeInterval", "0");
        s.TipsMoveSpeed = f("TipsMoveSpeed");
        s.TipsAlphaSpeed = f("TipsAlphaSpeed");
        s.IsCopyData = i("IsCopyData", "0");
        s.IsCheckHttpSpeed = i("IsCheckHttpSpeed", "0");
        s.IsCheckUpdate = i("IsCheckUpdate", "1");
        // With update checking off the simulate directory is off too.
        // CheckAndroidPythonEnvironment tests this flag, and once it is false it unpacks the
        // scripts out of the package.
        if (s.IsCheckUpdate == 0) g_useSimulateDirectory = false;
    }
    return true;
}

// The messages here are literals because GetLanguage has nothing to look up until this method has
// filled m_languageTexts. Each lookup yields null when the one before it did, and the chain of
// tests then reports the first one missing.
bool UpdateUtility::LoadLangRes() {
    SetCurStatusAndMsg(UpdateStatus_Working, 0, "Load language config...");
    IResScriptPtr script = Load("StartupRes/LangRes.scp", false, false, true);
    IResObject* root = script ? script->GetResObjectRoot() : nullptr;
    IResObject* lang = root ? root->GetSubObjectByName("Language", false) : nullptr;
    IResObject* zh = lang ? lang->GetSubObjectByName("zh_cn", false) : nullptr;
    std::string trace, text;
    if (!script) {
        trace = "Load language config file failed.", text = "Load language config failed.";
    } else if (!root) {
        trace = "Error when read language config file 1.", text = "Read language config failed(1).";
    } else if (!lang) {
        trace = "Error when read language config file 2.", text = "Read language config failed(2).";
    } else if (!zh) {
        // The argument is fixed, so the message reads "Read language config of 0 failed."
        trace = text = StringUtil::FormatString("Read language config of %ld failed.", 0L);
    }
    if (!trace.empty()) {
        if (g_pTrace) g_pTrace->TraceErrorLn("%s", trace);
        SetCurStatusAndMsg(UpdateStatus_Error, 0, text);
        return false;
    }
    // The walk ends at the first empty property name. Properties with an empty value are skipped,
    // so a text already in m_languageTexts under that name stays as it was.
    for (std::string name = zh->GetFirstProperty(); !name.empty(); name = zh->GetNextProperty()) {
        const std::string value = Prop(zh, name.c_str(), "");
        if (!value.empty()) m_languageTexts[name] = value;
    }
    return true;
}

// Serves two moments. At start-up (local is true) a missing or unreadable file is no error: the
// method returns true and leaves m_updateConfig as it was. After a download (local is false) the
// same case is reported and ends the flow, because the app check and the patch list depend on
// these values.
bool UpdateUtility::LoadUpdateCfg(bool local) {
    SetCurStatusAndMsg(UpdateStatus_Working, 0, GetLanguage("LoadUpdateCfg", ""));
    // Always read from disk: the file is replaced under the cache by each download.
    IResScriptPtr script = Load("Update/Update.scp", false, true, false);
    IResObject* root = script ? script->GetResObjectRoot() : nullptr;
    IResObject* cfg = root ? root->GetSubObjectByName("UpdateConfig", false) : nullptr;
    static const char* const kFails[3][2] = {{"Can not load update config file.", "LoadUpdateCfgFail"},
                                             {"Error when read update config file 1.", "ReadUpdateCfgFail1"},
                                             {"Error when read update config file 2.", "ReadUpdateCfgFail2"}};
    const int failed = FirstFailed(script.get(), root, cfg);
    if (failed >= 0) return local ? true : FailRead(kFails[failed][0], kFails[failed][1]);
    m_updateConfig.NewestAppVer = Prop(cfg, "NewestAppVer", "");
    m_updateConfig.NewestResVer = Prop(cfg, "NewestResVer", "");
    m_updateConfig.NewestAppURL = Prop(cfg, "NewestAppURL", "");
    m_updateConfig.IOSAppUPdataURL = Prop(cfg, "IOSAppUPdataURL", "");
    // The file gives the path relative to the server. DoUpdateThread calls SetServer before it
    // loads the downloaded file, so that load builds the address with the server just chosen.
    m_updateConfig.PatchInfoURL = m_baseUrl + Prop(cfg, "PatchInfoURL", "");
    // Only a freshly downloaded file may announce the newest versions. The one found at start-up
    // can date from an earlier run.
    if (!local) {
        SetNewAppVersion(m_updateConfig.NewestAppVer);
        SetNewResVersion(m_updateConfig.NewestResVer);
    }
    return true;
}

// Writes the record from m_status and m_tcName, so callers must set the resource version and the
// last copied app version first. LoadResVersion calls it once at the end, DownloadAndApplyPatch
// after each patch.
bool UpdateUtility::SaveResVersion() {
    // The create flag is on, and GetSubObjectByIndex below also asks for creation, so saving does
    // not depend on an existing record.
    IResScriptPtr script = Load(kVersionFile, true, false, false);
    IResObject* root = script ? script->GetResObjectRoot() : nullptr;
    IResObject* rec = root ? root->GetSubObjectByIndex(0, true) : nullptr;
    static const char* const kFails[3][2] = {{"Create local res version cfg obj fail!", "CreateVerCfgFail1"},
                                             {"Error when create local res version cfg 1.", "CreateVerCfgFail2"},
                                             {"Error when create local res version cfg 2.", "CreateVerCfgFail3"}};
    const int failed = FirstFailed(script.get(), root, rec);
    if (failed >= 0) return FailRead(kFails[failed][0], kFails[failed][1]);
    // Gives the object the name under which LoadResVersion looks it up, and keeps its type name.
    rec->SetObjectInfo("LocalVersion", rec->GetTypeName());
    // A copy of the status, so the strings handed on through c_str() below stay alive whatever
    // other threads do to m_status.
    const tagUpdateStatus s = GetUpdateStatusContext();
    rec->SetPropertyString("LocalResVersion", s.localResVersion.c_str());
    rec->SetPropertyString("LocalResTCType", m_tcName.c_str());
    rec->SetPropertyString("LocalResLastCopyTheAppVersion", s.lastCopyAppVersion.c_str());
    if (g_pTrace) g_pTrace->TraceLn("Save version file %s", XFS::ToInternalPath(kVersionFile));
    // Written beside the record and renamed over it: a crash leaves the old record or the new.
    const std::string temp = std::string(kVersionFile) + ".new";
    // The rename is tried only after a complete save. If either step fails the temporary file is
    // deleted and the former record stays in force.
    if (!script->SaveScript(temp.c_str()) || !XFS::ReplaceFileX(temp, kVersionFile)) {
        XFS::DeleteFileX(temp);
        return FailRead("Save local res version cfg file fail!", "SaveResCfgFail");
    }
    return true;
}

// Works in three stages. First it decides whether the record on disk can be used. Then it copies
// out of the package: fully when there is no record, or for a changed app version as IsCopyData
// allows. Last it loads the record again, publishes the resource version in the status and saves
// the record. A return of false ends with an error status; a record that lacks its root or its
// LocalVersion object is also deleted, so that the next start copies afresh.
bool UpdateUtility::LoadResVersion() {
    const std::string R = XFS::ToInternalPath(kVersionFile);
    SetCurStatusAndMsg(UpdateStatus_Working, 0, GetLanguage("CheckResource", ""));
    // A copy that did not finish leaves its marker: start over as a fresh install.
    if (XFS::ExistFileX(kCopyMarker)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("the copy out of the app package did not finish, copy it again");
        if (XFS::ExistFileX(kVersionFile)) XFS::DeleteFileX(kVersionFile);
    }
    IResScriptPtr script = XFS::ExistFileX(kVersionFile) ? Load(kVersionFile, false, true, false) : IResScriptPtr();
    // A record without a readable resource version is repaired as a missing one is.
    if (script) {
        IResObject* root = script->GetResObjectRoot();
        IResObject* rec = root ? root->GetSubObjectByName("LocalVersion", false) : nullptr;
        const std::string version = rec ? Prop(rec, "LocalResVersion", "") : std::string();
        // Handles only a LocalVersion object with an unreadable version; dropping the script leads
        // into the full copy below. A record without that object keeps its script and is dealt
        // with in the else branch.
        if (rec && !CVersion::IsReadable(version)) {
            if (g_pTrace)
                g_pTrace->TraceErrorLn("[%s] holds no readable LocalResVersion ('%s'), it is taken as missing", R,
                                       version);
            script.reset();
            XFS::DeleteFileX(kVersionFile);
        }
    }
    // A snapshot: setLastCopy changes m_status and not s. That is why the status is fetched again
    // further down, where lastCopyAppVersion is tested.
    const tagUpdateStatus s = GetUpdateStatusContext();
    auto setLastCopy = [&](const std::string& v) {
        AutoLock lock(&m_lock);
        m_status.lastCopyAppVersion = v;
    };
    if (!script) {
        if (g_pTrace) g_pTrace->TraceLn("no exist [%s] then copy directory", R);
        SetCurStatusAndMsg(UpdateStatus_Working, 0, GetLanguage("CheckResource", ""));
        // The second argument brings assets/Update out even when IsCopyData is 0, because that
        // folder supplies the Version.scp that is loaded further down.
        if (!TransferDataDirectory(false, true)) {
            SetCurStatusAndMsg(UpdateStatus_Error, 0, GetLanguage("ReinstallAndTryAgain", ""));
            return false;
        }
        if (g_pTrace) g_pTrace->TraceLn("no exist [%s] then copy directory is ok", R);
        // Set only after the copy succeeded. The version noted here is saved at the end and
        // decides at the next start whether to copy again.
        setLastCopy(s.localAppVersion);
    } else {
        IResObject* root = script->GetResObjectRoot();
        IResObject* rec = root ? root->GetSubObjectByName("LocalVersion", false) : nullptr;
        if (!root || !rec) {
            if (g_pTrace)
                g_pTrace->TraceErrorLn(root ? "4.1 can not load the orgin file [%s], this is a serious problem"
                                            : "3.1 can not load the orgin file [%s], this is a serious problem",
                                       R);
            SetCurStatusAndMsg(UpdateStatus_Error, 0, GetLanguage("ReinstallAndTryAgain", ""));
            if (XFS::ExistFileX(kVersionFile)) XFS::DeleteFileX(kVersionFile);
            return false;
        }
        const std::string last = Prop(rec, "LocalResLastCopyTheAppVersion", "");
        setLastCopy(last);
        const std::string out = CVersion(last).GetString(), in = CVersion(s.localAppVersion).GetString();
        if (CVersion(last) == CVersion(s.localAppVersion)) {
            if (g_pTrace)
                g_pTrace->TraceLn("exist [%s] and app version is match, nothing to do, out[%s] in[%s]", R, out, in);
        } else {
            if (g_pTrace)
                g_pTrace->TraceLn("exist [%s] but app version not match then copy directory, out[%s] in[%s]", R, out,
                                  in);
            // Here IsCopyData decides. If it is 0 the folder list stays empty, nothing is unpacked
            // and the call still returns true; otherwise both Update and Data are copied, and the
            // package's record replaces the one just read.
            if (!TransferDataDirectory(false, false)) {
                SetCurStatusAndMsg(UpdateStatus_Error, 0, GetLanguage("ReinstallAndTryAgain", ""));
                return false;
            }
            if (g_pTrace)
                g_pTrace->TraceLn("exist [%s] but app version not match then copy directory is ok, out[%s] in[%s]", R,
                                  out, in);
            setLastCopy(s.localAppVersion);
        }
    }
    // With skipCopy set nothing is copied and the result is true; what remains is the Python
    // check. It is needed for the path where the versions matched, which has not called
    // TransferDataDirectory before.
    TransferDataDirectory(true, false);

    SetCurStatusAndMsg(UpdateStatus_Working, 0, GetLanguage("LoadLocalResVer", ""));
    // Read from disk again, since a copy above may have put the package's record in place of the
    // one loaded earlier.
    script = Load(kVersionFile, false, true, false);
    IResObject* root = script ? script->GetResObjectRoot() : nullptr;
    IResObject* rec = root ? root->GetSubObjectByName("LocalVersion", false) : nullptr;
    const char* trace = nullptr;
    const char* key = nullptr;
    const char* deleted = nullptr;
    const char* notDeleted = nullptr;
    if (!script)
        trace = "Can not load local res version config file.", key = "LoadLocalResVerFail", deleted = "2.Delete file %s.",
        notDeleted = "2.Delete exist file %s failed.";
    else if (!root)
        trace = "Error when read local res version config file 1.", key = "ReadLocalResVerFail1",
        deleted = "3.Delete file %s.", notDeleted = "3.Delete exist file %s failed.";
    else if (!rec)
        trace = "Error when read local res version config file 2.", key = "ReadLocalResVerFail2",
        deleted = "4.Delete file %s.", notDeleted = "4.Delete exist file %s failed.";
    // The unusable record is deleted so that the next start finds none and takes the full copy,
    // instead of failing here on the same file again.
    if (trace) {
        if (g_pTrace) g_pTrace->TraceErrorLn("%s", trace);
        SetCurStatusAndMsg(UpdateStatus_Error, 0, GetLanguage(key, ""));
        if (XFS::ExistFileX(kVersionFile)) {
            if (XFS::DeleteFileX(kVersionFile)) {
                if (g_pTrace) g_pTrace->TraceLn(deleted, kVersionFile);
            } else if (g_pTrace) {
                g_pTrace->TraceErrorLn(notDeleted, kVersionFile);
            }
        }
        return false;
    }
    if (GetUpdateStatusContext().lastCopyAppVersion == "0.0.0.0") {
        setLastCopy(Prop(rec, "LocalResLastCopyTheAppVersion", ""));
        if (g_pTrace) g_pTrace->TraceLn("no lastCopyDataAppVersion data, load it");
    } else if (g_pTrace) {
        g_pTrace->TraceLn("have lastCopyDataAppVersion data, ignore reload");
    }
    const std::string tc = Prop(rec, "LocalResTCType", "");
    SetLocalResVersion(!tc.empty() && tc != m_tcName ? std::string("0.0.0.0") : Prop(rec, "LocalResVersion", ""));
    if (g_pTrace) g_pTrace->TraceLn("while load complete [%s], save it for record the data", R);
    // Saved at once so that the app version of this copy reaches the disk. Without it the next
    // start would compare with the old value and copy again.
    if (!SaveResVersion()) return false;
    if (g_pTrace) g_pTrace->TraceLn("while load complete [%s], save it for record the data ok", R);
    return true;
}

// A non-zero IsCopyData selects both folders; otherwise copyUpdateDir selects Update alone, and
// without either nothing is copied, which counts as success. The Python check runs in each case,
// even after a failed copy, and its outcome does not enter the result.
bool UpdateUtility::TransferDataDirectory(bool skipCopy, bool copyUpdateDir) {
    SetStartCopyData(true);
    std::vector<std::string> folders;
    if (GetUpdateStatusContext().IsCopyData) {
        folders = {"assets/Update", "assets/Data"};
    } else if (copyUpdateDir) {
        folders = {"assets/Update"};
    }
    bool ok = true;
    if (!skipCopy && !folders.empty()) {
        // Unpacked into a stage first; the files move into place only when all came out
        // whole, the record last. The marker stays when anything failed.
        const fs::path writable(WritableDir());
        const fs::path stage = writable / kCopyStage;
        const std::string package = PackageFile();
        boost::system::error_code ec;
        // The directory has to exist before the marker can be written in it, and the marker has to
        // be there before the unpacking starts.
        XFS::CreateDirectoryX(writable.string());
        update_disk::WriteFileWhole((writable / kCopyMarker).string(), std::string());
        // Remains of a run that was cut off would otherwise be moved into place together with the
        // new files.
        fs::remove_all(stage, ec);
        // An empty package name ends this before Unzip is called. The move below expects the
        // entries without their assets/ prefix, so assets/Update/Version.scp has to arrive as
        // Update/Version.scp in the stage.
        ok = !package.empty() && XZip::Unzip(package.c_str(), &folders, false, stage.string().c_str(), nullptr, nullptr);
        if (!ok && g_pTrace) g_pTrace->TraceErrorLn("can not copy the app's data out of the package [%s]", package);
        if (ok) ok = MoveStageInto(stage, writable, {"Update/Version.scp"});
        fs::remove_all(stage, ec);
        if (ok) fs::remove(writable / kCopyMarker, ec);
    }
    CheckAndroidPythonEnvironment();
    SetStartCopyData(false);
    return ok;
}

// With a data root of /data/data and a package name of com.example this gives
// /data/data/com.example/files.
std::string UpdateUtility::GetAppFilesDir() const {
    const std::string name = gp ? gp->GetAppPackageName() : std::string();
    return GetDeviceDataRoot() + "/" + name + "/files";
}

// Does two separate jobs. The Python home is unpacked once and then kept for as long as its
// directory exists; the scripts are unpacked on each call unless the simulate directory is in use.
// Failures are only traced, so callers go on without learning of them.
void UpdateUtility::CheckAndroidPythonEnvironment() {
    const std::string files = GetAppFilesDir();
    const std::string home = files + "/Python";
    if (g_pTrace) g_pTrace->TraceLn("check exist python environment [%s]", home);
    boost::system::error_code ec;
    const std::string package = PackageFile();
    // Only the existence of the directory is tested, not its contents. To have the home unpacked
    // again the directory must be gone.
    if (!fs::is_directory(home, ec)) {
        // Unpacked and checked in a stage; the home appears only by the final rename, so a
        // start that was cut off finds no home and unpacks it again.
        const fs::path stage = fs::path(files) / kPythonStage;
        fs::remove_all(stage, ec);
        const std::vector<std::string> folders = {"assets/Python"};
        bool ok = !package.empty() &&
                  XZip::Unzip(package.c_str(), &folders, true, stage.string().c_str(), nullptr, nullptr);
        if (g_pTrace) g_pTrace->TraceLn("not exist python environment, copy to target dir, begin unzip the library");
        // The library is packed twice: the app package holds Python/Python.zip, and that archive
        // is unpacked into the stage in turn. Both steps write below stage, whose Python folder
        // then becomes the home.
        const fs::path zip = stage / "Python" / "Python.zip";
        ok = ok && XZip::Unzip(zip.string().c_str(), nullptr, true, stage.string().c_str(), nullptr, nullptr);
        if (g_pTrace) g_pTrace->TraceLn("unzip the library ok, delete the zip file");
        // Must happen before the rename, or the archive would move into the home and take up space
        // there.
        fs::remove(zip, ec);
        if (g_pTrace) g_pTrace->TraceLn("delete the zip file done");
        ok = ok && fs::is_directory(stage / "Python", ec);
        // What the library put beside its home moves first; the home itself by one rename.
        std::vector<fs::path> beside;
        // The entries are collected first and moved afterwards, because moving them would change
        // the directory while the iterator is walking it.
        for (fs::directory_iterator it(stage, ec), end; ok && !ec && it != end; it.increment(ec))
            if (it->path().filename() != "Python") beside.push_back(it->path());
        for (const fs::path& p : beside) {
            if (!ok) break;
            // A directory goes through MoveStageInto because its target may already exist with
            // files in it, and a rename onto a directory that is not empty fails.
            if (fs::is_directory(p, ec)) {
                ok = MoveStageInto(p, fs::path(files) / p.filename(), {});
            } else {
                fs::rename(p, fs::path(files) / p.filename(), ec);
                ok = !ec;
            }
        }
        if (ok) {
            // The error code is set anew by the rename, so only the rename decides the outcome. If
            // the directory could not be created, that shows as a failed rename.
            fs::create_directories(files, ec);
            fs::rename(stage / "Python", home, ec);
            ok = !ec;
        }
        if (!ok && g_pTrace) g_pTrace->TraceErrorLn("can not unpack the python environment into [%s]", home);
        fs::remove_all(stage, ec);
    } else if (g_pTrace) {
        g_pTrace->TraceLn("exist python environment, nothing to do");
    }
    if (!g_useSimulateDirectory) {
        if (g_pTrace) g_pTrace->TraceLn("begin unzip data/script to data/data../files");
        fs::create_directories(files + "/Data", ec);
        const std::vector<std::string> folders = {"assets/Data/Script"};
        if (package.empty() ||
            !XZip::Unzip(package.c_str(), &folders, true, (files + "/Data").c_str(), nullptr, nullptr)) {
            if (g_pTrace) g_pTrace->TraceErrorLn("can not unpack the scripts into [%s]", files + "/Data");
        } else if (g_pTrace) {
            g_pTrace->TraceLn("unzip data/script OK");
        }
    }
}
