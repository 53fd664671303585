/*
 * Accepts IPv4 links on one port and starts each as a connection that runs on the logic thread's
 * io service. Create comes before Start, because the accept handler copies the stored sink and
 * flags into the LinkInfo of each link. One accept is pending at a time, and its handler asks for
 * the next.
 */
#include "network/SocketAcceptor.h"

#include "ITrace.h"
#include "network/LogicThread.h"
#include "network/NetProtocolConfig.h"

using boost::asio::ip::tcp;

SocketAcceptor::SocketAcceptor() : XThread("acceptor"), m_acceptor(XThread::GetIOService()) {}

SocketAcceptor::~SocketAcceptor() {
    StopThread();
    boost::system::error_code ec;
    m_acceptor.close(ec);
}

bool SocketAcceptor::Create(IServerSocketSink* sink, unsigned long flags) {
    if (!sink) return false;
    m_sink = sink;
    m_flags = flags;
    return true;
}

bool SocketAcceptor::Start(unsigned short port) {
    boost::system::error_code ec;
    // A configured address that does not parse falls back to all local interfaces.
    const auto address = boost::asio::ip::make_address_v4(GetNetProtocolConfig().serverBindAddress, ec);
    tcp::endpoint endpoint(ec ? boost::asio::ip::address_v4::any() : address, port);
    m_acceptor.open(tcp::v4(), ec);
    if (!ec) m_acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) m_acceptor.bind(endpoint, ec);
    if (ec) {
        if (g_pTrace) g_pTrace->TraceErrorLn("fail to bind port  %d ", port);
        m_acceptor.close(ec);
        return false;
    }
    // Asked back from the socket, since the system chooses when port is 0.
    m_port = m_acceptor.local_endpoint(ec).port();
    m_acceptor.listen(128, ec);
    StartAccept();
    return StartThread();
}

void SocketAcceptor::StartAccept() {
    m_pending = std::make_shared<NetConnection>(LogicThread::GetInstance().GetIOService());
    m_acceptor.async_accept(m_pending->GetSocket(), [this](const boost::system::error_code& ec) {
        if (!ec) {
            LinkInfo info;
            info.port = m_port;
            info.sink = m_sink;
            info.flags = m_flags;
            m_pending->Start(info);
        }
        // A failed accept does not end the listening; only an aborted one does.
        if (ec != boost::asio::error::operation_aborted) StartAccept();
    });
}

void SocketAcceptor::Release() {
    Stop();
    delete this;
}
