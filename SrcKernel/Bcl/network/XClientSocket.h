#pragma once
// The client socket behind IClientSocket: one TCP link on the socket manager's loop.
#include <deque>
#include <memory>
#include <string>

#include <boost/asio/ip/tcp.hpp>

#include "network/IClientSocket.h"
#include "XNetBuffer.h"

class XClientSocket final : public IClientSocket, public std::enable_shared_from_this<XClientSocket> {
public:
    typedef std::shared_ptr<XNetBuffer<7>> BufferPtr;

    XClientSocket(boost::asio::io_service& io, IClientSocketSink* sink, unsigned long userValue);
    ~XClientSocket();

    void Release() override {}
    void CloseConnect() override;
    bool Send(const char* data, long length) override;
    void SetClientSocketSink(IClientSocketSink* sink) override { m_sink = sink; }
    void Poll() override;
    // Starts connecting; an open link of this object is closed first, and nothing of the
    // old link reports afterwards. False when the host cannot be resolved.
    virtual bool Connect(const char* host, unsigned short port);

    bool IsConnected() const { return m_connected && !m_closed; }
    int32_t GetPacketCounter() const { return m_packetCounter; }

private:
    void OnConnected(unsigned gen, const boost::system::error_code& ec);
    void ReadHeader(unsigned gen);
    void OnHeader(unsigned gen, const boost::system::error_code& ec, size_t bytes);
    void OnBody(unsigned gen, const boost::system::error_code& ec, size_t bytes);
    void QueueWrite(unsigned gen, const BufferPtr& buf);
    void WriteFront(unsigned gen);
    void OnWritten(unsigned gen, const boost::system::error_code& ec);
    void DoClose(unsigned gen);

    boost::asio::io_service& m_io;
    boost::asio::ip::tcp::socket m_socket;
    std::deque<BufferPtr> m_sendQueue;
    tagHeader m_header;
    XNetBuffer<7> m_recv;
    IClientSocketSink* m_sink;
    int32_t m_packetCounter;
    [[maybe_unused]] unsigned long m_userValue;  // kept for the owner, not read
    boost::asio::io_service::work m_work;
    bool m_closed = false;
    bool m_connected = false;
    unsigned m_gen = 0;  // bumped by each Connect; handlers of an older link are dropped
};
