%module IPY_GAMEGUI
%include "IPY_Common.i"
%import "IPY_Structs.i"

%{
#include "IPY_GAMEGUI.h"
%}

// A record passed by reference: None reaches the wrapper, which refuses it as a null
// reference, also through an overload dispatcher.
%typemap(typecheck, precedence=SWIG_TYPECHECK_POINTER) const IpyRect& {
  void* vptr = 0;
  $1 = $input == Py_None || SWIG_CheckState(SWIG_ConvertPtr($input, &vptr, $descriptor(IpyRect*), 0));
}

%include "IPY_GAMEGUI.h"
