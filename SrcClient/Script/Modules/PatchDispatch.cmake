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
file(WRITE ${FILE} "${_text}")
