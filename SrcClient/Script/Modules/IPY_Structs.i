// The value structs, registered by _IPY_GAMEWORLD and accepted by every module.
%{
#include "IpyStructs.h"
%}
%include "IpyStructs.h"
IPY_VECTOR_GUARDS(tagFlyWndPoint)
%template(tagFlyWndPointVector) std::vector<tagFlyWndPoint>;
