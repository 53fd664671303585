#pragma once
// One accepted link of the server-side framework. Frame both ways: u32 length (of what
// follows), u32 sequence number, body; with the scramble flag everything after the
// length passes through the connection's cipher. A new link must answer the question
// it is sent before its packets reach the application.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include <boost/asio/ip/tcp.hpp>

#include "network/IClientSocket.h"
#include "Crypt/SimpleCryptor.h"
#include "XNetBuffer.h"

class INetConnection;

class IServerSocketSink {
public:
    virtual ~IServerSocketSink() {}
    // Logic thread: a link that answered its question.
    virtual void OnNewLink(std::shared_ptr<INetConnection> conn, unsigned short port) = 0;
};

struct LinkInfo {
    uint32_t port = 0;
    IServerSocketSink* sink = nullptr;
    unsigned long flags = 0;  // bit 0: scramble
    void Reset() { *this = LinkInfo(); }
};

class INetConnection {
public:
    virtual bool Send(const void* data, int length) = 0;
    virtual bool CloseConnect() = 0;
    virtual void SetClientSink(IClientSink* sink) = 0;
    virtual std::string GetRemoteIP() = 0;
    virtual unsigned short GetRemotePort() = 0;

protected:
    ~INetConnection() {}
};

class NetConnection final : public INetConnection, public std::enable_shared_from_this<NetConnection> {
public:
    typedef std::shared_ptr<XNetBuffer<7>> BufferPtr;
    enum { STATE_NEW = 0, STATE_QUESTION_SENT = 2, STATE_VERIFIED = 4 };

    explicit NetConnection(boost::asio::io_service& io);
    ~NetConnection();

    void Start(LinkInfo& info);
    bool Send(const void* data, int length) override;
    bool CloseConnect() override;
    void SetClientSink(IClientSink* sink) override { m_sink.store(sink); }
    // The peer's address as seen when the link started ("" and 0 when unknown).
    std::string GetRemoteIP() override { return m_remoteIP; }
    unsigned short GetRemotePort() override { return m_remotePort; }

    IClientSink* GetSink() { return m_sink.load(); }
    const LinkInfo& GetLinkInfo() const { return m_linkInfo; }
    boost::asio::ip::tcp::socket& GetSocket() { return m_socket; }
    std::string GetLinkDesc();

private:
    bool Scrambled() const { return (m_linkInfo.flags & 1) != 0; }
    void AskQuestion();
    void ReadLength();
    void OnLength(const boost::system::error_code& ec, size_t bytes);
    void OnBlock(const boost::system::error_code& ec, size_t bytes);
    void OnAnswer(const char* body, int32_t length);
    void QueueSend(const BufferPtr& buf);
    void WriteFront();
    void DoClose();

    boost::asio::io_service& m_io;
    boost::asio::ip::tcp::socket m_socket;
    unsigned char m_lengthField[4] = {};
    std::deque<BufferPtr> m_sendQueue;
    LinkInfo m_linkInfo;
    XNetBuffer<7> m_recv;
    uint32_t m_expectedSeq = 0;
    SimpleCryptor m_cryptor;
    std::atomic<IClientSink*> m_sink{nullptr};
    uint32_t m_sentCount = 0;
    int m_state = STATE_NEW;
    uint32_t m_question = 0;
    bool m_closed = false;
    std::string m_remoteIP;
    unsigned short m_remotePort = 0;
};
