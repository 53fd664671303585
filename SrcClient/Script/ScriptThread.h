#pragma once
// The interpreter lock and the one thread that runs the scripts.
#include <Python.h>

// Holds the interpreter lock for its scope; does nothing before the interpreter starts.
class ScriptGil {
public:
    ScriptGil() : m_held(Py_IsInitialized() != 0) {
        if (m_held) m_state = PyGILState_Ensure();
    }
    ~ScriptGil() {
        if (m_held) PyGILState_Release(m_state);
    }
    ScriptGil(const ScriptGil&) = delete;
    ScriptGil& operator=(const ScriptGil&) = delete;

private:
    bool m_held;
    PyGILState_STATE m_state{};
};

// The calling thread becomes the script thread (the host's start, then the main loop).
void SetScriptThread();
// True on the script thread, and on every thread while none is set.
bool IsScriptThread();
