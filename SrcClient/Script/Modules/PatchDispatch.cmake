# Points the overload dispatchers of a generated wrapper at Ipy_RaiseOverloadError.
file(READ ${FILE} _text)
string(REPLACE "SWIG_Python_RaiseOrModifyTypeError(\"Wrong number or type of arguments for overloaded function"
               "Ipy_RaiseOverloadError(\"Wrong number or type of arguments for overloaded function" _text "${_text}")
file(WRITE ${FILE} "${_text}")
