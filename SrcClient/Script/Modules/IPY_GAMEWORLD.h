#pragma once
// The script interface class of module _IPY_GAMEWORLD: no state of its own.
#include <string>

class IPY_GAMEWORLD {
public:
    IPY_GAMEWORLD() {}
    ~IPY_GAMEWORLD() {}
};

// A text the scripts read and write through the module's cvar object.
extern std::string gErrorStr;
