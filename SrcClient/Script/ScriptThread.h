#pragma once
// The interpreter lock and the one thread that runs the scripts.
#include <Python.h>

// Holds the interpreter lock for its scope; does nothing before the interpreter starts.
// Within an outer holder on the same thread it only counts: the lock is taken once. (Code
// that lets the lock go inside a holder must not make holders until it takes it back.)
class ScriptGil {
public:
    ScriptGil() {
        if (t_depth > 0) {
            ++t_depth;
            m_nested = true;
            return;
        }
        m_held = Py_IsInitialized() != 0;
        if (!m_held) return;
        m_state = PyGILState_Ensure();
        ++t_depth;
    }
    ~ScriptGil() {
        if (!m_nested && !m_held) return;
        --t_depth;
        if (m_held) PyGILState_Release(m_state);
    }
    ScriptGil(const ScriptGil&) = delete;
    ScriptGil& operator=(const ScriptGil&) = delete;

private:
    static inline thread_local int t_depth = 0;  // holders open on this thread
    bool m_held = false;
    bool m_nested = false;
    PyGILState_STATE m_state{};
};

// The calling thread becomes the script thread (the host's start, then the main loop).
void SetScriptThread();
// True on the script thread, and on every thread while none is set.
bool IsScriptThread();
