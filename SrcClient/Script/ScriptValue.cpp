#include "ScriptValue.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace ScriptValue {

PyObject* TextToPython(const char* text) {
    if (text == nullptr) Py_RETURN_NONE;
    return TextToPython(text, std::strlen(text));
}

PyObject* TextToPython(const char* text, size_t length) {
    if (text == nullptr) Py_RETURN_NONE;
    return PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(length), "surrogateescape");
}

PyObject* BytesToPython(const char* data, size_t length) {
    if (data == nullptr) Py_RETURN_NONE;
    return PyBytes_FromStringAndSize(data, static_cast<Py_ssize_t>(length));
}

bool TextFromPython(PyObject* obj, std::string* out) {
    if (obj == nullptr) return false;
    if (PyBytes_Check(obj)) {
        out->assign(PyBytes_AS_STRING(obj), static_cast<size_t>(PyBytes_GET_SIZE(obj)));
        return true;
    }
    if (PyUnicode_Check(obj)) {
        PyObject* bytes = PyUnicode_AsEncodedString(obj, "utf-8", "surrogateescape");
        if (bytes == nullptr) {
            PyErr_Clear();
            return false;
        }
        out->assign(PyBytes_AS_STRING(bytes), static_cast<size_t>(PyBytes_GET_SIZE(bytes)));
        Py_DECREF(bytes);
        return true;
    }
    return false;
}

namespace {
// Touched only under the interpreter lock.
std::unordered_map<const void*, std::string>& Owned() {
    static auto* owned = new std::unordered_map<const void*, std::string>();
    return *owned;
}
}  // namespace

void NoteScriptOwned(const void* object, const char* type) {
    if (object != nullptr) Owned()[object] = type ? type : "";
}

bool IsScriptOwned(const void* object, const char* type) {
    const auto it = Owned().find(object);
    return it != Owned().end() && it->second == (type ? type : "");
}

void ForgetScriptOwned(const void* object) { Owned().erase(object); }

}  // namespace ScriptValue
