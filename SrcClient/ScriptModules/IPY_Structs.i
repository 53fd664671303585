// The value structs, registered by _IPY_GAMEWORLD and accepted by every module.
%{
#include "IpyStructs.h"
%}
// A record's vector field and a vector's element are read as copies the script owns, so
// no script object ever points into a record or a vector that may go before it.
%typemap(out) std::vector<int>* flyPath {
  $result = SWIG_NewPointerObj(new std::vector<int>(*$1), $1_descriptor, SWIG_POINTER_OWN);
}
%typemap(out) const tagFlyWndPoint& {
  $result = SWIG_NewPointerObj(new tagFlyWndPoint(*$1), $1_descriptor, SWIG_POINTER_OWN);
}
// The effect names are read as a list of texts and set from a list or tuple of texts.
%typemap(out) std::vector<std::string>* flyEffectVec {
  $result = PyList_New((Py_ssize_t)$1->size());
  for (size_t k = 0; $result != NULL && k < $1->size(); ++k)
    PyList_SET_ITEM($result, (Py_ssize_t)k, ScriptValue::TextToPython((*$1)[k].data(), (*$1)[k].size()));
}
%typemap(in) std::vector<std::string>* flyEffectVec (std::vector<std::string> names) {
  if (!PyList_Check($input) && !PyTuple_Check($input)) SWIG_exception_fail(SWIG_TypeError, "in method '" "$symname" "', argument " "$argnum"" of type 'list of texts'");
  for (Py_ssize_t k = 0; k < PySequence_Fast_GET_SIZE($input); ++k) {
    std::string name;
    if (!ScriptValue::TextFromPython(PySequence_Fast_GET_ITEM($input, k), &name)) SWIG_exception_fail(SWIG_TypeError, "in method '" "$symname" "', argument " "$argnum"" of type 'list of texts'");
    names.push_back(name);
  }
  $1 = &names;
}
%include "IpyStructs.h"
IPY_VECTOR_GUARDS(tagFlyWndPoint)
%template(tagFlyWndPointVector) std::vector<tagFlyWndPoint>;
