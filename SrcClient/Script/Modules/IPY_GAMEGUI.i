%module IPY_GAMEGUI
%include "IPY_Common.i"
%import "IPY_Structs.i"

%{
#include "IPY_GAMEGUI.h"
%}

%include "IPY_GAMEGUI.h"
