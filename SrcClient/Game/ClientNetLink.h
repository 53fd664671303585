#pragma once
// The receiver of the client socket as the shell sees it, and the link that stands for
// no connection.
#include "network/IClientSocket.h"

class IAppNetworkLink : public IClientSocketSink {};

class EmptyNetworkLink : public IAppNetworkLink {
public:
    void OnRecv(const char*, int) override {}
    void OnCloseConnect() override {}
    void OnConnectOK() override {}
    void OnConnectError(unsigned long, int) override {}
    virtual bool Send(const char*, long) { return true; }
    virtual void OnProcNetMessage(const char*, int) {}
    virtual void Release() {}
};
