#pragma once
// Loads tables and object scripts synchronously through the resource manager, hands
// them to the receivers registered under the file's path, and makes the script
// resources the resource manager creates for types 3, 4 and 5.
#include <string>
#include <vector>

#include <boost/unordered_map.hpp>
#include <boost/unordered_set.hpp>

#include "IResource.h"

#include "script/IScriptUpdateManager.h"

struct SCRIPT_INFO {
    std::vector<IScriptUpdateSink*> sinks;  // not owned
    std::string path;                        // as first registered: an update reads this file
};

class ScriptUpdateManager : public IScriptUpdateManager {
public:
    static ScriptUpdateManager* GetInstance();

    ScriptUpdateManager();
    ~ScriptUpdateManager();

    bool LoadScript(const char* path, IScriptUpdateSink* sink) override;
    bool UpdateScript(const char* path) override;
    boost::shared_ptr<IResScript> CreateResScript(int maxId) override;
    boost::shared_ptr<IResScript> LoadResScript(const char* path, bool autoId, bool createIfMissing, bool reload,
                                                bool packaged) override;
    boost::shared_ptr<IResource> ResScriptObject(const std::string& path, bool autoId, bool createIfMissing) override;
    boost::shared_ptr<IResource> CsvScriptObject(const std::string& path) override;
    boost::shared_ptr<IResource> TxtScriptObject(const std::string& path) override;

    void RegisterSink(const char* path, IScriptUpdateSink* sink);
    void UnRegisterSink(const char* path, IScriptUpdateSink* sink);
    // `reload` reads the file again even when the resource manager holds it.
    boost::shared_ptr<ICsvScript> LoadCSVScript(const char* path, bool reload = false);
    boost::shared_ptr<ICsvScript> LoadTxtScript(const char* path, bool reload = false);
    // Loads by the last three characters of the path: SCP, RES, CSV or TXT.
    bool Load(const char* path, boost::shared_ptr<ICsvScript>* table, boost::shared_ptr<IResScript>* script,
              bool reload = false);
    // '\\' becomes '/', then ASCII letters are lower-cased.
    static std::string ConvertPathToInnerFormat(const std::string& path);

private:
    bool __Deliver(const char* path, bool update);
    boost::shared_ptr<IResource> __RequestSync(enResourceType type, const char* path, bool forceNew, bool flagA,
                                               bool flagB, bool packaged);

    boost::unordered_map<std::string, SCRIPT_INFO> m_sinks;
    boost::unordered_set<std::string> m_failed;  // inner paths whose last load failed
    int m_nesting;
};
