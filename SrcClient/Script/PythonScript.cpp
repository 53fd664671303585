/*
 * Hosts the embedded Python interpreter and runs script functions and class methods for native
 * callers. Create loads the function table, starts the interpreter, sets the module path and lets
 * go of the interpreter lock, so it has to succeed before scripts are run. A call then takes the
 * lock, finds the file's module in m_modules or imports it on first use, looks the function up in
 * the module's dictionary and returns the result in an owning holder. A failed call gives an empty
 * holder. ForgetScripts drops modules and instances, so that the next call imports afresh.
 */
#include "PythonScript.h"

#include <Python.h>
#include <frameobject.h>

#include <dirent.h>

#include <cstdio>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "FileSystem/IIoServer.h"
#include "FileSystem/IoServer.h"
#include "FileSystem/XFS.h"
#include "IClientGlobal.h"
#include "ITrace.h"
#include "ScriptModules.h"
#include "ScriptThread.h"
#include "ScriptValue.h"
#include "XProfilerMgr.h"
#include "tables/ICsvScript.h"

#ifndef BRISK_PYTHON_HOME
// Used outside Android when SetPythonHome was not called; a build may define another folder.
#define BRISK_PYTHON_HOME "/usr"
#endif

namespace {

const char kFunctionTable[] = "Data/Configs/PyFunction.txt";

std::mutex g_homeMutex;
// Null means that no home was ever set, which keeps an explicitly set empty text apart from the
// default.
std::string* g_pythonHome = nullptr;

// Files whose first import is under way, with the importing thread; read and written
// under the interpreter lock only.
std::unordered_map<std::string, std::thread::id>& Importing() {
    // Never freed, so the map stays usable while other static objects are being destroyed at exit.
    static auto* importing = new std::unordered_map<std::string, std::thread::id>;
    return *importing;
}

std::string Lower(std::string s) {
    // The unsigned char parameter matters: tolower on a negative value is undefined, and bytes
    // above 127 are negative where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The file's name without its folders and its last extension; the whole text when that is empty.
std::string ModuleName(const std::string& file) {
    std::string name = file;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // "UI/Main.py" has become "Main.py" by now and turns into "Main"; "a.b.py" gives "a.b". A bare
    // ".py" would leave nothing, so the whole text is returned instead.
    if (dot != std::string::npos) name = name.substr(0, dot);
    return name.empty() ? file : name;
}

// A profiler section that costs one test when profiling is off.
class CallSection {
public:
    // Takes a function and not a text, so the name is put together only when profiling is on.
    template <class F>
    explicit CallSection(F makeName) {
        if (XProfilerMgr::GetInstance().IsEnable()) m_scope.emplace(makeName(), 0);
    }

private:
    // Lives as long as the section object, so the measured span ends with the block that declares
    // the section.
    std::optional<ScopeProfile> m_scope;
};

// Gives an empty text for null and for an object that is not a str, so the result of a failed
// attribute lookup can be passed in unchecked. It does not clear the Python error such a lookup
// leaves; the callers do.
std::string TextOf(PyObject* obj) {
    std::string out;
    if (obj != nullptr && PyUnicode_Check(obj)) ScriptValue::TextFromPython(obj, &out);
    return out;
}

// Scripts of the script folder that a module earlier on the path hides: the path keeps the
// interpreter's own folders first, so such a script is never imported. Traced as warnings.
void TraceShadowedScripts(const std::string& scriptDir) {
    if (g_pTrace == nullptr || scriptDir.empty()) return;
    DIR* dir = opendir(scriptDir.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        const std::string file = e->d_name;
        // The length test leaves out a file named just ".py", which has no module name.
        if (file.size() > 3 && file.compare(file.size() - 3, 3, ".py") == 0) names.push_back(file);
    }
    closedir(dir);
    // readdir gives no particular order; sorting keeps the warnings in the same order from run to
    // run.
    std::sort(names.begin(), names.end());
    PyObject* util = PyImport_ImportModule("importlib.util");
    for (const std::string& file : names) {
        const std::string module = file.substr(0, file.size() - 3);
        const std::string own = scriptDir + "/" + file;
        // find_spec searches the current module path without running the module, so this check has
        // to come after Create has set the path. If importlib.util could not be imported, every
        // spec is null and the loop only clears errors.
        PyObject* spec = util ? PyObject_CallMethod(util, "find_spec", "s", module.c_str()) : nullptr;
        if (spec == nullptr || spec == Py_None) {
            PyErr_Clear();
            Py_XDECREF(spec);
            continue;
        }
        PyObject* origin = PyObject_GetAttrString(spec, "origin");
        // An origin that is no text, as with a namespace package, is reported as "built-in" too.
        std::string found = origin && PyUnicode_Check(origin) ? TextOf(origin) : "built-in";
        Py_XDECREF(origin);
        Py_DECREF(spec);
        PyErr_Clear();
        if (found != own) g_pTrace->TraceLn("Warning: script %s is shadowed by %s and is not loaded", own, found);
    }
    Py_XDECREF(util);
    PyErr_Clear();
}

// A method call: no arguments for an empty holder, a tuple's items, or one other object.
PyObject* CallMethodWith(PyObject* callable, PyObject* args) {
    if (args == nullptr) return PyObject_CallNoArgs(callable);
    // A tuple is always unpacked: to hand a method one tuple as its argument, the caller wraps it
    // in another tuple.
    if (PyTuple_Check(args)) return PyObject_Call(callable, args, nullptr);
    return PyObject_CallOneArg(callable, args);
}

// Runs the body and turns a C++ exception into a trace and the given fallback value. Python errors
// are not C++ exceptions and pass unseen here, so each body has to fetch or clear its own.
template <class F>
auto Guarded(F body, decltype(body()) failed) -> decltype(body()) {
    try {
        return body();
    } catch (const std::exception& e) {
        if (g_pTrace) g_pTrace->TraceErrorLn(std::string("script host: ") + e.what());
    } catch (...) {
        if (g_pTrace) g_pTrace->TraceErrorLn("script host: unknown native exception");
    }
    return failed;
}

}  // namespace

PythonScript& PythonScript::Instance() {
    static PythonScript host;
    return host;
}

// The holders are dropped here, under one lock; left to the member destructors, they would go
// after the lock is released and each would have to take it again.
PythonScript::~PythonScript() {
    ScriptGil gil;
    m_functions.clear();
    m_modules.clear();
    m_instances.clear();
}

// StartInterpreter reads the home while it configures Python, so a call made after the start does
// not move a running interpreter.
void PythonScript::SetPythonHome(const std::string& home) {
    std::lock_guard<std::mutex> lock(g_homeMutex);
    if (g_pythonHome == nullptr) g_pythonHome = new std::string;
    *g_pythonHome = home;
}

std::string PythonScript::GetPythonHome() {
    std::lock_guard<std::mutex> lock(g_homeMutex);
    if (g_pythonHome != nullptr) return *g_pythonHome;
#if defined(__ANDROID__)
    // With data root "/data/x" and application name "app" this gives "/data/x/app/files/Python".
    // Without an IO server the name is empty and the result is "/data/x//files/Python".
    IIoServer* io = gp != nullptr ? gp->GetIoServer() : nullptr;
    return GetDeviceDataRoot() + "/" + (io ? io->GetAppName() : std::string()) + "/files/Python";
#else
    return BRISK_PYTHON_HOME;
#endif
}

// Does nothing when Python already runs. Otherwise the calling thread holds the interpreter lock
// on return, and Create has to release it.
bool PythonScript::StartInterpreter() {
    if (Py_IsInitialized()) return true;
    // Built-in modules can be added to Python's table only before the interpreter starts. A module
    // that fails is traced and the start goes on without it.
    for (const ScriptModuleEntry& m : RegisteredScriptModules())
        if (PyImport_AppendInittab(m.name.c_str(), m.init) != 0) {
            if (g_pTrace) g_pTrace->TraceErrorLn("script module %s not registered", m.name.c_str());
        }

    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    // Level 2 strips assert statements and docstrings, so scripts cannot rely on either.
    config.optimization_level = 2;
    // Without the site module no site-packages folders are added to the path.
    config.site_import = 0;
    config.write_bytecode = 0;
    // Signal handling stays with the host process; Python would otherwise install handlers such as
    // the one for SIGINT.
    config.install_signal_handlers = 0;
    config.parse_argv = 0;
    config.user_site_directory = 0;
    const std::string home = GetPythonHome();
    PyStatus status = PyConfig_SetBytesString(&config, &config.home, home.c_str());
    if (!PyStatus_Exception(status)) status = Py_InitializeFromConfig(&config);
    // The configuration owns copies of its texts and is cleared whether the start worked or not.
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status) || !Py_IsInitialized()) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("python start failed [%s]: %s", home, status.err_msg ? status.err_msg : "");
        return false;
    }

    // The default module path, as one text.
    PyObject* path = PySys_GetObject("path");  // borrowed
    // Kept separately from the live path: a repeated Create builds on this text again, so script
    // folders do not pile up.
    m_defaultPath.clear();
    if (path != nullptr && PyList_Check(path))
        for (Py_ssize_t k = 0; k < PyList_GET_SIZE(path); ++k) {
            if (k > 0) m_defaultPath += ":";
            m_defaultPath += TextOf(PyList_GET_ITEM(path, k));
        }

    // Importing each registered module once brings a failing initializer to light at the start and
    // not inside some script. Only the local reference is dropped; Python's module table keeps the
    // module loaded.
    for (const ScriptModuleEntry& m : RegisteredScriptModules()) {
        PyObject* module = PyImport_ImportModule(m.name.c_str());
        if (module == nullptr) {
            const std::string error = GetScriptError();
            if (g_pTrace) g_pTrace->TraceErrorLn("[%s] load from file error [%s]", m.name, error);
        }
        Py_XDECREF(module);
    }
    return true;
}

// Can be called again while Python runs: it then takes the lock, reloads the table and sets the
// path anew without a second start.
bool PythonScript::Create(const std::string& scriptDir) {
    return Guarded(
        [&]() {
            IScriptUpdateManager* manager = gp != nullptr ? gp->GetScriptManager() : nullptr;
            if (manager == nullptr || !manager->LoadScript(kFunctionTable, this)) {
                if (g_pTrace) g_pTrace->TraceErrorLn("fail to load PyFunction.txt!");
                return false;
            }
            const bool wasRunning = Py_IsInitialized() != 0;
            PyThreadState* released = nullptr;
            {
                std::optional<ScriptGil> gil;
                // Before the first start there is no lock to take; the starting thread gets it
                // from the initialization itself.
                if (wasRunning) gil.emplace();
                if (!StartInterpreter()) return false;

                if (g_useSimulateDirectory) {
                    m_scriptDir = XFS::GetFullPath(scriptDir, false);
                } else {
                    IIoServer* io = gp->GetIoServer();
                    m_scriptDir = GetDeviceDataRoot() + "/" + (io ? io->GetAppName() : std::string()) + "/files/" + scriptDir;
                }
                if (g_pTrace) g_pTrace->TraceLn("add python path [%s]", m_scriptDir);

                // The script folder goes last, so the interpreter's own modules win over scripts
                // of the same name.
                const std::string modulePath = m_defaultPath + ":" + m_scriptDir;
                PyObject* list = PyList_New(0);
                size_t begin = 0;
                // The bound includes the size so that the last part is taken as well. "/a::/s" has
                // 6 characters: begin 0 gives "/a", begin 3 an empty part that is skipped, begin 4
                // gives "/s", and begin 7 ends the loop.
                while (list != nullptr && begin <= modulePath.size()) {
                    size_t end = modulePath.find(':', begin);
                    if (end == std::string::npos) end = modulePath.size();
                    const std::string part = modulePath.substr(begin, end - begin);
                    if (!part.empty()) {
                        PyObject* item = ScriptValue::TextToPython(part.c_str());
                        if (item == nullptr || PyList_Append(list, item) != 0) PyErr_Clear();
                        // PyList_Append took its own reference, so this one is dropped whether or
                        // not the append worked.
                        Py_XDECREF(item);
                    }
                    begin = end + 1;
                }
                if (list == nullptr || PySys_SetObject("path", list) != 0) PyErr_Clear();
                Py_XDECREF(list);
                if (g_pTrace) g_pTrace->TraceLn("python path: %s", modulePath);
                TraceShadowedScripts(m_scriptDir);
                // The starting thread still owns the lock from the initialization. Without this
                // release, other threads would wait for it forever. When Python was already
                // running, the end of the block gives the lock back instead.
                if (!wasRunning) released = PyEval_SaveThread();  // later entries take the lock
            }
            (void)released;
            SetScriptThread();
            return true;
        },
        false);
}

// Nothing to free: the host is the static object inside Instance and lives until the process ends.
void PythonScript::Release() {}

bool PythonScript::OnScriptLoad(ICsvScript* table, IResScript*, const char*) { return LoadFunctionTable(table); }

bool PythonScript::OnScriptUpdate(ICsvScript* table, IResScript*, const char*) { return LoadFunctionTable(table); }

// Rebuilds the whole table from columns 0 (key), 1 (file) and 2 (function). Row 0 is skipped, a
// later row with the same key replaces the earlier one, and a null table counts as success and
// leaves the table empty.
bool PythonScript::LoadFunctionTable(ICsvScript* table) {
    m_functions.clear();
    if (table == nullptr) return true;
    for (int row = 1; row < table->Bound(); ++row) {
        ICsvRow* r = table->GetData(row);
        if (r == nullptr) continue;
        const std::string key = (*r)[0].ToString();
        auto f = std::make_shared<tagPyFunction>();
        f->file = (*r)[1].ToString();
        f->func = (*r)[2].ToString();
        // Lowered once here, so calls through the table find their module without converting the
        // name each time.
        f->fileKey = Lower(f->file);
        m_functions[key] = std::move(f);
    }
    return true;
}

// The pointer belongs to the table and dies when the table is next loaded, unless a running call
// still shares the entry.
const tagPyFunction* PythonScript::GetPyFunction(const std::string& key) const {
    auto it = m_functions.find(key);
    return it == m_functions.end() ? nullptr : it->second.get();
}

std::string PythonScript::GetPyFunctionName(const std::string& key) const {
    const tagPyFunction* f = GetPyFunction(key);
    return f ? f->func : std::string();
}

// LoadFromFile makes the entry before it imports and leaves it after a failure, so true means that
// an import was begun, not that it worked.
bool PythonScript::HaveLoadedFile(const std::string& file) const { return m_modules.count(Lower(file)) != 0; }

// Makes the next call read the scripts from disk again. The function table stays, as it holds only
// names.
void PythonScript::ForgetScripts() {
    ScriptGil gil;
    if (Py_IsInitialized() && !m_scriptDir.empty()) {
        // Every module imported from the script folder, whoever imported it.
        PyObject* modules = PyImport_GetModuleDict();  // borrowed
        // A list copied from the dictionary, so entries can be deleted from the dictionary while
        // the loop runs.
        PyObject* items = PyDict_Items(modules);
        for (Py_ssize_t k = 0; items != nullptr && k < PyList_GET_SIZE(items); ++k) {
            PyObject* pair = PyList_GET_ITEM(items, k);
            PyObject* file = PyObject_GetAttrString(PyTuple_GET_ITEM(pair, 1), "__file__");
            const std::string path = TextOf(file);
            Py_XDECREF(file);
            PyErr_Clear();
            // The slash belongs to the prefix: for "/d/Script" the module "/d/Script/Main.py"
            // goes, while "/d/Script2/Main.py" stays. Modules without a file have an empty path
            // and stay too.
            if (path.compare(0, m_scriptDir.size() + 1, m_scriptDir + "/") == 0) PyDict_DelItem(modules, PyTuple_GET_ITEM(pair, 0));
            PyErr_Clear();
        }
        Py_XDECREF(items);
        PyObject* importlib = PyImport_ImportModule("importlib");
        // Python's finders remember folder listings; without this, a script file added since then
        // might not be found.
        PyObject* done = importlib ? PyObject_CallMethod(importlib, "invalidate_caches", nullptr) : nullptr;
        Py_XDECREF(done);
        Py_XDECREF(importlib);
        PyErr_Clear();
    }
    m_modules.clear();
    // Drops only the host's references; an instance that a caller still holds lives on with its
    // old class.
    m_instances.clear();
}

// Takes the pending Python error, clears it and returns it as text with its traceback. It has to
// run right after the failed call, under the lock, since any later Python call could replace the
// error.
std::string PythonScript::GetScriptError() {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    if (value == nullptr && type == nullptr) return "NoError Or Unknown";
    if (value == nullptr) {
        Py_XDECREF(type);
        Py_XDECREF(traceback);
        return "NoError Or Unknown";
    }
    std::string typeName;
    if (type != nullptr && PyType_Check(type)) typeName = reinterpret_cast<PyTypeObject*>(type)->tp_name;
    // Under Python 3 every value is an exception object: its text is str(value), and a
    // syntax error names the file and line it points at.
    std::string valueText;
    // An error that is not yet normalized may carry a plain text here, which is used as it stands.
    if (PyUnicode_Check(value) || PyBytes_Check(value)) {
        ScriptValue::TextFromPython(value, &valueText);
    } else {
        // May replace all three objects, hence the new null tests after it.
        PyErr_NormalizeException(&type, &value, &traceback);
        if (value != nullptr && type != nullptr && PyErr_GivenExceptionMatches(type, PyExc_SyntaxError)) {
            PyObject* msg = PyObject_GetAttrString(value, "msg");
            PyObject* filename = PyObject_GetAttrString(value, "filename");
            PyObject* lineno = PyObject_GetAttrString(value, "lineno");
            PyErr_Clear();
            valueText = TextOf(msg);
            const std::string file = TextOf(filename);
            const long line = lineno != nullptr && PyLong_Check(lineno) ? PyLong_AsLong(lineno) : 0;
            PyErr_Clear();
            char where[48];
            std::snprintf(where, sizeof(where), ", line %ld)", line);
            valueText += " (" + (file.empty() ? std::string("<string>") : file) + where;
            Py_XDECREF(msg);
            Py_XDECREF(filename);
            Py_XDECREF(lineno);
        } else if (value != nullptr) {
            PyObject* text = PyObject_Str(value);
            if (text != nullptr) valueText = TextOf(text);
            Py_XDECREF(text);
            PyErr_Clear();
        }
    }
    std::string text = "Error Message:\r\n" + typeName + ":" + valueText;
    if (traceback != nullptr && PyTraceBack_Check(traceback)) {
        text += "\r\nTraceback:\r\n";
        // The chain runs from the outermost call to the frame that raised the error, so the last
        // line of the text is where it happened.
        for (PyTracebackObject* tb = reinterpret_cast<PyTracebackObject*>(traceback); tb != nullptr;
             tb = tb->tb_next) {
            std::string func, file;
            PyCodeObject* code = tb->tb_frame ? PyFrame_GetCode(tb->tb_frame) : nullptr;
            if (code != nullptr) {
                func = TextOf(code->co_name);
                file = TextOf(code->co_filename);
                Py_DECREF(code);
            }
            long line = 0;
            // Read as an attribute and not from the struct, because the interpreter may work the
            // number out only on access.
            PyObject* lineno = PyObject_GetAttrString(reinterpret_cast<PyObject*>(tb), "tb_lineno");
            if (lineno != nullptr && PyLong_Check(lineno)) line = PyLong_AsLong(lineno);
            Py_XDECREF(lineno);
            PyErr_Clear();
            char buffer[48];
            snprintf(buffer, sizeof(buffer), "(# %ld)\r\n", line);
            text += func + ": " + file + buffer;
        }
    }
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    PyErr_Clear();
    return text;
}

// Needs the lock held by the caller. A failed import leaves an entry with empty holders, so later
// calls do not try again until ForgetScripts clears it.
void PythonScript::LoadFromFile(const std::string& file) {
    const std::string key = Lower(file);
    const std::string name = ModuleName(file);
    if (m_modules.find(key) == m_modules.end()) m_modules[key] = tagModuleDict{key, PyObjectPtr(), PyObjectPtr()};
    // The import runs script code and may let other threads in; this mark tells them to wait and
    // tells the same thread not to.
    Importing()[key] = std::this_thread::get_id();
    PyObject* module = PyImport_ImportModule(name.c_str());
    // Removed before the result is looked at, so waiting threads go on after a failure as well.
    Importing().erase(key);
    if (module == nullptr) {
        const std::string error = GetScriptError();
        if (g_pTrace) g_pTrace->TraceErrorLn("[%s] load from file error [%s]", file, error);
        return;
    }
    // Looked up again, since the imported code may have changed the map, for example through
    // ForgetScripts.
    tagModuleDict& entry = m_modules[key];
    entry.module = GetPythonObjectPtr(module, true);
    entry.dict.Reset(PyModule_GetDict(module));  // borrowed: the holder adds its own reference
}

PyObjectPtr PythonScript::GetDictByFile(const std::string& file) {
    PyObjectPtr dict;
    // The holder adds its own reference, so the dictionary outlives a later ForgetScripts.
    dict.Reset(GetDictByKey(Lower(file), file));
    return dict;
}

// Returns the dictionary of the file's module, importing it on first use, or null. The caller
// holds the lock, which also guards m_modules and the import marks.
PyObject* PythonScript::GetDictByKey(const std::string& key, const std::string& file) {
    auto it = m_modules.find(key);
    if (it == m_modules.end()) {
        LoadFromFile(file);
        it = m_modules.find(key);
        if (it == m_modules.end() || !it->second.module) return nullptr;
    } else if (!it->second.module) {
        // Another thread's first import of the file is under way: wait for it, without the lock.
        for (auto at = Importing().find(key); at != Importing().end() && at->second != std::this_thread::get_id();
             at = Importing().find(key)) {
            // The importing thread needs the lock to finish, so it is free during the sleep. The
            // maps may change meanwhile, and both are searched again afterwards.
            Py_BEGIN_ALLOW_THREADS;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Py_END_ALLOW_THREADS;
        }
        it = m_modules.find(key);
        if (it == m_modules.end() || !it->second.module) {
            if (g_pTrace) g_pTrace->TraceErrorLn("Can Not Find File [%s]", file);
            return nullptr;
        }
    }
    return it->second.dict;  // borrowed from the module entry
}

PyObjectPtr PythonScript::RunFuncByName(const std::string& key, PyObjectPtr args) {
    ScriptGil gil;
    PyObjectPtr result = Guarded(
        [&]() {
            CallSection section([&] { return "RunFuncByName:" + key; });
            auto it = m_functions.find(key);
            // An unknown key gives an empty holder without a trace.
            if (it == m_functions.end()) return PyObjectPtr();
            const std::shared_ptr<const tagPyFunction> f = it->second;  // a call may rebuild the table
            return ProcessRunFunc(*f, args);
        },
        PyObjectPtr());
    args.Reset(nullptr);  // dropped here, under the lock already held
    return result;
}

PyObjectPtr PythonScript::RunFunction(const std::string& file, const std::string& func, PyObjectPtr args) {
    ScriptGil gil;
    PyObjectPtr result = Guarded(
        [&]() {
            // A temporary entry, so the function name is interned anew on each call, while a table
            // entry keeps its name object.
            tagPyFunction f;
            f.file = file;
            f.func = func;
            f.fileKey = Lower(file);
            return ProcessRunFunc(f, args);
        },
        PyObjectPtr());
    args.Reset(nullptr);
    return result;
}

// Runs one function under the lock the caller holds. The dictionary is only borrowed and the
// called script may cause its module entry to be dropped, so nothing uses it after the call.
PyObjectPtr PythonScript::ProcessRunFunc(const tagPyFunction& f, const PyObjectPtr& args) {
    CallSection section([&] { return "ProcessRunFunc:[" + f.file + "]" + f.func; });
    PyObject* dict = GetDictByKey(f.fileKey, f.file);
    if (dict == nullptr) {
        if (g_pTrace) g_pTrace->TraceErrorLn("Function : [%s] %s Run Fail,can't Find pDict", f.file, f.func);
        return PyObjectPtr();
    }
    // Filled on the first call and kept in the entry; an interned name makes the dictionary lookup
    // cheap.
    if (!f.name) {
        PyObject* name = PyUnicode_InternFromString(f.func.c_str());
        if (name != nullptr) f.name = GetPythonObjectPtr(name, true);
    }
    // PyDict_GetItem sets no error for a missing name, so the trace then reads "NoError Or
    // Unknown".
    PyObject* function = f.name ? PyDict_GetItem(dict, f.name) : nullptr;  // borrowed
    if (function == nullptr) {
        const std::string error = GetScriptError();
        if (g_pTrace) g_pTrace->TraceErrorLn("[%s] call function [%s] failed: [%s]", f.file, f.func, error);
        return PyObjectPtr();
    }
    Py_INCREF(function);  // the call may rebind the name
    PyObject* result = PyObject_CallObject(function, args);  // a non-tuple is a TypeError
    Py_DECREF(function);
    if (result == nullptr) {
        const std::string error = GetScriptError();
        if (g_pTrace) g_pTrace->TraceErrorLn("[%s] call function [%s] failed: [%s]", f.file, f.func, error);
        return PyObjectPtr();
    }
    return GetPythonObjectPtr(result, true);
}

PyObjectPtr PythonScript::CreateClassObject(const std::string& file) {
    ScriptGil gil;
    return Guarded(
        [&]() {
            PyObjectPtr dict = GetDictByFile(file);
            if (!dict) return PyObjectPtr();
            const std::string name = ModuleName(file);
            // The class must carry the file's name, case included: "UI/Main.py" has to define
            // Main.
            PyObject* cls = PyDict_GetItemString(dict, name.c_str());  // borrowed
            if (cls == nullptr) {
                if (g_pTrace) g_pTrace->TraceErrorLn("[%s] Cant find class: %s", file, name);
                return PyObjectPtr();
            }
            // A name bound to something other than a class is refused like a constructor that
            // fails.
            PyObject* instance = PyType_Check(cls) ? PyObject_CallNoArgs(cls) : nullptr;
            if (instance == nullptr) {
                PyErr_Clear();
                if (g_pTrace) g_pTrace->TraceErrorLn("[%s] cant create instance: %s", file, name);
                return PyObjectPtr();
            }
            PyObjectPtr holder = GetPythonObjectPtr(instance, true);
            // The host's own reference keeps the instance alive until DestoryClass or
            // ForgetScripts, even if the caller drops the returned holder.
            m_instances.push_back(holder);
            return holder;
        },
        PyObjectPtr());
}

// Gives up the host's reference; the object itself goes when the last other holder does. An
// instance that is not in the list is ignored.
void PythonScript::DestoryClass(PyObjectPtr instance) {
    ScriptGil gil;
    if (!instance) return;
    auto it = std::find(m_instances.begin(), m_instances.end(), instance);
    if (it != m_instances.end()) m_instances.erase(it);
}

// Unlike RunFunction, it accepts arguments that are no tuple: CallMethodWith passes such an object
// on as the single argument.
PyObjectPtr PythonScript::RunClassFunction(PyObjectPtr instance, const std::string& method, PyObjectPtr args) {
    ScriptGil gil;
    PyObjectPtr result = Guarded([&]() { return ProcessInstanceRunFunc(instance, method, args); }, PyObjectPtr());
    instance.Reset(nullptr);  // both dropped under the lock already held
    args.Reset(nullptr);
    return result;
}

PyObjectPtr PythonScript::ProcessInstanceRunFunc(const PyObjectPtr& instance, const std::string& method,
                                                 const PyObjectPtr& args) {
    if (!instance) return PyObjectPtr();
    const std::string className = GetClassNameFromInstance(instance);
    CallSection section([&] { return "ProcessInstanceRunFunc:[" + className + "]" + method; });
    PyObject* result = nullptr;
    // Finds methods of the class and its bases and binds the instance, so the arguments do not
    // include self.
    PyObject* bound = PyObject_GetAttrString(instance, method.c_str());
    if (bound != nullptr) {
        result = CallMethodWith(bound, args);
        Py_DECREF(bound);
    }
    // Covers both a missing method and a call that raised; either leaves the error GetScriptError
    // reads.
    if (result == nullptr) {
        const std::string error = GetScriptError();
        if (g_pTrace) g_pTrace->TraceErrorLn("class [%s] call function [%s] failed: [%s]", className, method, error);
        return PyObjectPtr();
    }
    return GetPythonObjectPtr(result, true);
}

std::string PythonScript::GetClassNameFromInstance(PyObjectPtr instance) {
    ScriptGil gil;
    if (!instance) return std::string();
    std::string name;
    PyObject* cls = PyObject_GetAttrString(instance, "__class__");
    PyObject* text = cls ? PyObject_GetAttrString(cls, "__name__") : nullptr;
    name = TextOf(text);
    Py_XDECREF(text);
    Py_XDECREF(cls);
    PyErr_Clear();
    return name;
}

// Runs statements in the "__main__" module, so names defined by one text are there for the next.
// ForgetScripts removes only modules from the script folder.
bool PythonScript::RunString(const std::string& code) {
    ScriptGil gil;
    return Guarded(
        [&]() {
            std::string source;
            source.reserve(code.size());
            for (size_t k = 0; k < code.size(); ++k) {
                // "a\r\nb" becomes "a\nb"; a carriage return without a line feed after it is kept.
                if (code[k] == '\r' && k + 1 < code.size() && code[k + 1] == '\n') continue;
                source += code[k];
            }
            PyObject* main = PyImport_AddModule("__main__");  // borrowed
            PyObject* dict = main ? PyModule_GetDict(main) : nullptr;
            if (dict == nullptr) {
                PyErr_Clear();
                if (g_pTrace) g_pTrace->TraceErrorLn("Custom String error 1");
                return false;
            }
            // In file mode the result is None on success, so a value computed by the text is not
            // handed back.
            PyObject* result = PyRun_String(source.c_str(), Py_file_input, dict, dict);
            if (result == nullptr) {
                PyErr_Clear();
                if (g_pTrace) g_pTrace->TraceErrorLn("Custom String error 2");
                return false;
            }
            Py_DECREF(result);
            return true;
        },
        false);
}

// Pass steal as true for a new reference and false for a borrowed one. Null gives an empty holder.
PyObjectPtr PythonScript::GetPythonObjectPtr(PyObject* obj, bool steal) {
    PyObjectPtr holder;
    if (obj == nullptr) return holder;
    ScriptGil gil;
    // The holder counts the object before the caller's count is dropped: a new object goes from 1
    // to 2 and back to 1. The other order could free it in between.
    holder.Reset(obj);
    if (steal) Py_DECREF(obj);
    return holder;
}

// Returns null when Create fails. The pointer is to the one static host, so the caller must not
// delete it, and a second call returns the same object.
IScript* CreateScriptModule(const std::string& scriptDir) {
    PythonScript& host = PythonScript::Instance();
    if (!host.Create(scriptDir)) return nullptr;
    return &host;
}
