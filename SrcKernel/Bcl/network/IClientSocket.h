#pragma once
// The client's TCP link to the game server: framed, scrambled packets, driven by Poll on
// the main thread. Frame: 0xFF, 0xCC, body length (u32 little-endian), scrambled body.
#include <cstdint>
#include <memory>

#include <boost/asio/io_service.hpp>

#pragma pack(push, 1)
struct tagHeader {
    uint8_t magic1;
    uint8_t magic2;
    uint32_t length;  // body bytes, little-endian on the wire
    tagHeader() : magic1(0xFF), magic2(0xCC), length(0) {}
};
#pragma pack(pop)
static_assert(sizeof(tagHeader) == 6, "the frame header is 6 bytes");

class IClientSink {
public:
    virtual ~IClientSink() {}
    // The bytes are valid only during the call.
    virtual void OnRecv(const char* data, int length) = 0;
    virtual void OnCloseConnect() = 0;
    // A long body arrives over several polls. The receiver may give storage for its
    // `length` bytes, which the socket fills in place and hands back whole through
    // OnRecvStored (the same pointer), or never once the link closes or the receiver
    // changes. nullptr: the body comes through OnRecv.
    virtual char* RecvStorage(int length) {
        (void)length;
        return nullptr;
    }
    virtual void OnRecvStored(char* data, int length) { OnRecv(data, length); }
};

class IClientSocketSink : public IClientSink {
public:
    virtual void OnConnectOK() = 0;
    // reserved is always 0; errorCode is the platform's value of the failed connect.
    virtual void OnConnectError(unsigned long reserved, int errorCode) = 0;
};

class IClientSocket {
public:
    virtual void Release() = 0;
    // Detaches the sink (no report follows) and closes the link: at once when nothing
    // waits to go out, else in a later Poll once the frames sent before have gone out.
    virtual void CloseConnect() = 0;
    // True while a close asked for waits for frames to go out: the owner keeps polling.
    virtual bool IsClosePending() const { return false; }
    // Frames, scrambles and queues one message; false when the link is not connected.
    virtual bool Send(const char* data, long length) = 0;
    virtual void SetClientSocketSink(IClientSocketSink* sink) = 0;
    // Runs every ready handler of the shared event loop without blocking.
    virtual void Poll() {}

protected:
    ~IClientSocket() {}
};

typedef std::shared_ptr<IClientSocket> IClientSocketPtr;

// The one event loop of all client sockets.
class SocketMgr {
public:
    static SocketMgr& GetInstance();
    boost::asio::io_service& GetIOService() { return m_io; }
    IClientSocketPtr CreateClientSocket(const char* host, unsigned short port, IClientSocketSink* sink,
                                        unsigned long userValue);

private:
    SocketMgr() = default;
    boost::asio::io_service m_io;
};

// Empty when the host cannot be resolved; otherwise the connect is under way and its
// outcome arrives through OnConnectOK or OnConnectError during Poll.
IClientSocketPtr XCreateClientSocket(const char* host, unsigned short port, IClientSocketSink* sink,
                                     unsigned long userValue);
