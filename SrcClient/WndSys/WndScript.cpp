/*
 * Links windows to the Python scripts: it packs a window's mark and name into an argument tuple,
 * and finds the script object of the form a window belongs to.
 */
#include "WndScript.h"

#include <Python.h>

#include <cstring>

#include "IWndSystemServiceProvider.h"
#include "ScriptMark.h"
#include "ScriptValue.h"
#include "XMainWnd.h"

namespace WndScript {

IScript* Host() { return g_pwsProvider ? g_pwsProvider->GetScript() : nullptr; }

PyObjectPtr MarkNameArgs(const XWindow* window, const char* name) {
    IScript* host = Host();
    if (!host || !Py_IsInitialized()) return PyObjectPtr();
    // The calling thread may not hold the interpreter lock, and no Python object may be touched
    // without it.
    PyGILState_STATE gil = PyGILState_Ensure();
    const char* text = name ? name : "";
    PyObject* mark = PyLong_FromSsize_t(static_cast<Py_ssize_t>(MakeMark(window)));
    PyObject* str = ScriptValue::TextToPython(text);
    PyObject* tuple = (mark && str) ? PyTuple_Pack(2, mark, str) : nullptr;
    // PyTuple_Pack takes its own references, so ours are dropped whether or not the tuple was
    // made.
    Py_XDECREF(mark);
    Py_XDECREF(str);
    // An exception left pending would surface in some later, unrelated Python call.
    if (!tuple) PyErr_Clear();
    PyGILState_Release(gil);
    return host->GetPythonObjectPtr(tuple, true);
}

PyObjectPtr FormObject(XWindow* window) {
    for (XWindow* w = window; w; w = w->GetParent())
        if (w->IsMainWindow()) return static_cast<XMainWnd*>(w)->GetPyClassObject();
    return PyObjectPtr();
}

}  // namespace WndScript
