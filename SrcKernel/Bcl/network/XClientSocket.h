#pragma once
// The client socket behind IClientSocket: one TCP link on the socket manager's loop.
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "network/IClientSocket.h"
#include "network/NetScramble.h"

class XClientSocket final : public IClientSocket, public std::enable_shared_from_this<XClientSocket> {
public:
    XClientSocket(boost::asio::io_service& io, IClientSocketSink* sink, unsigned long userValue);
    ~XClientSocket();

    void Release() override {}
    void CloseConnect() override;
    bool IsClosePending() const override { return m_closeAfterFlush && !m_closed; }
    // While connecting the frame waits and goes out once connected; false after a failed
    // connect or a close, and when the unsent bytes would pass the queue limit (which
    // closes the link).
    bool Send(const char* data, long length) override;
    void SetClientSocketSink(IClientSocketSink* sink) override;
    // Runs ready handlers of the shared loop within the poll budget of the settings.
    void Poll() override;
    // Starts connecting; an open link of this object is closed first, and nothing of the
    // old link reports afterwards. False when the host cannot be resolved.
    virtual bool Connect(const char* host, unsigned short port);

    bool IsConnected() const { return m_connected && !m_closed; }
    int32_t GetPacketCounter() const { return m_packetCounter; }
    // Bytes taken from the wire since the link was made.
    uint64_t GetReceivedBytes() const { return m_receivedBytes; }

private:
    void OnConnected(unsigned gen, const boost::system::error_code& ec);
    void StartRead(unsigned gen);
    void OnRead(unsigned gen, const boost::system::error_code& ec, size_t bytes);
    void DeliverFrames(unsigned gen);
    void PostResume(unsigned gen);
    bool BeginLongBody(unsigned gen, uint32_t length);
    bool FinishLongBody(unsigned gen);
    void DropLongBody();
    void PostFlush(unsigned gen);
    void Flush(unsigned gen);
    void OnWritten(unsigned gen, const boost::system::error_code& ec);
    void DoClose(unsigned gen);
    // The close once the queued frames are out (or the flush stalls past its limit).
    void CloseAfterFlush(unsigned gen);
    void DropQueues();

    boost::asio::io_service& m_io;
    boost::asio::ip::tcp::socket m_socket;
    // Frames sent but not yet handed to a write, and those of the write under way.
    std::vector<char> m_out;
    std::vector<char> m_outFlight;
    // Received bytes: [m_inBegin, m_inEnd) of m_in are not yet cut into frames.
    std::unique_ptr<char[]> m_in;
    size_t m_inSize = 0;
    size_t m_inBegin = 0;
    size_t m_inEnd = 0;
    // The long body under way, read straight into its storage a step at a time and
    // unscrambled as it comes; no storage: it is skipped (no receiver).
    bool m_longActive = false;
    char* m_long = nullptr;
    std::unique_ptr<char[]> m_longOwned;
    IClientSocketSink* m_longSink = nullptr;  // the receiver that gave the storage, if one did
    uint32_t m_longLength = 0;
    size_t m_longHave = 0;
    std::unique_ptr<XorSubStream> m_longPlain;
    uint64_t m_receivedBytes = 0;
    IClientSocketSink* m_sink;
    int32_t m_packetCounter;
    [[maybe_unused]] unsigned long m_userValue;  // kept for the owner, not read
    boost::asio::io_service::work m_work;
    bool m_closed = false;
    bool m_closing = false;  // a close is queued; Send answers false
    bool m_closeAfterFlush = false;  // the owner's close waits for the queued frames
    boost::asio::steady_timer m_closeTimer;
    bool m_connected = false;
    bool m_connecting = false;
    bool m_reading = false;
    bool m_writing = false;
    bool m_directWrite = false;  // the socket does not block: Flush writes at once
    bool m_flushPosted = false;
    bool m_resumePosted = false;
    unsigned m_gen = 0;  // bumped by each Connect; handlers of an older link are dropped
};
