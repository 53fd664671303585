%module IPY_COMM
%include "IPY_Common.i"
%import "IPY_Structs.i"

%{
#include "IPY_COMM.h"
%}

%include "IPY_COMM.h"
