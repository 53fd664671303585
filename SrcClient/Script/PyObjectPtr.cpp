#include <Python.h>

#include "IScript.h"
#include "ScriptThread.h"

PyObjectPtr::PyObjectPtr(const PyObjectPtr& other) : m_obj(other.m_obj) {
    if (m_obj == nullptr) return;
    ScriptGil gil;
    Py_INCREF(m_obj);
}

PyObjectPtr::~PyObjectPtr() {
    if (m_obj == nullptr) return;
    ScriptGil gil;
    Py_DECREF(m_obj);
}

void PyObjectPtr::Reset(const PyObjectPtr& other) {
    if (this == &other) return;
    Reset(other.m_obj);
}

void PyObjectPtr::Reset(PyObject* obj) {
    if (obj == m_obj) return;
    ScriptGil gil;
    Py_XINCREF(obj);
    PyObject* old = m_obj;
    m_obj = obj;
    Py_XDECREF(old);  // last: the old object's deallocator may reach this holder
}

PyObjectPtr& PyObjectPtr::operator=(PyObjectPtr&& other) {
    if (this == &other) return *this;
    PyObject* old = m_obj;
    m_obj = other.m_obj;
    other.m_obj = nullptr;
    if (old != nullptr) {
        ScriptGil gil;
        Py_DECREF(old);  // last: the old object's deallocator may reach this holder
    }
    return *this;
}
