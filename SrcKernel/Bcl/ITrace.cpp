#include "ITrace.h"

ITrace* g_pTrace = nullptr;
