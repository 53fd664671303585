/*
 * Defines two separate global service pointers, both null at start.
 */
#include "IClientGlobal.h"

IClientGlobal* gp = nullptr;
IClientGlobal* g_pGlobal = nullptr;
