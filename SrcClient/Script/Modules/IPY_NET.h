#pragma once
// The script interface class of module _IPY_NET: no state of its own.

class IPY_NET {
public:
    IPY_NET() {}
    ~IPY_NET() {}
};
