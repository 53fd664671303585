%module IPY_GAMEOBJ
%include "IPY_Common.i"
%import "IPY_Structs.i"

%{
#include "IPY_GAMEOBJ.h"
%}

%include "IPY_GAMEOBJ.h"
