#pragma once
// Conversions between native values and Python objects shared by the host, the
// callbacks and the script modules. All need the interpreter lock.
#include <Python.h>

#include <cstddef>
#include <string>

namespace ScriptValue {

// str decoded from UTF-8 with "surrogateescape" (bytes that are not UTF-8 survive);
// None for null. New reference, null with a Python error on failure.
PyObject* TextToPython(const char* text);
PyObject* TextToPython(const char* text, size_t length);
// bytes of exactly `length` bytes (NUL bytes kept); None for null data.
PyObject* BytesToPython(const char* data, size_t length);

// The bytes of a str (encoded to UTF-8 with "surrogateescape") or of a bytes object.
// False, with nothing set, for any other object (and for null).
bool TextFromPython(PyObject* obj, std::string* out);

// The native objects the scripts own (made for them and not yet deleted), by address and
// type name, shared by every module: only these may a script's delete_X free.
void NoteScriptOwned(const void* object, const char* type);
bool IsScriptOwned(const void* object, const char* type);
void ForgetScriptOwned(const void* object);

}  // namespace ScriptValue
