#pragma once
// Listens on a port and hands each accepted link, on a network thread of the logic
// thread, to a new NetConnection.
#include <memory>

#include <boost/asio/ip/tcp.hpp>

#include "network/NetConnection.h"
#include "XThread.h"

class ISocketAcceptor {
public:
    virtual void Release() = 0;
    virtual bool Start(unsigned short port) = 0;
    virtual void Stop() = 0;

protected:
    ~ISocketAcceptor() {}
};

class SocketAcceptor : public XThread, public ISocketAcceptor {
public:
    SocketAcceptor();
    virtual ~SocketAcceptor();

    bool Create(IServerSocketSink* sink, unsigned long flags);
    // Port 0 takes a free port (GetPort then tells it).
    bool Start(unsigned short port) override;
    void Stop() override {}
    void Release() override;
    unsigned short GetPort() const { return m_port; }

private:
    void StartAccept();

    unsigned short m_port = 0;
    boost::asio::ip::tcp::acceptor m_acceptor;
    std::shared_ptr<NetConnection> m_pending;
    IServerSocketSink* m_sink = nullptr;
    unsigned long m_flags = 1;
};
