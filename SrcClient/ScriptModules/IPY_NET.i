%module IPY_NET
%include "IPY_Common.i"
%import "IPY_Structs.i"

%{
#include "IPY_NET.h"
%}

%include "IPY_NET.h"
