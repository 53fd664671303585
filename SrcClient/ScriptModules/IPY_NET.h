#pragma once
// The script interface class of module _IPY_NET: the game-server connection.
#include "IpyBytes.h"

class IPY_NET {
public:
    IPY_NET() {}
    ~IPY_NET() {}

    bool Connect(const char* host, int port);
    void DisConnect();
    // Sends the first `length` bytes of the packet; a length past its end sends nothing.
    void PackSend(IpyBytes packet, int length);
};
