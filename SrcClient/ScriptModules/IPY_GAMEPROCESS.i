%module IPY_GAMEPROCESS
%include "IPY_Common.i"
%import "IPY_Structs.i"

%{
#include "IPY_GAMEPROCESS.h"
%}

%include "IPY_GAMEPROCESS.h"
