#pragma once
// The script interface class of module _IPY_GAMEGUI: no state of its own.

class IPY_GAMEGUI {
public:
    IPY_GAMEGUI() {}
    ~IPY_GAMEGUI() {}
};
