#pragma once
// The script host interface and the holder of one Python object reference.
// Python.h is not needed here: PyObject is only declared.
#include <string>

struct _object;
typedef _object PyObject;

// Holds one reference to a Python object, or nothing. Every operation takes the
// interpreter lock itself, so a holder may be copied or dropped on any thread.
class PyObjectPtr {
public:
    PyObjectPtr() : m_obj(nullptr) {}
    PyObjectPtr(const PyObjectPtr& other);
    // Moving hands the reference over without the lock.
    PyObjectPtr(PyObjectPtr&& other) noexcept : m_obj(other.m_obj) { other.m_obj = nullptr; }
    ~PyObjectPtr();

    void Reset(const PyObjectPtr& other);
    void Reset(PyObject* obj);
    PyObjectPtr& operator=(const PyObjectPtr& other) {
        Reset(other);
        return *this;
    }
    PyObjectPtr& operator=(PyObjectPtr&& other);

    bool operator!() const { return m_obj == nullptr; }
    bool operator==(const PyObjectPtr& other) const { return m_obj == other.m_obj; }
    operator PyObject*() const { return m_obj; }

private:
    PyObject* m_obj;
};

// Native code calls the scripts only through this host. Every failure is a trace
// error line and an empty result, never an exception.
class IScript {
public:
    virtual bool Create(const std::string& scriptDir) = 0;
    virtual void Release() = 0;
    virtual bool RunString(const std::string& code) = 0;
    // By key of "Data/Configs/PyFunction.txt"; `args` empty or a tuple.
    virtual PyObjectPtr RunFuncByName(const std::string& key, PyObjectPtr args) = 0;
    virtual PyObjectPtr RunFunction(const std::string& file, const std::string& func, PyObjectPtr args) = 0;
    virtual PyObjectPtr CreateClassObject(const std::string& file) = 0;
    virtual void DestoryClass(PyObjectPtr instance) = 0;
    virtual PyObjectPtr RunClassFunction(PyObjectPtr instance, const std::string& method, PyObjectPtr args) = 0;
    virtual std::string GetClassNameFromInstance(PyObjectPtr instance) = 0;
    // With `steal` the holder takes over the caller's reference; null gives an empty holder.
    virtual PyObjectPtr GetPythonObjectPtr(PyObject* obj, bool steal) = 0;
};

// Starts the one script host over a script folder; null when it cannot start.
IScript* CreateScriptModule(const std::string& scriptDir);
