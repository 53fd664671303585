// Conventions shared by every script module: argument conversions and their refusal
// texts, results, native exceptions, and the helper containers.
%{
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "IpyBytes.h"
#include "ScriptValue.h"
%}

%include <std_string.i>
%include <std_vector.i>
%include <std_pair.i>

// Text fields are values; vector fields stay wrapped vectors.
%naturalvar std::string;

// A dispatcher that finds no form raises NotImplementedError with the accepted forms
// (the build points the generated dispatchers here).
%{
static void Ipy_RaiseOverloadError(const char* message) {
  PyErr_Clear();
  PyErr_SetString(PyExc_NotImplementedError, message);
}
%}

// Proxy classes bind module functions as methods through this.
%wrapper %{
static PyObject* Ipy_InstanceMethod(PyObject*, PyObject* args) {
  PyObject* func = NULL;
  if (!PyArg_ParseTuple(args, "O:SWIG_PyInstanceMethod_New", &func)) return NULL;
  return PyInstanceMethod_New(func);
}
%}
%native(SWIG_PyInstanceMethod_New) Ipy_InstanceMethod;

%define IPY_TYPE_ERROR
SWIG_exception_fail(SWIG_TypeError, "in method '" "$symname" "', argument " "$argnum"" of type '" "$type""'")
%enddef

// int (and long, as the 32-bit device has it): an int in the signed 32-bit range.
%typemap(in) int, long {
  if (!PyLong_Check($input)) IPY_TYPE_ERROR;
  int overflow = 0;
  long long value = PyLong_AsLongLongAndOverflow($input, &overflow);
  if (overflow != 0 || value < INT_MIN || value > INT_MAX || (value == -1 && PyErr_Occurred())) {
    PyErr_Clear();
    IPY_TYPE_ERROR;
  }
  $1 = ($1_ltype)value;
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_INTEGER) int, long {
  int overflow = 0;
  long long value = PyLong_Check($input) ? PyLong_AsLongLongAndOverflow($input, &overflow) : 0;
  if (PyErr_Occurred()) PyErr_Clear();
  $1 = PyLong_Check($input) && overflow == 0 && value >= INT_MIN && value <= INT_MAX;
}

// Marks: native addresses at full pointer width.
%typemap(in) intptr_t {
  if (!PyLong_Check($input)) IPY_TYPE_ERROR;
  int overflow = 0;
  long long value = PyLong_AsLongLongAndOverflow($input, &overflow);
  if (overflow != 0 || (value == -1 && PyErr_Occurred())) {
    PyErr_Clear();
    IPY_TYPE_ERROR;
  }
  $1 = (intptr_t)value;
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_INT64) intptr_t {
  int overflow = 0;
  if (PyLong_Check($input)) PyLong_AsLongLongAndOverflow($input, &overflow);
  if (PyErr_Occurred()) PyErr_Clear();
  $1 = PyLong_Check($input) && overflow == 0;
}
%typemap(out) intptr_t { $result = PyLong_FromLongLong((long long)$1); }
%typemap(varout) intptr_t { $result = PyLong_FromLongLong((long long)$1); }
%typemap(varin) intptr_t {
  int overflow = 0;
  long long value = PyLong_Check($input) ? PyLong_AsLongLongAndOverflow($input, &overflow) : 0;
  if (!PyLong_Check($input) || overflow != 0 || (value == -1 && PyErr_Occurred())) {
    PyErr_Clear();
    SWIG_exception_fail(SWIG_TypeError, "in variable '""$name""' of type '""$type""'");
  }
  $1 = (intptr_t)value;
}

// bool: any object, by its truth value.
%typemap(in) bool {
  int truth = PyObject_IsTrue($input);
  if (truth < 0) {
    PyErr_Clear();
    IPY_TYPE_ERROR;
  }
  $1 = truth != 0;
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_BOOL) bool "$1 = 1;"

// Texts: bytes passed as they are, str encoded to UTF-8 with "surrogateescape",
// None as a null text.
%typemap(in) const char* (PyObject* encoded = NULL) {
  if ($input == Py_None) {
    $1 = NULL;
  } else if (PyBytes_Check($input)) {
    $1 = ($1_ltype)PyBytes_AS_STRING($input);
  } else if (PyUnicode_Check($input)) {
    encoded = PyUnicode_AsEncodedString($input, "utf-8", "surrogateescape");
    if (encoded == NULL) {
      PyErr_Clear();
      IPY_TYPE_ERROR;
    }
    $1 = ($1_ltype)PyBytes_AS_STRING(encoded);
  } else {
    IPY_TYPE_ERROR;
  }
}
%typemap(freearg) const char* { Py_XDECREF(encoded$argnum); }
%typemap(typecheck, precedence=SWIG_TYPECHECK_STRING) const char* {
  $1 = $input == Py_None || PyBytes_Check($input) || PyUnicode_Check($input);
}
%typemap(out) const char* { $result = ScriptValue::TextToPython($1); }
%apply const char* { char* };

// std::string (record text fields too): bytes or str, copied.
%typemap(in) std::string {
  if (!ScriptValue::TextFromPython($input, &$1)) IPY_TYPE_ERROR;
}
%typemap(in) const std::string& (std::string text) {
  if (!ScriptValue::TextFromPython($input, &text)) IPY_TYPE_ERROR;
  $1 = &text;
}
%typemap(freearg) std::string, const std::string& "";
%typemap(typecheck, precedence=SWIG_TYPECHECK_STRING) std::string, const std::string& {
  $1 = PyBytes_Check($input) || PyUnicode_Check($input);
}
%typemap(out) std::string { $result = ScriptValue::TextToPython($1.data(), $1.size()); }
%typemap(out) const std::string& { $result = ScriptValue::TextToPython($1->data(), $1->size()); }
%typemap(varout) std::string { $result = ScriptValue::TextToPython($1.data(), $1.size()); }

// Packet data: a bytes object, borrowed for the call; its NUL bytes are kept.
%typemap(in) IpyBytes {
  if (!PyBytes_Check($input)) SWIG_exception_fail(SWIG_TypeError, "in method '" "$symname" "', argument " "$argnum"" of type 'char const *'");
  $1.data = PyBytes_AS_STRING($input);
  $1.size = (size_t)PyBytes_GET_SIZE($input);
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_STRING) IpyBytes { $1 = PyBytes_Check($input); }
struct IpyBytes;
typedef long intptr_t;

// A native exception leaving an operation is a RuntimeError whose value is 0.
%exception {
  try {
    $action
  } catch (...) {
    PyObject* zero = PyLong_FromLong(0);
    PyErr_SetObject(PyExc_RuntimeError, zero);
    Py_XDECREF(zero);
    SWIG_fail;
  }
}

%template(IntVector) std::vector<int>;
%template(DoubleVector) std::vector<double>;
%template(PairInt) std::pair<int, int>;

%typemap(varin) std::string {
  if (!ScriptValue::TextFromPython($input, &$1)) SWIG_exception_fail(SWIG_TypeError, "in variable '""$name""' of type '""$type""'");
}
