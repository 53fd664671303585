/*
 * Starts the Python script host and later asks its scripts to build forms. RunSampleScripts has to
 * come first: it registers the modules, creates the host on Data/Script and keeps it in one
 * HostGlobal, where HostScript and BuildScriptForm find it. A form comes back from Python as an
 * integer mark, which is then resolved to a window.
 */
#include "ScriptFrame.h"

#include <Python.h>

#include "Display/DisplayMgr.h"
#include "ITimeAxis.h"

#include "FileSystem/IoServer.h"
#include "BasicClientGlobal.h"
#include "ITrace.h"
#include "ScriptCallbacks.h"
#include "ScriptMark.h"
#include "ScriptModuleList.h"
#include "ScriptValue.h"
#include "script/ScriptUpdateManager.h"

namespace {

// The host's stand-in for the shell's services: the IO server, the script manager
// and the script host.
class HostGlobal : public BasicClientGlobal {
public:
    IIoServer* GetIoServer() override { return IoServer::GetInstance(); }
    IScriptUpdateManager* GetScriptManager() override { return ScriptUpdateManager::GetInstance(); }
    ITrace* GetTrace() override { return g_pTrace; }
    // Windows made while a form script runs start their animations and timers here.
    ITimeAxis* GetTimeAxis() override { return g_pTimeAxis; }
    IDisplayMgr* GetDisplayMgr() override { return DisplayMgr::GetInstance(); }
    IScript* GetScript() override { return script; }
    enGameInitState GetCurStage() override { return eGameInit_Running; }

    // Stays null until RunSampleScripts has created the host; BuildScriptForm answers an empty
    // pointer in that case.
    IScript* script = nullptr;
};

HostGlobal& Global() {
    // Built on first use and kept until the program ends, so the script pointer outlasts the call
    // that set it.
    static HostGlobal global;
    return global;
}

}  // namespace

IScript* HostScript() { return Global().script; }

XWindowPtr BuildScriptForm(const std::string& name) {
    IScript* script = HostScript();
    if (!script) return XWindowPtr();
    // The module's operations reach the shell's services through gp while the script runs.
    IClientGlobal* previous = gp;
    gp = g_pGlobal = &Global();
    PyObjectPtr args;
    long long mark = 0;
    {
        PyGILState_STATE gil = PyGILState_Ensure();
        PyObject* text = ScriptValue::TextToPython(name.c_str());
        // PyTuple_Pack takes its own reference to text, so the one held here is dropped whether or
        // not the tuple was made.
        PyObject* tuple = text ? PyTuple_Pack(1, text) : nullptr;
        Py_XDECREF(text);
        if (!tuple) PyErr_Clear();
        PyGILState_Release(gil);
        args = script->GetPythonObjectPtr(tuple, true);
    }
    PyObjectPtr result = script->RunFunction("HostForms.py", "build", args);
    {
        PyGILState_STATE gil = PyGILState_Ensure();
        PyObject* value = result;
        // An answer that is no integer leaves the mark at 0.
        if (value && PyLong_Check(value)) mark = PyLong_AsLongLong(value);
        if (PyErr_Occurred()) PyErr_Clear();
        PyGILState_Release(gil);
    }
    gp = g_pGlobal = previous;
    XWindow* form = LookupMarkAs<XWindow>(static_cast<intptr_t>(mark), "XWindow");
    if (!form) {
        if (g_pTrace) g_pTrace->TraceErrorLn("brisk_host: the sample scripts built no form %s", name);
        return XWindowPtr();
    }
    return form->GetSharedPtr();
}

std::string RunSampleScripts() {
    HostGlobal& global = Global();
    gp = g_pGlobal = &global;
    IPY_RegisterModules();
    global.script = CreateScriptModule("Data/Script");
    std::string answer;
    if (global.script != nullptr) {
        ScriptCallbacks::GPLogInActivate();
        // The packet contains a zero byte, so its length is passed along: sizeof gives 4, where a
        // string length would stop at 2.
        const char packet[] = {'\x01', '\x02', '\0', 'x'};
        answer = ScriptCallbacks::OnParsePack(packet, sizeof(packet));
    }
    // The service pointers are cleared although the host lives on; BuildScriptForm sets them again
    // for the time of its own call.
    gp = g_pGlobal = nullptr;
    return answer;
}
