/*
 * Loads script and table files in synchronous mode and passes the result to the receivers
 * registered for the path. LoadScript registers its receiver, while UpdateScript relies on earlier
 * registrations; both go through __Deliver, which has Load pick the kind by extension and then
 * calls the receivers in turn. File requests end in __RequestSync, which remembers failed paths in
 * m_failed. Receivers and failures are kept under the path's inner form, so spellings that differ
 * in case share one entry. m_nesting keeps callbacks from starting another LoadScript or
 * UpdateScript.
 */
#include "script/ScriptUpdateManager.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "FileSystem/XFS.h"
#include "ITrace.h"
#include "IResource.h"
#include "StringUtil.h"
#include "Xutil.h"
#include "resource/ResourceLoadThread.h"
#include "script/ResScript.h"
#include "tables/CsvScript.h"


IScriptUpdateManager* GetScriptManager() { return ScriptUpdateManager::GetInstance(); }

ScriptUpdateManager* ScriptUpdateManager::GetInstance() {
    static ScriptUpdateManager instance;
    return &instance;
}

ScriptUpdateManager::ScriptUpdateManager() : m_sinks(11), m_nesting(0) {}

// Runs one request with the loader switched to synchronous mode, then restores the mode.
// A synchronous load is finished when the request returns, so an empty answer means the
// file did not load; the resource manager keeps such an entry for good, so the next
// request of that path asks for a new resource and the file is read again.
boost::shared_ptr<IResource> ScriptUpdateManager::__RequestSync(enResourceType type, const char* path, bool forceNew,
                                                                bool flagA, bool flagB, bool packaged) {
    IResourceRequester* requester = GetResourceRequester();
    if (!requester) {
        if (g_pTrace) g_pTrace->TraceErrorLn("no resource manager to load %s", path);
        return boost::shared_ptr<IResource>();
    }
    const std::string key = ConvertPathToInnerFormat(path);
    // After a failed load of Data/a.csv, a request for data/A.csv is forced as well, because both
    // share the key; a success removes it.
    if (m_failed.count(key)) forceNew = true;
    ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
    const bool saved = loader->GetLoadMode();
    loader->SetSyncLoadMode(true);
    boost::shared_ptr<IResource> res;
    try {
        res = requester->RequestResource(type, path, forceNew, "", false, nullptr, flagA, flagB, packaged);
    } catch (...) {
        // The mode belongs to the shared loader, so it is put back before the exception goes on;
        // otherwise later loads would stay synchronous.
        loader->SetSyncLoadMode(saved);
        m_failed.insert(key);
        throw;
    }
    loader->SetSyncLoadMode(saved);
    if (res)
        m_failed.erase(key);
    else
        m_failed.insert(key);
    return res;
}

ScriptUpdateManager::~ScriptUpdateManager() { m_sinks.clear(); }

std::string ScriptUpdateManager::ConvertPathToInnerFormat(const std::string& path) {
    std::string inner = XFS::NormalizePath(path);
    StringUtil::toLowerCase(inner);
    return inner;
}

// The first registration fixes info.path, the file that updates read; later ones only add a
// receiver. std::unique compares neighbours, so a receiver registered twice in a row is listed
// once.
void ScriptUpdateManager::RegisterSink(const char* path, IScriptUpdateSink* sink) {
    const std::string key = ConvertPathToInnerFormat(path);
    auto it = m_sinks.find(key);
    if (it == m_sinks.end()) {
        SCRIPT_INFO& info = m_sinks[key];
        info.sinks.push_back(sink);
        info.path = path;
        return;
    }
    std::vector<IScriptUpdateSink*>& list = it->second.sinks;
    list.push_back(sink);
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

void ScriptUpdateManager::UnRegisterSink(const char* path, IScriptUpdateSink* sink) {
    if (!path) return;
    auto it = m_sinks.find(ConvertPathToInnerFormat(path));
    if (it == m_sinks.end()) return;
    std::vector<IScriptUpdateSink*>& list = it->second.sinks;
    list.erase(std::remove(list.begin(), list.end(), sink), list.end());
    // With its last receiver the entry goes too, and the stored path with it; UpdateScript then
    // fails for this path until a receiver is registered again.
    if (list.empty()) m_sinks.erase(it);
}

// Made outside the resource manager and without a file name, so saving it needs an explicit path
// or an earlier SetScriptFileName.
boost::shared_ptr<IResScript> ScriptUpdateManager::CreateResScript(int maxId) {
    boost::shared_ptr<IResScript> script(new ResScript());
    if (!script->Create(maxId)) return boost::shared_ptr<IResScript>();
    return script;
}

boost::shared_ptr<IResScript> ScriptUpdateManager::LoadResScript(const char* path, bool autoId, bool createIfMissing,
                                                                 bool reload, bool packaged) {
    if (!path) return boost::shared_ptr<IResScript>();
    // The cast gives an empty pointer for a resource of another kind, the same answer as for a
    // null path or a failed load.
    return boost::dynamic_pointer_cast<IResScript>(
        __RequestSync(RT_RES_SCRIPT, path, reload, autoId, createIfMissing, packaged));
}

boost::shared_ptr<ICsvScript> ScriptUpdateManager::LoadCSVScript(const char* path, bool reload) {
    if (!path) return boost::shared_ptr<ICsvScript>();
    return boost::dynamic_pointer_cast<ICsvScript>(__RequestSync(RT_CSV, path, reload, false, false, false));
}

boost::shared_ptr<ICsvScript> ScriptUpdateManager::LoadTxtScript(const char* path, bool reload) {
    if (!path) return boost::shared_ptr<ICsvScript>();
    return boost::dynamic_pointer_cast<ICsvScript>(__RequestSync(RT_TXT, path, reload, false, false, false));
}

// Only constructs the resource; nothing is read until it is opened.
boost::shared_ptr<IResource> ScriptUpdateManager::ResScriptObject(const std::string& path, bool autoId,
                                                                  bool createIfMissing) {
    return boost::shared_ptr<IResource>(new ResScript(path, autoId, createIfMissing));
}

boost::shared_ptr<IResource> ScriptUpdateManager::CsvScriptObject(const std::string& path) {
    return boost::shared_ptr<IResource>(new Csv(path));
}

boost::shared_ptr<IResource> ScriptUpdateManager::TxtScriptObject(const std::string& path) {
    return boost::shared_ptr<IResource>(new Txt(path));
}

// The kind is taken from the last three characters, with no check for a dot: in map.SCP, length 7,
// ext points at offset 4. The out pointer for that kind must be given, or nothing is loaded; the
// other one is left untouched.
bool ScriptUpdateManager::Load(const char* path, boost::shared_ptr<ICsvScript>* table,
                               boost::shared_ptr<IResScript>* script, bool reload) {
    const size_t len = path ? std::strlen(path) : 0;
    if (len <= 2) return false;
    const char* ext = path + len - 3;
    if (Xstricmp(ext, "SCP") == 0 || Xstricmp(ext, "RES") == 0) {
        if (!script) return false;
        *script = LoadResScript(path, false, false, reload, false);
        return static_cast<bool>(*script);
    }
    if (Xstricmp(ext, "CSV") == 0) {
        if (!table) return false;
        *table = LoadCSVScript(path, reload);
        return static_cast<bool>(*table);
    }
    if (Xstricmp(ext, "TXT") == 0) {
        if (!table) return false;
        *table = LoadTxtScript(path, reload);
        return static_cast<bool>(*table);
    }
    return false;
}

bool ScriptUpdateManager::LoadScript(const char* path, IScriptUpdateSink* sink) {
    if (!path || !*path || !sink) return false;
    // Refused before registering, so a nested call from a callback leaves the receiver list as it
    // is.
    if (m_nesting >= 1) {
        if (g_pTrace) g_pTrace->TraceErrorLn("错误: 脚本更新管理器装载脚本 %s 时存在嵌套调用!", path);
        return false;
    }
    // Registered before loading and kept when the load fails, so a later UpdateScript can still
    // reach the receiver. The whole list is served: receivers registered earlier for this path get
    // OnScriptLoad again.
    RegisterSink(path, sink);
    return __Deliver(path, false);
}

bool ScriptUpdateManager::UpdateScript(const char* path) {
    if (!path || !*path) return false;
    if (m_nesting >= 1) {
        if (g_pTrace) g_pTrace->TraceErrorLn("错误: 脚本更新管理器更新脚本 %s 时存在嵌套调用!", path);
        return false;
    }
    return __Deliver(path, true);
}

bool ScriptUpdateManager::__Deliver(const char* path, bool update) {
    const char* failText = update ? "错误: 脚本更新管理器更新脚本 %s 失败!" : "错误: 脚本更新管理器装载脚本 %s 失败!";
    const std::string key = ConvertPathToInnerFormat(path);
    auto entry = m_sinks.find(key);
    if (entry == m_sinks.end()) {
        if (g_pTrace) g_pTrace->TraceErrorLn(failText, path);
        return false;
    }
    // Paths differ in case only; the file system may not, so an update reads the file
    // under the name it was registered with.
    const std::string file = update && !entry->second.path.empty() ? entry->second.path : std::string(path);
    // These keep the loaded data alive during the callbacks, which get raw pointers. Load fills
    // one of them, so the other pointer passed is null.
    boost::shared_ptr<ICsvScript> table;
    boost::shared_ptr<IResScript> script;
    bool loaded = false;
    try {
        // Every delivery reads the file: a reload must see what changed on disk.
        loaded = Load(file.c_str(), &table, &script, true);
    } catch (const std::exception& e) {
        if (g_pTrace) g_pTrace->TraceErrorLn("%s: %s", path, e.what());
    } catch (...) {
    }
    if (!loaded) {
        if (g_pTrace) g_pTrace->TraceErrorLn(failText, path);
        return false;
    }

    // Raised only around the callbacks; exceptions from them are caught below, so the matching
    // decrement is reached.
    ++m_nesting;
    bool result = true;
    // The list is looked up again at every step, so a receiver that changes it from
    // inside its callback (which it must not) cannot make the walk read freed memory.
    for (size_t i = 0;; ++i) {
        auto it = m_sinks.find(key);
        if (it == m_sinks.end() || i >= it->second.sinks.size()) break;
        IScriptUpdateSink* sink = it->second.sinks[i];
        if (!sink) continue;
        try {
            bool ok = update ? sink->OnScriptUpdate(table.get(), script.get(), path)
                             : sink->OnScriptLoad(table.get(), script.get(), path);
            // The first false ends the walk: if the second of three receivers returns false, the
            // third is not called and the result is false. If the second throws instead, that is
            // traced, the third is still called and the result does not change.
            if (!ok) {
                if (g_pTrace) g_pTrace->TraceErrorLn(update ? "脚本文件 %s 更新失败" : "load script %s error!", path);
                result = false;
                break;
            }
        } catch (...) {
            if (g_pTrace) g_pTrace->TraceErrorLn(update ? "脚本文件 %s 更新非法" : "脚本文件 %s 装载非法", path);
        }
    }
    --m_nesting;
    return result;
}
