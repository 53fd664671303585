#pragma once
// Loads tables and object scripts synchronously through the resource manager, hands
// them to the receivers registered under the file's path, and makes the script
// resources the resource manager creates for types 3, 4 and 5.
#include <string>
#include <vector>

#include <boost/unordered_map.hpp>

#include "script/IScriptUpdateManager.h"

struct SCRIPT_INFO {
    std::vector<IScriptUpdateSink*> sinks;  // not owned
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
    boost::shared_ptr<ICsvScript> LoadCSVScript(const char* path);
    boost::shared_ptr<ICsvScript> LoadTxtScript(const char* path);
    // Loads by the last three characters of the path: SCP, RES, CSV or TXT.
    bool Load(const char* path, boost::shared_ptr<ICsvScript>* table, boost::shared_ptr<IResScript>* script);
    // '\\' becomes '/', then ASCII letters are lower-cased.
    static std::string ConvertPathToInnerFormat(const std::string& path);

private:
    bool __Deliver(const char* path, bool update);

    boost::unordered_map<std::string, SCRIPT_INFO> m_sinks;
    int m_nesting;
};
