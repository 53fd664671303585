#pragma once
// The script interface class of module _IPY_COMM: no state of its own.

class IPY_COMM {
public:
    IPY_COMM() {}
    ~IPY_COMM() {}
};
