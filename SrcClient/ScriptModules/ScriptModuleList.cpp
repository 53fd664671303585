/*
 * Pairs each module name with its PyInit function and registers it, one small function per module
 * so that a module can also be added alone. Also defines the text variable shared with the
 * scripts.
 */
#include "ScriptModuleList.h"

#include <string>

#include "IPY_GAMEWORLD.h"
#include "ScriptModules.h"

// The one definition behind the extern in IPY_GAMEWORLD.h; it starts empty.
std::string gErrorStr;

void IPY_GAMEWORLD_init() { RegisterScriptModule("_IPY_GAMEWORLD", PyInit__IPY_GAMEWORLD); }
void IPY_GAMEGUI_init() { RegisterScriptModule("_IPY_GAMEGUI", PyInit__IPY_GAMEGUI); }
void IPY_NET_init() { RegisterScriptModule("_IPY_NET", PyInit__IPY_NET); }
void IPY_GAMEPROCESS_init() { RegisterScriptModule("_IPY_GAMEPROCESS", PyInit__IPY_GAMEPROCESS); }
void IPY_GAMEOBJ_init() { RegisterScriptModule("_IPY_GAMEOBJ", PyInit__IPY_GAMEOBJ); }
void IPY_COMM_init() { RegisterScriptModule("_IPY_COMM", PyInit__IPY_COMM); }

void IPY_RegisterModules() {
    IPY_GAMEWORLD_init();
    IPY_GAMEGUI_init();
    IPY_NET_init();
    IPY_GAMEPROCESS_init();
    IPY_GAMEOBJ_init();
    IPY_COMM_init();
}
