# Points the overload dispatchers of a generated wrapper at Ipy_RaiseOverloadError, and
# the argument unpacking of every wrapper at Ipy_UnpackTuple (generated with -nofastunpack).
file(READ ${FILE} _text)
string(REPLACE "SWIG_Python_RaiseOrModifyTypeError(\"Wrong number or type of arguments for overloaded function"
               "Ipy_RaiseOverloadError(\"Wrong number or type of arguments for overloaded function" _text "${_text}")
string(REGEX REPLACE "if \\(!PyArg_UnpackTuple\\(args, (\"[A-Za-z0-9_]*\", [0-9]+, [0-9]+[^)]*)\\)\\) SWIG_fail;"
                     "if (!Ipy_UnpackTuple(args, \\1)) SWIG_fail;" _text "${_text}")
# Iterators a vector returns are Ipy_VectorIterator (IPY_Common.i).
string(REGEX REPLACE "swig::make_output_iterator\\(static_cast< const std::vector< [^>]* >::(reverse_)?iterator & >\\(result\\)\\)"
                     "Ipy_VectorIteratorAt(arg1, result, obj0)" _text "${_text}")
string(REPLACE "return swig::make_output_iterator(self->begin(), self->begin(), self->end(), *PYTHON_SELF);"
               "return Ipy_VectorIteratorAt(self, self->begin(), *PYTHON_SELF);" _text "${_text}")
# Fast argument passing (Ipy_UnpackFast, IPY_Common.i): every plain function that unpacks
# its tuple in one place takes its arguments as an array (METH_FASTCALL). Overload forms
# (called by their dispatcher with a tuple) and iterator methods keep the tuple: their
# heads are set apart first and put back after.
string(REGEX REPLACE "(_wrap_[A-Za-z0-9_]*__SWIG_[0-9]+)\\(PyObject \\*self, PyObject \\*args\\) \\{"
                     "\\1(PyObject *self, PyObject *args)@IPY_TUPLE@{" _text "${_text}")
string(REGEX REPLACE "(_wrap_SwigPyIterator_[A-Za-z0-9_]*)\\(PyObject \\*self, PyObject \\*args\\) \\{"
                     "\\1(PyObject *self, PyObject *args)@IPY_TUPLE@{" _text "${_text}")
string(REGEX REPLACE "(_wrap_[A-Za-z0-9_]+)\\(PyObject \\*self, PyObject \\*args\\) \\{([^{}]*)if \\(!Ipy_UnpackTuple\\(args, "
                     "\\1(PyObject *self, PyObject *const *args, Py_ssize_t nargs) {\\2if (!Ipy_UnpackFast(args, nargs, "
                     _text "${_text}")
string(REPLACE "(PyObject *self, PyObject *args)@IPY_TUPLE@{" "(PyObject *self, PyObject *args) {" _text "${_text}")
string(REGEX MATCHALL "_wrap_[A-Za-z0-9_]+\\(PyObject \\*self, PyObject \\*const \\*args, Py_ssize_t nargs\\)"
                      _fast "${_text}")
foreach(_head IN LISTS _fast)
  string(REGEX REPLACE "\\(.*" "" _name "${_head}")
  string(REPLACE ", ${_name}, METH_VARARGS," ", (PyCFunction)(void (*)(void))${_name}, METH_FASTCALL," _text "${_text}")
endforeach()
file(WRITE ${FILE} "${_text}")
