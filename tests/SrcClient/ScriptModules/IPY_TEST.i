%module IPY_TEST
%include "IPY_Common.i"
%import "IPY_Structs.i"

%{
#include "IpyTestApi.h"
std::string IPY_TEST::sent;
int IpyCounted::live = 0;
%}

%include "IpyTestApi.h"
