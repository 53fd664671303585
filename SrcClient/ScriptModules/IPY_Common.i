// Conventions shared by every script module: argument conversions and their refusal
// texts, results, native exceptions, and the helper containers.
%{
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "ITrace.h"
#include "IpyBytes.h"
#include "ScriptThread.h"
#include "ScriptValue.h"
%}

// Only an object made for the script (by new_X, or a result handed over as the script's)
// may a script delete; a reference a function returned into another object may not.
%{
static PyObject* Ipy_NewPointerObj(void* ptr, swig_type_info* type, int flags) {
  PyObject* obj = SWIG_Python_NewPointerObj(NULL, ptr, type, flags);
  if (obj != NULL && (flags & SWIG_POINTER_OWN)) ScriptValue::NoteScriptOwned(ptr, type ? type->name : NULL);
  return obj;
}
#undef SWIG_NewPointerObj
#define SWIG_NewPointerObj(ptr, type, flags) Ipy_NewPointerObj(ptr, type, flags)
static bool Ipy_OwnsObject(PyObject* obj) {
  SwigPyObject* held = SWIG_Python_GetSwigThis(obj);
  if (held == NULL || held->ptr == NULL) return true;  // refused as null further on
  return ScriptValue::IsScriptOwned(held->ptr, held->ty ? held->ty->name : NULL);
}
%}

// SWIG's iterator functions (SwigPyIterator_*, declared by the containers' includes
// below) follow the rules of every generated function: None or a deleted iterator is
// refused with the null-reference text, and they run on the script thread only.
%exception {
  if (!Ipy_OnScriptThread("$symname")) SWIG_fail;
  try {
    $action
  } catch (...) {
    Ipy_RaiseNativeError();
    SWIG_fail;
  }
}
// Their operators raise the refusal too, in place of answering NotImplemented.
%feature("python:maybecall", "0") swig::SwigPyIterator::operator==;
%feature("python:maybecall", "0") swig::SwigPyIterator::operator!=;
%feature("python:maybecall", "0") swig::SwigPyIterator::operator+;
%feature("python:maybecall", "0") swig::SwigPyIterator::operator-;
%feature("python:maybecall", "0") swig::SwigPyIterator::operator+=;
%feature("python:maybecall", "0") swig::SwigPyIterator::operator-=;
// incr, decr and advance move the iterator and answer a copy at its new place, the
// script's own, never a second object over the same iterator.
%typemap(out) swig::SwigPyIterator* incr, swig::SwigPyIterator* decr, swig::SwigPyIterator* advance {
  $result = SWIG_NewPointerObj($1->copy(), $1_descriptor, SWIG_POINTER_OWN);
}
%typemap(in, noblock=1) swig::SwigPyIterator * (void *argp = 0, int res = 0, bool owned = true) {
  owned = !$disown || Ipy_OwnsObject($input);
  res = SWIG_ConvertPtr($input, &argp, $descriptor, $disown);
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
  if (!argp) {
    SWIG_exception_fail(SWIG_ValueError, "invalid null reference " "in method '" "$symname" "', argument " "$argnum"" of type '" "$type""'");
  }
  if (!owned) {
    SWIG_exception_fail(SWIG_ValueError, "in method '" "$symname" "', argument " "$argnum"" of type '" "$type""': the object is not the script's to delete");
  }
  if ($disown) {
    ScriptValue::ForgetScriptOwned(argp);
    for (SwigPyObject* held = SWIG_Python_GetSwigThis($input); held != NULL; held = (SwigPyObject*)held->next) held->ptr = 0;
  }
  $1 = %reinterpret_cast(argp, $ltype);
}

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

// Argument counts: every generated function unpacks its tuple here (the build points the
// wrappers at it), so a wrong count reads "%s expected %s%d arguments, got %d" for one
// argument as for many.
%{
static int Ipy_UnpackTuple(PyObject* args, const char* name, Py_ssize_t min, Py_ssize_t max, ...) {
  PyObject* objs[16] = {NULL};
  if (max > 16) {
    PyErr_Format(PyExc_SystemError, "%s takes too many arguments", name);
    return 0;
  }
  const Py_ssize_t given = SWIG_Python_UnpackTuple(args, name, min, max, objs);
  if (!given) return 0;
  va_list out;
  va_start(out, max);
  for (Py_ssize_t k = 0; k < max; ++k) *va_arg(out, PyObject**) = objs[k];
  va_end(out);
  return 1;
}
%}

// Fast argument passing: the build turns each plain module function (not an overload form,
// not an iterator method) into a METH_FASTCALL one that unpacks its arguments here, from
// the caller's array, without a tuple. A wrong count goes through Ipy_UnpackTuple on a
// tuple of the same arguments, so its text is the one above.
%{
// The error of a wrong count, made by the tuple unpacker over the same arguments.
static int Ipy_UnpackFastRefused(PyObject* const* args, Py_ssize_t nargs, const char* name, Py_ssize_t min,
                                 Py_ssize_t max) {
  if (max > 16) {
    PyErr_Format(PyExc_SystemError, "%s takes too many arguments", name);
    return 0;
  }
  PyObject* tuple = PyTuple_New(nargs);
  if (!tuple) return 0;
  for (Py_ssize_t k = 0; k < nargs; ++k) {
    Py_INCREF(args[k]);
    PyTuple_SET_ITEM(tuple, k, args[k]);
  }
  PyObject* objs[16] = {NULL};
  const Py_ssize_t given = SWIG_Python_UnpackTuple(tuple, name, min, max, objs);
  Py_DECREF(tuple);
  if (given && !PyErr_Occurred()) PyErr_Format(PyExc_SystemError, "%s: argument count", name);
  return 0;
}
template <class... Out>
static inline int Ipy_UnpackFast(PyObject* const* args, Py_ssize_t nargs, const char* name, Py_ssize_t min,
                                 Py_ssize_t max, Out... out) {
  if (nargs < min || nargs > max || max > 16) return Ipy_UnpackFastRefused(args, nargs, name, min, max);
  Py_ssize_t k = 0;
  ((*out = k < nargs ? args[k] : NULL, ++k), ...);
  return 1;
}
%}

// The script-thread rule. Every generated function (module functions, record fields,
// containers, constructors) passes Ipy_OnScriptThread before it runs: called on any other
// thread (a Python thread a script started) it raises RuntimeError and traces, and the
// operation does not run. Module functions added later get this without writing anything.
// Destructors pass: the collector drops a record on whichever thread let it go last.
%{
static bool Ipy_OnScriptThread(const char* function) {
  if (IsScriptThread() || std::strncmp(function, "delete_", 7) == 0) return true;
  if (g_pTrace) g_pTrace->TraceErrorLn("%s refused: script module functions run on the script thread only", function);
  PyErr_Format(PyExc_RuntimeError, "%s: script module functions run on the script thread only", function);
  return false;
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

// float: a float or an int within plus or minus FLT_MAX, infinities and huge ints not.
%typemap(in) float {
  double value = 0;
  if (PyFloat_Check($input)) {
    value = PyFloat_AS_DOUBLE($input);
  } else if (PyLong_Check($input)) {
    value = PyLong_AsDouble($input);
    if (value == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      SWIG_exception_fail(SWIG_OverflowError, "in method '" "$symname" "', argument " "$argnum"" of type '" "$type""'");
    }
  } else {
    IPY_TYPE_ERROR;
  }
  if (std::isinf(value) || value < -FLT_MAX || value > FLT_MAX)
    SWIG_exception_fail(SWIG_OverflowError, "in method '" "$symname" "', argument " "$argnum"" of type '" "$type""'");
  $1 = (float)value;
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_FLOAT) float { $1 = PyFloat_Check($input) || PyLong_Check($input); }

// Objects by pointer (the interface object, records, containers, the object of a field
// getter or setter): None, or an object already deleted, is refused with the
// null-reference text and never reaches native code. A destructor takes the object over
// and clears its pointer, so a second delete or a later use is refused too.
%typemap(in, noblock=1) SWIGTYPE * (void *argp = 0, int res = 0, bool owned = true) {
  owned = !$disown || Ipy_OwnsObject($input);
  res = SWIG_ConvertPtr($input, &argp, $descriptor, $disown);
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
  if (!argp) {
    SWIG_exception_fail(SWIG_ValueError, "invalid null reference " "in method '" "$symname" "', argument " "$argnum"" of type '" "$type""'");
  }
  if (!owned) {
    SWIG_exception_fail(SWIG_ValueError, "in method '" "$symname" "', argument " "$argnum"" of type '" "$type""': the object is not the script's to delete");
  }
  if ($disown) {
    ScriptValue::ForgetScriptOwned(argp);
    for (SwigPyObject* held = SWIG_Python_GetSwigThis($input); held != NULL; held = (SwigPyObject*)held->next) held->ptr = 0;
  }
  $1 = %reinterpret_cast(argp, $ltype);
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

// A native exception leaving an operation is a RuntimeError whose value is 0. Field
// getters and setters take part too.
%allowexception;
%{
static void Ipy_RaiseNativeError() {
  PyObject* zero = PyLong_FromLong(0);
  PyErr_SetObject(PyExc_RuntimeError, zero);
  Py_XDECREF(zero);
}
%}
%exception {
  if (!Ipy_OnScriptThread("$symname")) SWIG_fail;
  try {
    $action
  } catch (...) {
    Ipy_RaiseNativeError();
    SWIG_fail;
  }
}

// Objects made by new_X are the script's: dropping one frees it even before the scripts
// register a proxy class (which then takes over). Each class gets a plain stand-in class
// whose __swig_destroy__ is the module's delete_X.
%init %{
  {
    PyObject* items = PyDict_Items(d);
    for (Py_ssize_t k = 0; items != NULL && k < PyList_GET_SIZE(items); ++k) {
      PyObject* key = PyTuple_GET_ITEM(PyList_GET_ITEM(items, k), 0);
      PyObject* reg = PyTuple_GET_ITEM(PyList_GET_ITEM(items, k), 1);
      const char* name = PyUnicode_Check(key) ? PyUnicode_AsUTF8(key) : NULL;
      const size_t len = name ? std::strlen(name) : 0;
      const char suffix[] = "_swigregister";
      if (len <= sizeof(suffix) - 1 || std::strcmp(name + len - (sizeof(suffix) - 1), suffix) != 0) continue;
      const std::string cls(name, len - (sizeof(suffix) - 1));
      PyObject* destroy = PyDict_GetItemString(d, ("delete_" + cls).c_str());  // borrowed
      if (destroy == NULL) continue;
      PyObject* stand_in = PyObject_CallFunction((PyObject*)&PyType_Type, "s(){sO}", cls.c_str(), "__swig_destroy__", destroy);
      PyObject* done = stand_in ? PyObject_CallFunctionObjArgs(reg, stand_in, NULL) : NULL;
      Py_XDECREF(done);
      Py_XDECREF(stand_in);
      PyErr_Clear();
    }
    Py_XDECREF(items);
    PyErr_Clear();
  }
%}

// The helper vectors refuse what would read or write outside them: front, back and
// pop_back of an empty vector, erase at the end, iterators of another vector.
%{
template <class V>
static bool Ipy_IteratorIn(const V& v, const typename V::iterator& it, bool endOk) {
  const std::less<const void*> before;
  const void* at = it.base();
  const void* first = v.data();
  const void* last = v.data() + v.size();
  if (before(at, first) || before(last, at)) return false;
  return endOk || at != last;
}
template <class V>
static bool Ipy_VectorRefuses(const char* function, const V* v, const typename V::iterator* it, bool endOk,
                              bool needItems) {
  if (needItems && v->empty()) {
    PyErr_Format(PyExc_IndexError, "%s: the vector is empty", function);
    return true;
  }
  if (it == NULL) return false;
  if (!Ipy_IteratorIn(*v, *it, true)) {
    PyErr_Format(PyExc_ValueError, "%s: the iterator belongs to another vector", function);
    return true;
  }
  if (!endOk && !Ipy_IteratorIn(*v, *it, false)) {
    PyErr_Format(PyExc_IndexError, "%s: the iterator is at the end", function);
    return true;
  }
  return false;
}
%}

// A vector's iterator: bounded by the vector's ends, and stopped (StopIteration) once the
// vector is deleted or its storage or length changed, so it never reads freed memory.
%fragment("Ipy_VectorIterator", "header", fragment="SwigPyIterator_T") {
template <class V, class It>
class Ipy_VectorIterator : public swig::SwigPyIteratorClosed_T<It> {
  typedef swig::SwigPyIteratorClosed_T<It> closed;
  static const bool kReverse = std::is_same<It, typename V::reverse_iterator>::value;

public:
  Ipy_VectorIterator(V* v, const It& at, PyObject* owner) : closed(at, First(v), Last(v), owner), m_owner(owner) {}
  PyObject* value() const override {
    Check();
    return closed::value();
  }
  swig::SwigPyIterator* incr(size_t n = 1) override {
    Check();
    return closed::incr(n);
  }
  swig::SwigPyIterator* decr(size_t n = 1) override {
    Check();
    return closed::decr(n);
  }
  swig::SwigPyIterator* copy() const override { return new Ipy_VectorIterator(*this); }

private:
  static It First(V* v) {
    if constexpr (kReverse) return v->rbegin(); else return v->begin();
  }
  static It Last(V* v) {
    if constexpr (kReverse) return v->rend(); else return v->end();
  }
  void Check() const {
    SwigPyObject* held = m_owner ? SWIG_Python_GetSwigThis(m_owner) : NULL;
    V* v = held ? static_cast<V*>(held->ptr) : NULL;
    if (v == NULL || First(v) != this->begin || Last(v) != this->end) throw swig::stop_iteration();
  }
  PyObject* m_owner;  // the vector's script object, held by the base
};
template <class V, class It>
static swig::SwigPyIterator* Ipy_VectorIteratorAt(V* v, const It& at, PyObject* owner) {
  return new Ipy_VectorIterator<V, It>(v, at, owner);
}
}
%fragment("Ipy_VectorIterator");

%define IPY_VECTOR_GUARDS(T)
%exception std::vector<T>::back {
  if (!Ipy_OnScriptThread("$symname")) SWIG_fail;
  if (Ipy_VectorRefuses<std::vector<T> >("$symname", arg1, NULL, true, true)) SWIG_fail;
  try {
    $action
  } catch (...) {
    Ipy_RaiseNativeError();
    SWIG_fail;
  }
}
%exception std::vector<T>::front {
  if (!Ipy_OnScriptThread("$symname")) SWIG_fail;
  if (Ipy_VectorRefuses<std::vector<T> >("$symname", arg1, NULL, true, true)) SWIG_fail;
  try {
    $action
  } catch (...) {
    Ipy_RaiseNativeError();
    SWIG_fail;
  }
}
%exception std::vector<T>::pop_back {
  if (!Ipy_OnScriptThread("$symname")) SWIG_fail;
  if (Ipy_VectorRefuses<std::vector<T> >("$symname", arg1, NULL, true, true)) SWIG_fail;
  try {
    $action
  } catch (...) {
    Ipy_RaiseNativeError();
    SWIG_fail;
  }
}
%exception std::vector<T>::erase(iterator) {
  if (!Ipy_OnScriptThread("$symname")) SWIG_fail;
  if (Ipy_VectorRefuses<std::vector<T> >("$symname", arg1, &arg2, false, false)) SWIG_fail;
  try {
    $action
  } catch (...) {
    Ipy_RaiseNativeError();
    SWIG_fail;
  }
}
%exception std::vector<T>::erase(iterator, iterator) {
  if (!Ipy_OnScriptThread("$symname")) SWIG_fail;
  if (Ipy_VectorRefuses<std::vector<T> >("$symname", arg1, &arg2, true, false) ||
      Ipy_VectorRefuses<std::vector<T> >("$symname", arg1, &arg3, true, false)) SWIG_fail;
  if (arg3 < arg2) {
    PyErr_Format(PyExc_ValueError, "%s: the range ends before it begins", "$symname");
    SWIG_fail;
  }
  try {
    $action
  } catch (...) {
    Ipy_RaiseNativeError();
    SWIG_fail;
  }
}
%exception std::vector<T>::insert {
  if (!Ipy_OnScriptThread("$symname")) SWIG_fail;
  if (Ipy_VectorRefuses<std::vector<T> >("$symname", arg1, &arg2, true, false)) SWIG_fail;
  try {
    $action
  } catch (...) {
    Ipy_RaiseNativeError();
    SWIG_fail;
  }
}
%enddef
IPY_VECTOR_GUARDS(int)
IPY_VECTOR_GUARDS(double)

%template(IntVector) std::vector<int>;
%template(DoubleVector) std::vector<double>;
%template(PairInt) std::pair<int, int>;

%typemap(varin) std::string {
  if (!ScriptValue::TextFromPython($input, &$1)) SWIG_exception_fail(SWIG_TypeError, "in variable '""$name""' of type '""$type""'");
}
