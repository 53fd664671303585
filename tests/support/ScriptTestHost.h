#pragma once
// Starts the real embedded Python script host over a fresh script folder, with the
// function table and script files a test gives, and reads back what scripts recorded.
//
//   ScriptTestHost host;
//   host.RecordKeys({"OnHeroArrive"});          // rows that record their calls
//   ASSERT_TRUE(host.Start());
//   ScriptCallbacks::OnHeroArrive(creature);
//   EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('OnHeroArrive', 1234)"}));
//
// Recorded calls are the repr() of (name, *args). `NewRecorder()` gives a script object
// whose every method records ("method", *args) the same way (for window events).
// The host installs a service object as gp (and g_pGlobal) unless one is set; its
// accessors answer the script host, the script manager, the IO server and whatever the
// test puts in `services`. A test that set gp itself answers GetScript() with &Host().
#include <Python.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "Engine/FileUtils.h"
#include "FileSystem/IoServer.h"
#include "BasicClientGlobal.h"
#include "PythonScript.h"
#include "ScriptThread.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"
#include "script/ScriptUpdateManager.h"
#include "support/RecordingTrace.h"

// The services a test may hand to map or window code through gp.
struct ScriptTestServices {
    IMapView* mapView = nullptr;
    IDisplayMgr* displayMgr = nullptr;
    ISoundEngine* soundEngine = nullptr;
    ITimeAxis* timeAxis = nullptr;
    ITTFont* font = nullptr;
    ITTFont* outlineFont = nullptr;
    IDisplayMode* displayMode = nullptr;
    ICanvas* canvas = nullptr;
    bool editorMode = false;
    boost::shared_ptr<ICreatureView> hero;
};

class ScriptTestGlobal : public BasicClientGlobal {
public:
    explicit ScriptTestGlobal(ScriptTestServices* s) : m_s(s) {}
    IIoServer* GetIoServer() override { return IoServer::GetInstance(); }
    IScriptUpdateManager* GetScriptManager() override { return ScriptUpdateManager::GetInstance(); }
    boost::shared_ptr<ICreatureView> GetHero() override { return m_s->hero; }
    IMapView* GetMapView() override { return m_s->mapView; }
    ITimeAxis* GetTimeAxis() override { return m_s->timeAxis; }
    ITTFont* GetTTFont() override { return m_s->font; }
    ITTFont* GetTTFontWithOutline() override { return m_s->outlineFont; }
    ISoundEngine* GetSoundEngine() override { return m_s->soundEngine; }
    ITrace* GetTrace() override { return g_pTrace; }
    IDisplayMgr* GetDisplayMgr() override { return m_s->displayMgr; }
    bool IsEditorMode() override { return m_s->editorMode; }
    IDisplayMode* GetDisplayMode() override { return m_s->displayMode; }
    IScript* GetScript() override { return script; }
    void SetHero(boost::shared_ptr<ICreatureView> hero) override { m_s->hero = hero; }
    ICanvas* GetCanvas() override { return m_s->canvas; }
    enGameInitState GetCurStage() override { return eGameInit_Running; }

    IScript* script = nullptr;

private:
    ScriptTestServices* m_s;
};

class ScriptTestHost {
public:
    ScriptTestHost() : m_global(&services) {
        static std::atomic<int> counter{0};
        const char* tmp = std::getenv("BRISK_TEST_TMP");
        m_root = std::string(tmp ? tmp : "/tmp") + "/script-" + std::to_string(getpid()) + "-" +
                 std::to_string(std::random_device()()) + "-" + std::to_string(counter++);
        boost::filesystem::remove_all(m_root);
        boost::filesystem::create_directories(m_root + "/write");
        m_oldWritable = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(m_root + "/write/");
        g_useSimulateDirectory = true;
        if (gp == nullptr) {
            gp = g_pGlobal = &m_global;
            m_ownsGlobal = true;
        }
    }

    ~ScriptTestHost() {
        PythonScript::Instance().ForgetScripts();
        if (m_ownsGlobal) gp = g_pGlobal = nullptr;
        ResourceLoadThread::GetInstance()->Release();
        engine::FileUtils::getInstance()->setWritablePath(m_oldWritable);
        boost::system::error_code ec;
        boost::filesystem::remove_all(m_root, ec);
    }

    // A row of the function table: key → file, function.
    void AddFunction(const std::string& key, const std::string& file, const std::string& function) {
        m_rows.push_back(key + "\t" + file + "\t" + function);
    }
    // Rows whose functions record (key, *args) in Recorder.py.
    void RecordKeys(std::initializer_list<std::string> keys) {
        for (const std::string& k : keys) {
            AddFunction(k, "Recorder.py", "record_" + k);
            m_recorded.push_back(k);
        }
    }
    // A script file of the script folder ("name.py").
    void AddScript(const std::string& file, const std::string& source) { m_scripts[file] = source; }
    // Without a function table the host does not start.
    void OmitFunctionTable() { m_omitTable = true; }

    std::string ScriptDir() const { return m_root + "/write/Data/Script"; }
    std::string WritableDir() const { return m_root + "/write/"; }

    // Writes the files and starts the host on "Data/Script"; false when it did not start.
    bool Start() {
        std::string recorder = "calls = []\n";
        for (const std::string& k : m_recorded)
            recorder += "def record_" + k + "(*args):\n    calls.append(('" + k + "',) + args)\n";
        recorder +=
            "class Recorder:\n"
            "    def __getattr__(self, name):\n"
            "        if name.startswith('__'): raise AttributeError(name)\n"
            "        return lambda *args: calls.append((name,) + args)\n";
        if (m_scripts.find("Recorder.py") == m_scripts.end()) m_scripts["Recorder.py"] = recorder;
        for (auto& s : m_scripts) Write(ScriptDir() + "/" + s.first, s.second);
        if (!m_omitTable) {
            std::string table = "Key\tFile\tFunction\nkey\tfile\tfunction\n";
            for (const std::string& r : m_rows) table += r + "\n";
            Write(WritableDir() + "Data/Configs/PyFunction.txt", table);
        }
        if (!IoServer::GetInstance()->Create()) return false;
        PythonScript::Instance().ForgetScripts();
        IScript* s = CreateScriptModule("Data/Script");
        m_global.script = s;
        if (s == nullptr)  // the trace says why
            for (const std::string& line : trace.Texts()) std::fprintf(stderr, "ScriptTestHost: %s\n", line.c_str());
        return s != nullptr;
    }

    PythonScript& Host() { return PythonScript::Instance(); }

    // repr() of each recorded call, oldest first.
    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        ScriptGil gil;
        PyObject* module = PyImport_ImportModule("Recorder");
        PyObject* calls = module ? PyObject_GetAttrString(module, "calls") : nullptr;
        if (calls != nullptr && PyList_Check(calls))
            for (Py_ssize_t k = 0; k < PyList_GET_SIZE(calls); ++k) out.push_back(Repr(PyList_GET_ITEM(calls, k)));
        Py_XDECREF(calls);
        Py_XDECREF(module);
        PyErr_Clear();
        return out;
    }
    void ClearCalls() { Host().RunString("import Recorder\nRecorder.calls.clear()\n"); }

    // A new script object whose methods record their calls.
    PyObjectPtr NewRecorder() { return Host().CreateClassObject("Recorder.py"); }

    // repr() of a Python expression evaluated in __main__; "<error>" when it raises.
    std::string Eval(const std::string& expression) {
        ScriptGil gil;
        PyObject* main = PyImport_AddModule("__main__");
        PyObject* dict = main ? PyModule_GetDict(main) : nullptr;
        PyObject* value = dict ? PyRun_String(expression.c_str(), Py_eval_input, dict, dict) : nullptr;
        if (value == nullptr) {
            PyErr_Clear();
            return "<error>";
        }
        std::string text = Repr(value);
        Py_DECREF(value);
        return text;
    }

    static std::string Repr(PyObject* obj) {
        ScriptGil gil;
        PyObject* r = obj ? PyObject_Repr(obj) : nullptr;
        Py_ssize_t n = 0;
        const char* s = r ? PyUnicode_AsUTF8AndSize(r, &n) : nullptr;
        std::string text = s ? std::string(s, static_cast<size_t>(n)) : std::string("<error>");
        Py_XDECREF(r);
        PyErr_Clear();
        return text;
    }

    ScriptTestServices services;
    RecordingTrace trace;

private:
    static void Write(const std::string& path, const std::string& bytes) {
        boost::filesystem::create_directories(boost::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    ResourceMgr m_resources;
    ScriptTestGlobal m_global;
    std::string m_root;
    std::string m_oldWritable;
    bool m_ownsGlobal = false;
    bool m_omitTable = false;
    std::vector<std::string> m_rows;
    std::vector<std::string> m_recorded;
    std::map<std::string, std::string> m_scripts;
};
