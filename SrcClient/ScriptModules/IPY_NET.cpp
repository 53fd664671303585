/*
 * Passes the scripts' connect, disconnect and send requests to the client global. Without gp they
 * do nothing and Connect returns false.
 */
#include "IPY_NET.h"

#include "IClientGlobal.h"
#include "ITrace.h"

bool IPY_NET::Connect(const char* host, int port) { return gp && host && gp->Connect(host, port); }

void IPY_NET::DisConnect() {
    if (gp) gp->CloseConnect();
}

void IPY_NET::PackSend(IpyBytes packet, int length) {
    // For a 10-byte packet, lengths 0 to 10 pass, while -1 and 11 give null and are traced.
    const char* data = packet.Take(length);
    if (data == nullptr) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("IPY_NET::PackSend: length %d does not fit the packet of %d bytes; nothing sent",
                                   length, packet.size);
        return;
    }
    if (gp) gp->Send(data, length);
}
