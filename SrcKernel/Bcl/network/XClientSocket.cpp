#include "network/XClientSocket.h"

#include <cstring>
#include <new>
#include <string>

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "ITrace.h"
#include "network/NetProtocolConfig.h"
#include "network/NetScramble.h"

using boost::asio::ip::tcp;

SocketMgr& SocketMgr::GetInstance() {
    static SocketMgr mgr;
    return mgr;
}

IClientSocketPtr SocketMgr::CreateClientSocket(const char* host, unsigned short port, IClientSocketSink* sink,
                                               unsigned long userValue) {
    auto sock = std::make_shared<XClientSocket>(m_io, sink, userValue);
    if (!sock->Connect(host, port)) return IClientSocketPtr();
    return sock;
}

IClientSocketPtr XCreateClientSocket(const char* host, unsigned short port, IClientSocketSink* sink,
                                     unsigned long userValue) {
    return SocketMgr::GetInstance().CreateClientSocket(host, port, sink, userValue);
}

XClientSocket::XClientSocket(boost::asio::io_service& io, IClientSocketSink* sink, unsigned long userValue)
    : m_io(io),
      m_socket(io),
      m_sink(sink),
      m_packetCounter(GetNetProtocolConfig().packetCounterStart),
      m_userValue(userValue),
      m_work(io) {}

XClientSocket::~XClientSocket() {
    boost::system::error_code ec;
    m_socket.close(ec);
}

bool XClientSocket::Connect(const char* host, unsigned short port) {
    if (m_socket.is_open()) {
        // A reconnect: the old link goes first, silently.
        boost::system::error_code ec;
        m_socket.shutdown(tcp::socket::shutdown_both, ec);
        m_socket.close(ec);
    }
    ++m_gen;
    m_sendQueue.clear();
    m_packetCounter = GetNetProtocolConfig().packetCounterStart;  // a new link numbers afresh
    m_connected = false;
    m_closed = false;

    const std::string h = host ? host : "";
    boost::system::error_code ec;
    tcp::resolver resolver(m_io);
    tcp::resolver::results_type endpoints = resolver.resolve(h, std::to_string(port), ec);
    if (ec || endpoints.empty()) {
        if (g_pTrace) g_pTrace->TraceLn("fail to resolve %s %d %d", h, port, ec.value());
        return false;
    }
    auto self = shared_from_this();
    const unsigned gen = m_gen;
    boost::asio::async_connect(m_socket, endpoints,
                               [self, gen](const boost::system::error_code& e, const tcp::endpoint&) {
                                   self->OnConnected(gen, e);
                               });
    return true;
}

void XClientSocket::OnConnected(unsigned gen, const boost::system::error_code& ec) {
    if (gen != m_gen) return;
    if (ec) {
        if (m_sink) m_sink->OnConnectError(0, ec.value());
        return;
    }
    boost::system::error_code nd;
    m_socket.set_option(tcp::no_delay(true), nd);  // go on without it when refused
    m_connected = true;
    ReadHeader(gen);
    if (m_sink) m_sink->OnConnectOK();
}

void XClientSocket::ReadHeader(unsigned gen) {
    auto self = shared_from_this();
    boost::asio::async_read(m_socket, boost::asio::buffer(&m_header, sizeof(m_header)),
                            [self, gen](const boost::system::error_code& ec, size_t n) { self->OnHeader(gen, ec, n); });
}

void XClientSocket::OnHeader(unsigned gen, const boost::system::error_code& ec, size_t bytes) {
    if (gen != m_gen || m_closed) return;
    if (ec || bytes != sizeof(m_header)) {
        DoClose(gen);
        return;
    }
    // The magic bytes are not checked.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&m_header) + 2;
    const uint32_t length = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    const uint32_t limit = GetNetProtocolConfig().maxBodyLength;
    if (length > limit || length > uint32_t(INT32_MAX)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("packet body length %u above the limit %u, close link", length, limit);
        DoClose(gen);
        return;
    }
    try {
        m_recv.Resize(static_cast<int32_t>(length));
    } catch (const std::bad_alloc&) {
        if (g_pTrace) g_pTrace->TraceErrorLn("no memory for a packet body of %u bytes, close link", length);
        DoClose(gen);
        return;
    }
    auto self = shared_from_this();
    boost::asio::async_read(m_socket, boost::asio::buffer(m_recv.GetBuffer(), length),
                            [self, gen](const boost::system::error_code& e, size_t n) { self->OnBody(gen, e, n); });
}

void XClientSocket::OnBody(unsigned gen, const boost::system::error_code& ec, size_t bytes) {
    if (gen != m_gen || m_closed) return;
    const int32_t n = m_recv.GetDataSize();
    if (ec || bytes != static_cast<size_t>(n)) {
        DoClose(gen);
        return;
    }
    if (m_sink) {
        const std::string& key = GetNetProtocolConfig().recvKey;
        unsigned char* body = reinterpret_cast<unsigned char*>(m_recv.GetBuffer());
        BaseXorSub(body, n, key.data(), static_cast<int>(key.size()));
        m_sink->OnRecv(m_recv.GetBuffer(), n);
    }
    if (gen != m_gen || m_closed) return;
    ReadHeader(gen);
}

bool XClientSocket::Send(const char* data, long length) {
    // The frame and the buffer hold a signed 32-bit length.
    if (!IsConnected() || length < 0 || length > INT32_MAX - int32_t(sizeof(tagHeader)) || (length > 0 && !data))
        return false;
    auto buf = std::make_shared<XNetBuffer<7>>();
    tagHeader header;
    unsigned char head[sizeof(tagHeader)] = {header.magic1, header.magic2};
    const uint32_t len = static_cast<uint32_t>(length);
    for (int b = 0; b < 4; ++b) head[2 + b] = static_cast<unsigned char>((len >> (8 * b)) & 0xFF);
    buf->ExpandBuffer(static_cast<int32_t>(sizeof(head) + len));
    buf->AppendData(head, sizeof(head));
    if (len) buf->AppendData(data, static_cast<int32_t>(len));

    char key[4];
    MakeSendKey(m_packetCounter, key);
    BaseXorAdd(reinterpret_cast<unsigned char*>(buf->GetBuffer()) + sizeof(head), static_cast<int>(len), key, 4);
    m_packetCounter = static_cast<int32_t>(static_cast<uint32_t>(m_packetCounter) + 1u);

    auto self = shared_from_this();
    const unsigned gen = m_gen;
    m_io.post([self, gen, buf] { self->QueueWrite(gen, buf); });
    return true;
}

void XClientSocket::QueueWrite(unsigned gen, const BufferPtr& buf) {
    if (gen != m_gen || m_closed) return;
    m_sendQueue.push_back(buf);
    if (m_sendQueue.size() == 1) WriteFront(gen);
}

void XClientSocket::WriteFront(unsigned gen) {
    auto self = shared_from_this();
    const BufferPtr& buf = m_sendQueue.front();
    boost::asio::async_write(
        m_socket, boost::asio::buffer(buf->GetBuffer(), static_cast<size_t>(buf->GetDataSize())),
        [self, gen](const boost::system::error_code& ec, size_t) { self->OnWritten(gen, ec); });
}

void XClientSocket::OnWritten(unsigned gen, const boost::system::error_code& ec) {
    if (gen != m_gen) return;
    if (ec) {
        m_sendQueue.clear();
        DoClose(gen);
        return;
    }
    if (!m_sendQueue.empty()) m_sendQueue.pop_front();
    if (!m_sendQueue.empty() && !m_closed) WriteFront(gen);
}

void XClientSocket::CloseConnect() {
    m_sink = nullptr;
    auto self = shared_from_this();
    const unsigned gen = m_gen;
    m_io.post([self, gen] { self->DoClose(gen); });
}

void XClientSocket::DoClose(unsigned gen) {
    if (gen != m_gen || m_closed) return;
    m_closed = true;
    boost::system::error_code ec;
    m_socket.shutdown(tcp::socket::shutdown_both, ec);
    if (IClientSocketSink* sink = m_sink) {
        m_sink = nullptr;
        sink->OnCloseConnect();
    }
}

void XClientSocket::Poll() {
    if (m_io.stopped()) m_io.restart();
    m_io.poll();
}
