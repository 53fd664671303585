#pragma once
// The script-file update manager's interfaces: the receiver of loaded tables and object
// scripts, and the manager that loads data files by path and delivers them.
#include <string>

#include <boost/shared_ptr.hpp>

class ICsvScript;
class IResScript;
class IResource;

class IScriptUpdateSink {
public:
    // For a table file `table` is set and `script` null, for an object script the reverse.
    // `path` is the path as the manager's caller gave it. False: the file was not used.
    virtual bool OnScriptLoad(ICsvScript* table, IResScript* script, const char* path) = 0;
    virtual bool OnScriptUpdate(ICsvScript* table, IResScript* script, const char* path) = 0;

protected:
    ~IScriptUpdateSink() {}
};

class IScriptUpdateManager {
public:
    virtual bool LoadScript(const char* path, IScriptUpdateSink* sink) = 0;
    virtual bool UpdateScript(const char* path) = 0;
    virtual boost::shared_ptr<IResScript> CreateResScript(int maxId) = 0;
    virtual boost::shared_ptr<IResScript> LoadResScript(const char* path, bool autoId, bool createIfMissing,
                                                        bool reload, bool packaged) = 0;
    virtual boost::shared_ptr<IResource> ResScriptObject(const std::string& path, bool autoId,
                                                         bool createIfMissing) = 0;
    virtual boost::shared_ptr<IResource> CsvScriptObject(const std::string& path) = 0;
    virtual boost::shared_ptr<IResource> TxtScriptObject(const std::string& path) = 0;

protected:
    ~IScriptUpdateManager() {}
};

// The manager singleton.
IScriptUpdateManager* GetScriptManager();
