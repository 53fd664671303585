#pragma once
// The script interface class of module _IPY_GAMEPROCESS: no state of its own.

class IPY_GAMEPROCESS {
public:
    IPY_GAMEPROCESS() {}
    ~IPY_GAMEPROCESS() {}
};
