#include "network/XClientSocket.h"

#include <chrono>
#include <cstring>
#include <new>
#include <string>

#include <boost/asio/connect.hpp>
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

namespace {

// Received bytes are taken at least this many at a time.
const size_t kReadChunk = 64 * 1024;
// An emptied send buffer larger than this gives its memory back.
const size_t kKeepOutCapacity = 4u << 20;

// The work left to the Poll under way; outside a Poll (the loop run directly) none is counted.
struct PollBudget {
    bool active = false;
    uint32_t framesLeft = 0;
    bool timed = false;
    std::chrono::steady_clock::time_point deadline;

    bool Spent() const {
        if (!active) return false;
        if (framesLeft == 0) return true;
        return timed && std::chrono::steady_clock::now() >= deadline;
    }
};
PollBudget g_budget;

uint32_t ReadLength(const char* header) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(header) + 2;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

XClientSocket::XClientSocket(boost::asio::io_service& io, IClientSocketSink* sink, unsigned long userValue)
    : m_io(io),
      m_socket(io),
      m_sink(sink),
      m_packetCounter(GetNetProtocolConfig().packetCounterStart),
      m_userValue(userValue),
      m_work(io),
      m_closeTimer(io) {}

XClientSocket::~XClientSocket() {
    boost::system::error_code ec;
    m_socket.close(ec);
}

void XClientSocket::DropQueues() {
    m_out.clear();
    m_outFlight.clear();
    m_inBegin = m_inEnd = 0;
}

bool XClientSocket::Connect(const char* host, unsigned short port) {
    if (m_socket.is_open()) {
        // A reconnect: the old link goes first, silently.
        boost::system::error_code ec;
        m_socket.shutdown(tcp::socket::shutdown_both, ec);
        m_socket.close(ec);
    }
    ++m_gen;
    DropQueues();
    m_packetCounter = GetNetProtocolConfig().packetCounterStart;  // a new link numbers afresh
    m_connected = false;
    m_connecting = false;
    m_closed = false;
    m_closing = false;
    m_closeAfterFlush = false;
    m_closeTimer.cancel();
    m_reading = m_writing = m_flushPosted = m_resumePosted = false;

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
    m_connecting = true;
    boost::asio::async_connect(m_socket, endpoints,
                               [self, gen](const boost::system::error_code& e, const tcp::endpoint&) {
                                   self->OnConnected(gen, e);
                               });
    return true;
}

void XClientSocket::OnConnected(unsigned gen, const boost::system::error_code& ec) {
    if (gen != m_gen) return;
    m_connecting = false;
    if (ec) {
        DropQueues();  // frames sent while connecting never leave
        if (m_sink) m_sink->OnConnectError(0, ec.value());
        return;
    }
    if (m_closed || m_closing) return;
    boost::system::error_code nd;
    m_socket.set_option(tcp::no_delay(true), nd);  // go on without it when refused
    m_connected = true;
    StartRead(gen);
    Flush(gen);  // what was sent while connecting
    if (m_sink) m_sink->OnConnectOK();
}

void XClientSocket::StartRead(unsigned gen) {
    if (m_reading) return;
    if (m_inBegin == m_inEnd) m_inBegin = m_inEnd = 0;
    // Room for the rest of the frame under way (its length is checked already), at least a chunk.
    size_t want = kReadChunk;
    const size_t have = m_inEnd - m_inBegin;
    if (have >= sizeof(tagHeader)) {
        const size_t frame = sizeof(tagHeader) + ReadLength(m_in.get() + m_inBegin);
        if (frame > have && frame - have > want) want = frame - have;
    }
    if (m_inSize - m_inEnd < want) {
        if (m_inBegin > 0 && m_inSize - have >= want) {
            std::memmove(m_in.get(), m_in.get() + m_inBegin, have);
        } else {
            const size_t size = have + want;
            std::unique_ptr<char[]> grown;
            try {
                grown.reset(new char[size]);
            } catch (const std::bad_alloc&) {
                if (g_pTrace) g_pTrace->TraceErrorLn("no memory for %u received bytes, close link", unsigned(size));
                DoClose(gen);
                return;
            }
            if (have) std::memcpy(grown.get(), m_in.get() + m_inBegin, have);
            m_in = std::move(grown);
            m_inSize = size;
        }
        m_inBegin = 0;
        m_inEnd = have;
    }
    m_reading = true;
    auto self = shared_from_this();
    m_socket.async_read_some(
        boost::asio::buffer(m_in.get() + m_inEnd, m_inSize - m_inEnd),
        [self, gen](const boost::system::error_code& ec, size_t n) { self->OnRead(gen, ec, n); });
}

void XClientSocket::OnRead(unsigned gen, const boost::system::error_code& ec, size_t bytes) {
    if (gen != m_gen) return;
    m_reading = false;
    if (m_closed) return;
    if (ec) {
        const size_t have = m_inEnd - m_inBegin;
        if (have > 0 && g_pTrace) {
            if (have < sizeof(tagHeader))
                g_pTrace->TraceErrorLn("link ended in a frame header after %u of 6 bytes", unsigned(have));
            else
                g_pTrace->TraceErrorLn("link ended in a frame after %u of %u body bytes",
                                       unsigned(have - sizeof(tagHeader)), ReadLength(m_in.get() + m_inBegin));
        }
        DoClose(gen);
        return;
    }
    m_inEnd += bytes;
    DeliverFrames(gen);
}

void XClientSocket::DeliverFrames(unsigned gen) {
    const uint32_t limit = GetNetProtocolConfig().maxBodyLength;
    while (m_inEnd - m_inBegin >= sizeof(tagHeader)) {
        // The magic bytes are not checked.
        const uint32_t length = ReadLength(m_in.get() + m_inBegin);
        if (length > limit || length > uint32_t(INT32_MAX)) {
            if (g_pTrace) g_pTrace->TraceErrorLn("packet body length %u above the limit %u, close link", length, limit);
            DoClose(gen);
            return;
        }
        if (m_inEnd - m_inBegin - sizeof(tagHeader) < length) break;
        if (g_budget.Spent()) {
            // The rest waits for the next Poll; nothing more is read until then.
            if (!m_resumePosted) {
                m_resumePosted = true;
                auto self = shared_from_this();
                m_io.post([self, gen] {
                    if (gen != self->m_gen) return;
                    self->m_resumePosted = false;
                    if (!self->m_closed) self->DeliverFrames(gen);
                });
            }
            return;
        }
        char* body = m_in.get() + m_inBegin + sizeof(tagHeader);
        m_inBegin += sizeof(tagHeader) + length;
        if (g_budget.active) --g_budget.framesLeft;
        if (IClientSocketSink* sink = m_sink) {
            const std::string& key = GetNetProtocolConfig().recvKey;
            BaseXorSub(reinterpret_cast<unsigned char*>(body), static_cast<int>(length), key.data(),
                       static_cast<int>(key.size()));
            sink->OnRecv(body, static_cast<int>(length));
        }
        if (gen != m_gen || m_closed) return;
    }
    StartRead(gen);
}

bool XClientSocket::Send(const char* data, long length) {
    // The frame and the buffer hold a signed 32-bit length.
    if (m_closed || m_closing || (!m_connected && !m_connecting) || length < 0 ||
        length > INT32_MAX - int32_t(sizeof(tagHeader)) || (length > 0 && !data))
        return false;
    const size_t frame = sizeof(tagHeader) + static_cast<size_t>(length);
    const size_t queued = m_out.size() + m_outFlight.size();
    const uint64_t limit = GetNetProtocolConfig().maxSendQueueBytes;
    if (uint64_t(queued) + frame > limit) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("send queue of %llu bytes and a frame of %llu bytes above the limit %llu, close link",
                                   static_cast<unsigned long long>(queued), static_cast<unsigned long long>(frame),
                                   static_cast<unsigned long long>(limit));
        m_closing = true;
        DropQueues();
        auto self = shared_from_this();
        const unsigned gen = m_gen;
        m_io.post([self, gen] { self->DoClose(gen); });
        return false;
    }
    const size_t at = m_out.size();
    try {
        m_out.resize(at + frame);
    } catch (const std::bad_alloc&) {
        if (g_pTrace) g_pTrace->TraceErrorLn("no memory to queue a frame of %u bytes", unsigned(frame));
        return false;
    }
    unsigned char* p = reinterpret_cast<unsigned char*>(m_out.data() + at);
    const tagHeader header;
    const uint32_t len = static_cast<uint32_t>(length);
    p[0] = header.magic1;
    p[1] = header.magic2;
    for (int b = 0; b < 4; ++b) p[2 + b] = static_cast<unsigned char>((len >> (8 * b)) & 0xFF);
    if (len) std::memcpy(p + sizeof(tagHeader), data, len);

    char key[4];
    MakeSendKey(m_packetCounter, key);
    BaseXorAdd(p + sizeof(tagHeader), static_cast<int>(len), key, 4);
    m_packetCounter = static_cast<int32_t>(static_cast<uint32_t>(m_packetCounter) + 1u);

    if (m_connected) PostFlush(m_gen);
    return true;
}

void XClientSocket::PostFlush(unsigned gen) {
    if (m_flushPosted || m_writing) return;
    m_flushPosted = true;
    auto self = shared_from_this();
    m_io.post([self, gen] {
        if (gen != self->m_gen) return;
        self->m_flushPosted = false;
        self->Flush(gen);
    });
}

// Every queued frame goes out in one write, in the order of the Send calls.
void XClientSocket::Flush(unsigned gen) {
    if (gen != m_gen || m_closed || m_writing) return;
    if (m_out.empty()) {
        if (m_closeAfterFlush) CloseAfterFlush(gen);
        return;
    }
    m_outFlight.swap(m_out);
    m_writing = true;
    auto self = shared_from_this();
    boost::asio::async_write(m_socket, boost::asio::buffer(m_outFlight),
                             [self, gen](const boost::system::error_code& ec, size_t) { self->OnWritten(gen, ec); });
}

void XClientSocket::OnWritten(unsigned gen, const boost::system::error_code& ec) {
    if (gen != m_gen) return;
    m_writing = false;
    if (m_outFlight.capacity() > kKeepOutCapacity) std::vector<char>().swap(m_outFlight);
    m_outFlight.clear();
    if (ec) {
        DropQueues();
        DoClose(gen);
        return;
    }
    Flush(gen);
}

void XClientSocket::CloseConnect() {
    m_sink = nullptr;
    if (m_closed || m_closeAfterFlush) return;
    if (m_connected && (m_writing || !m_out.empty())) {
        // Frames sent before the close go out first, in the next Poll; the close follows.
        m_closing = m_closeAfterFlush = true;
        auto self = shared_from_this();
        const unsigned gen = m_gen;
        m_closeTimer.expires_after(std::chrono::milliseconds(GetNetProtocolConfig().closeFlushMillis));
        m_closeTimer.async_wait([self, gen](const boost::system::error_code& ec) {
            if (ec || gen != self->m_gen || self->m_closed) return;
            if (g_pTrace)
                g_pTrace->TraceErrorLn("close: %u unsent bytes did not go out within %u ms, dropped",
                                       unsigned(self->m_out.size() + self->m_outFlight.size()),
                                       GetNetProtocolConfig().closeFlushMillis);
            self->CloseAfterFlush(gen);  // the write under way ends with the shutdown
        });
        PostFlush(gen);
        return;
    }
    // Nothing waits: the peer hears the end at once.
    DoClose(m_gen);
    boost::system::error_code ec;
    m_socket.close(ec);
}

// The shutdown sends the end after what was written; the socket itself closes with the object.
void XClientSocket::CloseAfterFlush(unsigned gen) {
    if (gen != m_gen) return;
    DoClose(gen);
}

void XClientSocket::DoClose(unsigned gen) {
    if (gen != m_gen || m_closed) return;
    m_closed = true;
    m_closeTimer.cancel();
    m_out.clear();
    boost::system::error_code ec;
    m_socket.shutdown(tcp::socket::shutdown_both, ec);
    if (IClientSocketSink* sink = m_sink) {
        m_sink = nullptr;
        sink->OnCloseConnect();
    }
}

void XClientSocket::Poll() {
    if (m_io.stopped()) m_io.restart();
    if (g_budget.active) {  // called from a handler: the outer Poll's budget holds
        while (!g_budget.Spent() && m_io.poll_one()) {
        }
        return;
    }
    const NetProtocolConfig& cfg = GetNetProtocolConfig();
    if (cfg.pollMaxFrames == 0 && cfg.pollMaxMillis == 0) {
        m_io.poll();
        return;
    }
    g_budget.active = true;
    g_budget.framesLeft = cfg.pollMaxFrames ? cfg.pollMaxFrames : UINT32_MAX;
    g_budget.timed = cfg.pollMaxMillis != 0;
    if (g_budget.timed) g_budget.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(cfg.pollMaxMillis);
    while (!g_budget.Spent() && m_io.poll_one()) {
    }
    g_budget.active = false;
}
