#pragma once
// The script interface class of module _IPY_GAMEOBJ: no state of its own.

class IPY_GAMEOBJ {
public:
    IPY_GAMEOBJ() {}
    ~IPY_GAMEOBJ() {}
};
