#pragma once
// The script host on the embedded Python interpreter: the function table of
// "Data/Configs/PyFunction.txt", the imported script modules and the script
// objects it made. One per process; the interpreter lives until the process ends.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "IScript.h"
#include "script/IScriptUpdateManager.h"

struct tagPyFunction {
    std::string file;
    std::string func;
    std::string fileKey;         // the file's key among the imported modules
    mutable PyObjectPtr name;    // func as a Python string, made at the first call
};

struct tagModuleDict {
    std::string key;
    PyObjectPtr module;
    PyObjectPtr dict;
};

class PythonScript : public IScript, public IScriptUpdateSink {
public:
    static PythonScript& Instance();

    bool Create(const std::string& scriptDir) override;
    void Release() override;
    bool RunString(const std::string& code) override;
    PyObjectPtr RunFuncByName(const std::string& key, PyObjectPtr args) override;
    PyObjectPtr RunFunction(const std::string& file, const std::string& func, PyObjectPtr args) override;
    PyObjectPtr CreateClassObject(const std::string& file) override;
    void DestoryClass(PyObjectPtr instance) override;
    PyObjectPtr RunClassFunction(PyObjectPtr instance, const std::string& method, PyObjectPtr args) override;
    std::string GetClassNameFromInstance(PyObjectPtr instance) override;
    PyObjectPtr GetPythonObjectPtr(PyObject* obj, bool steal) override;

    virtual ~PythonScript();

    bool OnScriptLoad(ICsvScript* table, IResScript* script, const char* path) override;
    bool OnScriptUpdate(ICsvScript* table, IResScript* script, const char* path) override;

    // The pending Python error as text ("NoError Or Unknown" when none); clears it.
    // Needs the interpreter lock.
    std::string GetScriptError();
    const tagPyFunction* GetPyFunction(const std::string& key) const;
    std::string GetPyFunctionName(const std::string& key) const;
    bool HaveLoadedFile(const std::string& file) const;

    // The interpreter's home folder, read once when the interpreter starts.
    static void SetPythonHome(const std::string& home);
    static std::string GetPythonHome();

    const std::string& GetScriptDir() const { return m_scriptDir; }
    size_t InstanceCount() const { return m_instances.size(); }
    // Drops every imported script module and script object, so a test host can
    // start over on a fresh script folder in the same interpreter.
    void ForgetScripts();

private:
    PythonScript() = default;
    PythonScript(const PythonScript&) = delete;
    PythonScript& operator=(const PythonScript&) = delete;

    bool StartInterpreter();
    bool LoadFunctionTable(ICsvScript* table);
    void LoadFromFile(const std::string& file);
    PyObjectPtr GetDictByFile(const std::string& file);
    // The module dict of a file by its key (borrowed; valid while the module stays imported).
    PyObject* GetDictByKey(const std::string& key, const std::string& file);
    PyObjectPtr ProcessRunFunc(const tagPyFunction& f, const PyObjectPtr& args);
    PyObjectPtr ProcessInstanceRunFunc(const PyObjectPtr& instance, const std::string& method, const PyObjectPtr& args);

    // Rows are shared so a call keeps its own while the table is rebuilt under it.
    std::unordered_map<std::string, std::shared_ptr<const tagPyFunction>> m_functions;
    std::vector<PyObjectPtr> m_instances;
    std::string m_scriptDir;
    std::string m_defaultPath;
    std::unordered_map<std::string, tagModuleDict> m_modules;
};
