/*
 * Runs the client side of framed TCP links on an io service that Poll drives. Received bytes are
 * cut into frames of a 6-byte header and a body; a body of up to 64 KiB is unscrambled in the
 * receive buffer, a longer one goes piece by piece into storage of the sink or the link. Sent
 * frames are scrambled, queued and written together. Connect raises the generation m_gen, and
 * handlers carry the value they started with, so late completions of an old link do nothing. One
 * budget, common to the links, bounds the work of a Poll.
 */
#include "network/XClientSocket.h"

#include <algorithm>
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

// Gives a null pointer when the host does not resolve; a refused connection is told later through
// OnConnectError. The link must belong to a shared_ptr before Connect runs, which calls
// shared_from_this.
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
// A longer body is read into storage of its own, at most kLongStep bytes a read.
const uint32_t kLongBody = 64 * 1024;
// The cap lets the budget be asked between the steps: a body of 1 MiB with none of it buffered
// takes at least four reads.
const size_t kLongStep = 256 * 1024;
// An emptied send buffer larger than this gives its memory back.
const size_t kKeepOutCapacity = 4u << 20;

// The work left to the Poll under way; outside a Poll (the loop run directly) none is counted.
// The clock is first read when a handler asks, so a Poll with nothing to do never reads it.
struct PollBudget {
    bool active = false;
    uint32_t framesLeft = 0;
    bool bytesBounded = false;
    uint64_t bytesLeft = 0;
    bool timed = false;
    bool started = false;
    uint32_t millis = 0;
    std::chrono::steady_clock::time_point deadline;

    // Frames and bytes are tested before the clock. The first timed test only sets the deadline
    // and answers false, so with millis 5 the five milliseconds run from that test, not from the
    // start of Poll.
    bool Spent() {
        if (!active) return false;
        if (framesLeft == 0 || (bytesBounded && bytesLeft == 0)) return true;
        if (!timed) return false;
        const auto now = std::chrono::steady_clock::now();
        if (!started) {
            started = true;
            deadline = now + std::chrono::milliseconds(millis);
            return false;
        }
        return now >= deadline;
    }
    // Stops at zero instead of wrapping: with 100 bytes left, a read of 300 leaves 0. Reads are
    // not cut to the budget, so a Poll can go past it.
    void TakeBytes(size_t n) {
        if (active && bytesBounded) bytesLeft = n < bytesLeft ? bytesLeft - n : 0;
    }
};
PollBudget g_budget;

// Needs the six header bytes to be there. The length is little-endian from the third byte: 5, 1,
// 0, 0 gives 5 + 256 = 261. Going byte by byte, it depends on neither alignment nor host byte
// order.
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

// Pending handlers hold a shared_ptr to the link, so this runs only when none is left.
XClientSocket::~XClientSocket() {
    boost::system::error_code ec;
    m_socket.close(ec);
}

void XClientSocket::DropQueues() {
    m_out.clear();
    m_outFlight.clear();
    m_inBegin = m_inEnd = 0;
    DropLongBody();
}

void XClientSocket::DropLongBody() {
    m_longActive = false;
    m_long = nullptr;
    m_longOwned.reset();
    m_longSink = nullptr;
    m_longLength = 0;
    m_longHave = 0;
    m_longPlain.reset();
}

void XClientSocket::SetClientSocketSink(IClientSocketSink* sink) {
    // Only storage given by a receiver is tied to it. A body in m_longOwned has no m_longSink,
    // goes on, and is offered to the sink set when it ends.
    if (m_longActive && m_longSink && sink != m_longSink) {
        // The storage is the old receiver's: the rest of the body is skipped.
        if (g_pTrace)
            g_pTrace->TraceErrorLn("a body of %u bytes under way is dropped with its receiver", unsigned(m_longLength));
        // m_longActive and the counts stay as they are: the rest of the body must still be counted
        // off to find the next header.
        m_long = nullptr;
        m_longSink = nullptr;
        m_longPlain.reset();
    }
    m_sink = sink;
}

// Also used to reconnect the same object. Resolving the name blocks the caller; the connect itself
// runs in the loop, and its result comes through OnConnectOK or OnConnectError. True only means
// that the attempt has begun.
bool XClientSocket::Connect(const char* host, unsigned short port) {
    if (m_socket.is_open()) {
        // A reconnect: the old link goes first, silently.
        boost::system::error_code ec;
        m_socket.shutdown(tcp::socket::shutdown_both, ec);
        m_socket.close(ec);
    }
    // From here on, handlers of the old link see a different generation and return at once.
    ++m_gen;
    DropQueues();
    m_packetCounter = GetNetProtocolConfig().packetCounterStart;  // a new link numbers afresh
    m_connected = false;
    m_connecting = false;
    m_receivedBytes = 0;
    m_closed = false;
    m_closing = false;
    m_closeAfterFlush = false;
    m_closeTimer.cancel();
    // The old handlers return before they clear their flags, so it is done here; a leftover
    // m_reading would keep the new link from ever reading.
    m_reading = m_writing = m_flushPosted = m_resumePosted = m_directWrite = false;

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
    // With m_connecting and m_connected both false, Send refuses frames until another Connect.
    if (ec) {
        DropQueues();  // frames sent while connecting never leave
        if (m_sink) m_sink->OnConnectError(0, ec.value());
        return;
    }
    // Send can set m_closing while the connect is still under way, when its queue limit is passed.
    if (m_closed || m_closing) return;
    boost::system::error_code nd;
    m_socket.set_option(tcp::no_delay(true), nd);  // go on without it when refused
    m_socket.non_blocking(true, nd);  // a direct write never waits
    // If non-blocking mode is refused, Flush skips its direct write and leaves all the bytes to
    // async_write.
    m_directWrite = !nd;
    m_connected = true;
    StartRead(gen);
    Flush(gen);  // what was sent while connecting
    if (m_sink) m_sink->OnConnectOK();
}

// Keeps at most one read pending. It either continues a long body or makes room in m_in and
// appends there; OnRead takes the result in both cases.
void XClientSocket::StartRead(unsigned gen) {
    if (m_reading) return;
    if (m_inBegin == m_inEnd) m_inBegin = m_inEnd = 0;
    if (m_longActive) {
        // m_in is empty meanwhile; a skipped body is read into it and dropped.
        size_t room = m_longLength - m_longHave;
        // With 300 KiB missing, this read asks for 256 KiB, and later ones for what is then left.
        if (room > kLongStep) room = kLongStep;
        char* to = m_long ? m_long + m_longHave : nullptr;
        if (!to) {
            if (m_inSize < kReadChunk) {
                m_in.reset(new (std::nothrow) char[kReadChunk]);
                m_inSize = m_in ? kReadChunk : 0;
                if (!m_in) {
                    if (g_pTrace) g_pTrace->TraceErrorLn("no memory for %u received bytes, close link", unsigned(kReadChunk));
                    DoClose(gen);
                    return;
                }
            }
            // m_inEnd does not move for these bytes, so the next read writes over them.
            to = m_in.get();
            if (room > m_inSize) room = m_inSize;
        }
        m_reading = true;
        auto self = shared_from_this();
        m_socket.async_read_some(boost::asio::buffer(to, room), [self, gen](const boost::system::error_code& ec,
                                                                            size_t n) { self->OnRead(gen, ec, n); });
        return;
    }
    // Room for the rest of the frame under way (its length is checked already), at least a chunk.
    size_t want = kReadChunk;
    const size_t have = m_inEnd - m_inBegin;
    if (have >= sizeof(tagHeader)) {
        const size_t frame = sizeof(tagHeader) + ReadLength(m_in.get() + m_inBegin);
        if (frame > have && frame - have > want) want = frame - have;
    }
    if (m_inSize - m_inEnd < want) {
        // Moving the unread bytes to the front is preferred to growing. A buffer of 65,536 bytes
        // that starts with 100 unread ones grows to 65,636; after that, a leftover of up to 100
        // bytes further back is moved instead.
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
    // Tested before m_reading is cleared, because that flag now belongs to the newer link.
    if (gen != m_gen) return;
    m_reading = false;
    if (m_closed) return;
    // The peer's orderly end arrives as an error too; between two frames it closes the link
    // without a trace line.
    if (ec) {
        const size_t have = m_inEnd - m_inBegin;
        if (m_longActive) {
            if (g_pTrace)
                g_pTrace->TraceErrorLn("link ended in a frame after %u of %u body bytes", unsigned(m_longHave),
                                       unsigned(m_longLength));
        } else if (have > 0 && g_pTrace) {
            if (have < sizeof(tagHeader))
                g_pTrace->TraceErrorLn("link ended in a frame header after %u of 6 bytes", unsigned(have));
            else
                g_pTrace->TraceErrorLn("link ended in a frame after %u of %u body bytes",
                                       unsigned(have - sizeof(tagHeader)), ReadLength(m_in.get() + m_inBegin));
        }
        DoClose(gen);
        return;
    }
    m_receivedBytes += bytes;
    // Counted before any frame is delivered, so DeliverFrames already sees a byte budget that this
    // read has used up.
    g_budget.TakeBytes(bytes);
    if (m_longActive) {
        // Unscrambled in place as it arrives. Feed depends on the bytes before, so the pieces must
        // come in body order and each only once.
        if (m_long) m_longPlain->Feed(reinterpret_cast<unsigned char*>(m_long + m_longHave), bytes);
        m_longHave += bytes;
        if (m_longHave == m_longLength) {
            if (FinishLongBody(gen)) DeliverFrames(gen);
        } else if (g_budget.Spent()) {
            PostResume(gen);  // the next step waits for the next Poll
        } else {
            StartRead(gen);
        }
        return;
    }
    m_inEnd += bytes;
    DeliverFrames(gen);
}

// Lets the loop return and come back to DeliverFrames later; m_resumePosted keeps it to one
// handler. With a long body under way m_in is empty, so DeliverFrames falls through to StartRead,
// which goes on with the body.
void XClientSocket::PostResume(unsigned gen) {
    if (m_resumePosted) return;
    m_resumePosted = true;
    auto self = shared_from_this();
    m_io.post([self, gen] {
        if (gen != self->m_gen) return;
        self->m_resumePosted = false;
        if (!self->m_closed) self->DeliverFrames(gen);
    });
}

// Takes the body's header off m_in with what of the body is there; false when the link
// went meanwhile.
bool XClientSocket::BeginLongBody(unsigned gen, uint32_t length) {
    m_inBegin += sizeof(tagHeader);
    m_longActive = true;
    m_longLength = length;
    m_longHave = 0;
    // Without a sink m_long stays null, and the body is counted off but not kept.
    if (IClientSocketSink* sink = m_sink) {
        char* storage = sink->RecvStorage(static_cast<int>(length));
        // RecvStorage is the sink's own code and may have closed or reconnected the link.
        if (gen != m_gen || m_closed) return false;
        // The storage counts only if the sink is still the one that gave it. Otherwise, or when it
        // gave null, the link allocates its own and delivers through OnRecv instead of
        // OnRecvStored.
        if (storage && sink == m_sink) {
            m_long = storage;
            m_longSink = sink;
        } else {
            m_longOwned.reset(new (std::nothrow) char[length]);
            if (!m_longOwned) {
                if (g_pTrace) g_pTrace->TraceErrorLn("no memory for a body of %u bytes, close link", unsigned(length));
                DoClose(gen);
                return false;
            }
            m_long = m_longOwned.get();
        }
        const std::string& key = GetNetProtocolConfig().recvKey;
        m_longPlain.reset(new XorSubStream(key.data(), static_cast<int>(key.size())));
    }
    // The buffer may hold more than this body: with 100,000 bytes after the header and a length of
    // 70,000, the first 70,000 are taken and 30,000 stay for DeliverFrames.
    size_t n = m_inEnd - m_inBegin;
    if (n > length) n = length;
    if (m_long && n) {
        std::memcpy(m_long, m_in.get() + m_inBegin, n);
        m_longPlain->Feed(reinterpret_cast<unsigned char*>(m_long), n);
    }
    m_inBegin += n;
    m_longHave = n;
    if (m_longHave == m_longLength) return FinishLongBody(gen);
    return true;
}

// Hands the whole long body over; false when the link went meanwhile.
bool XClientSocket::FinishLongBody(unsigned gen) {
    // The state is copied out and cleared before the sink is called, so the callback finds no body
    // under way and may reconnect. The local owned keeps the link's own storage alive until OnRecv
    // returns.
    char* body = m_long;
    IClientSocketSink* giver = m_longSink;
    std::unique_ptr<char[]> owned = std::move(m_longOwned);
    const int length = static_cast<int>(m_longLength);
    DropLongBody();
    // framesLeft is unsigned: taking one from 0 would wrap to 4294967295 and lift the limit.
    if (g_budget.active && g_budget.framesLeft) --g_budget.framesLeft;
    if (IClientSocketSink* sink = m_sink) {
        // A receiver's storage goes back only to that receiver.
        if (body && giver == sink)
            sink->OnRecvStored(body, length);
        else if (body && !giver)
            sink->OnRecv(body, length);
    }
    return gen == m_gen && !m_closed;
}

// Hands over the frames waiting in m_in, then asks for more bytes. It leaves without reading when
// the budget is spent, since the posted resume calls it again, and when the link was closed or
// replaced.
void XClientSocket::DeliverFrames(unsigned gen) {
    const NetProtocolConfig& cfg = GetNetProtocolConfig();
    const uint32_t limit = cfg.maxBodyLength;
    while (m_inEnd - m_inBegin >= sizeof(tagHeader)) {
        // The magic bytes are not checked.
        const uint32_t length = ReadLength(m_in.get() + m_inBegin);
        // Checked before any storage is sized by it. The second test keeps the casts to int below
        // from going negative, whatever limit is configured.
        if (length > limit || length > uint32_t(INT32_MAX)) {
            if (g_pTrace) g_pTrace->TraceErrorLn("packet body length %u above the limit %u, close link", length, limit);
            DoClose(gen);
            return;
        }
        // A body of 65,536 bytes waits until it is complete in m_in; one of 65,537 begins as soon
        // as its header is there.
        const bool isLong = length > kLongBody;
        if (!isLong && m_inEnd - m_inBegin - sizeof(tagHeader) < length) break;
        if (g_budget.Spent()) {
            // The rest waits for the next Poll; nothing more is read until then.
            PostResume(gen);
            return;
        }
        if (isLong) {
            if (!BeginLongBody(gen, length)) return;
            // Still active means that m_in is used up and StartRead must fetch the rest. Otherwise
            // the whole body was already buffered, and the next frame may follow it.
            if (m_longActive) break;
            continue;
        }
        char* body = m_in.get() + m_inBegin + sizeof(tagHeader);
        // Done before the sink runs: a Connect called from OnRecv resets the buffer positions, and
        // moving on afterwards would shift them for the new link.
        m_inBegin += sizeof(tagHeader) + length;
        // Spent was false just above, so framesLeft is at least 1 here.
        if (g_budget.active) --g_budget.framesLeft;
        if (IClientSocketSink* sink = m_sink) {
            const std::string& key = cfg.recvKey;
            BaseXorSub(reinterpret_cast<unsigned char*>(body), static_cast<int>(length), key.data(),
                       static_cast<int>(key.size()));
            sink->OnRecv(body, static_cast<int>(length));
        }
        if (gen != m_gen || m_closed) return;
    }
    StartRead(gen);
}

// Puts a scrambled copy of the frame in the queue, so data is free again on return; the writing is
// left to Flush. False means that the frame was not queued.
bool XClientSocket::Send(const char* data, long length) {
    // The frame and the buffer hold a signed 32-bit length.
    if (m_closed || m_closing || (!m_connected && !m_connecting) || length < 0 ||
        length > INT32_MAX - int32_t(sizeof(tagHeader)) || (length > 0 && !data))
        return false;
    const size_t frame = sizeof(tagHeader) + static_cast<size_t>(length);
    const size_t queued = m_out.size() + m_outFlight.size();
    const uint64_t limit = GetNetProtocolConfig().maxSendQueueBytes;
    // Headers and the bytes being written count too: with a limit of 1000 and 900 queued, a body
    // of 95 makes 1001 and closes the link.
    if (uint64_t(queued) + frame > limit) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("send queue of %llu bytes and a frame of %llu bytes above the limit %llu, close link",
                                   static_cast<unsigned long long>(queued), static_cast<unsigned long long>(frame),
                                   static_cast<unsigned long long>(limit));
        m_closing = true;
        DropQueues();
        auto self = shared_from_this();
        const unsigned gen = m_gen;
        // The close is left to the loop, so OnCloseConnect does not run inside the caller's Send.
        m_io.post([self, gen] { self->DoClose(gen); });
        return false;
    }
    // Kept as an offset because reserve may move the buffer. With capacity 100, at 90 and a frame
    // of 50, it reserves max(140, 200) = 200 bytes.
    const size_t at = m_out.size();
    try {
        // Grown by doubling, then filled without zeroing first.
        if (m_out.capacity() < at + frame) m_out.reserve(std::max(at + frame, 2 * m_out.capacity()));
    } catch (const std::bad_alloc&) {
        if (g_pTrace) g_pTrace->TraceErrorLn("no memory to queue a frame of %u bytes", unsigned(frame));
        return false;
    }
    const tagHeader header;
    const uint32_t len = static_cast<uint32_t>(length);
    unsigned char head[sizeof(tagHeader)] = {header.magic1, header.magic2};
    // Little-endian, as ReadLength takes it: a length of 300 becomes 44, 1, 0, 0.
    for (int b = 0; b < 4; ++b) head[2 + b] = static_cast<unsigned char>((len >> (8 * b)) & 0xFF);
    m_out.insert(m_out.end(), head, head + sizeof(head));
    if (len) m_out.insert(m_out.end(), data, data + len);
    unsigned char* p = reinterpret_cast<unsigned char*>(m_out.data() + at);

    char key[4];
    // The key follows from the counter at the time of queueing, so the order of the Send calls
    // fixes it. A frame refused above has not moved the counter.
    MakeSendKey(m_packetCounter, key);
    // Only the body is scrambled; the header stays plain.
    BaseXorAdd(p + sizeof(tagHeader), static_cast<int>(len), key, 4);
    // Added as unsigned, so that 2147483647 goes on to -2147483648 without signed overflow.
    m_packetCounter = static_cast<int32_t>(static_cast<uint32_t>(m_packetCounter) + 1u);

    // While connecting, the frame stays in m_out until OnConnected calls Flush.
    if (m_connected) PostFlush(m_gen);
    return true;
}

void XClientSocket::PostFlush(unsigned gen) {
    // Sends made before the posted handler runs share its one Flush. During a write no post is
    // needed, since OnWritten calls Flush itself.
    if (m_flushPosted || m_writing) return;
    m_flushPosted = true;
    auto self = shared_from_this();
    m_io.post([self, gen] {
        if (gen != self->m_gen) return;
        self->m_flushPosted = false;
        self->Flush(gen);
    });
}

// Every queued frame goes out in one write, in the order of the Send calls: straight away
// as far as the kernel takes it, the rest by the loop.
void XClientSocket::Flush(unsigned gen) {
    if (gen != m_gen || m_closed || m_writing) return;
    if (m_out.empty()) {
        if (m_closeAfterFlush) CloseAfterFlush(gen);
        return;
    }
    boost::system::error_code ec;
    size_t done = m_directWrite ? m_socket.write_some(boost::asio::buffer(m_out), ec) : 0;
    if (ec) done = 0;  // a full buffer waits for the loop; an error comes back from it, in OnWritten
    if (done == m_out.size()) {
        if (m_out.capacity() > kKeepOutCapacity) std::vector<char>().swap(m_out);
        m_out.clear();
        if (m_closeAfterFlush) CloseAfterFlush(gen);
        return;
    }
    // m_outFlight is empty here, so the swap leaves m_out free for new frames while the loop reads
    // from bytes that Send no longer appends to. If 600 of 1000 bytes went out directly, the write
    // starts at offset 600.
    m_outFlight.swap(m_out);
    m_writing = true;
    auto self = shared_from_this();
    boost::asio::async_write(m_socket, boost::asio::buffer(m_outFlight.data() + done, m_outFlight.size() - done),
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
    // Takes up what was queued during the write, or carries out a delayed close when nothing is
    // left.
    Flush(gen);
}

void XClientSocket::CloseConnect() {
    // Cleared first, so this sink hears nothing more of the link, not even OnCloseConnect.
    m_sink = nullptr;
    // A repeated call must not start the flush timer again.
    if (m_closed || m_closeAfterFlush) return;
    // Frames queued on a link that is still connecting are not waited for; they are dropped with
    // the close.
    if (m_connected && (m_writing || !m_out.empty())) {
        // Frames sent before the close go out first, in the next Poll; the close follows.
        m_closing = m_closeAfterFlush = true;
        auto self = shared_from_this();
        const unsigned gen = m_gen;
        // Bounds the wait for a peer that does not read, which could hold the write back without
        // end.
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
    // Read errors, write errors, the timer and the caller can all come here; only the first call
    // for a link has an effect.
    if (gen != m_gen || m_closed) return;
    m_closed = true;
    m_closeTimer.cancel();
    // m_outFlight is left alone, since a write under way still reads from it.
    m_out.clear();
    boost::system::error_code ec;
    m_socket.shutdown(tcp::socket::shutdown_both, ec);
    if (IClientSocketSink* sink = m_sink) {
        // Cleared before the call, so the sink is told once. The link is not touched after the
        // callback, which may therefore call Connect.
        m_sink = nullptr;
        sink->OnCloseConnect();
    }
}

// Runs ready handlers without waiting. The io service may be shared, so handlers of other links
// run here too.
void XClientSocket::Poll() {
    // A stopped io service runs no handlers until it is restarted.
    if (m_io.stopped()) m_io.restart();
    if (g_budget.active) {  // called from a handler: the outer Poll's budget holds
        while (!g_budget.Spent() && m_io.poll_one()) {
        }
        return;
    }
    const NetProtocolConfig& cfg = GetNetProtocolConfig();
    // With all three limits at 0 there is no budget, and poll runs until no handler is ready.
    if (cfg.pollMaxFrames == 0 && cfg.pollMaxMillis == 0 && cfg.pollMaxBytes == 0) {
        m_io.poll();
        return;
    }
    g_budget.active = true;
    // A limit of 0 means none. With pollMaxFrames 10 and 25 short frames read at once on a single
    // link, this Poll delivers 10 and posts a resume; the next two deliver 10 and 5.
    g_budget.framesLeft = cfg.pollMaxFrames ? cfg.pollMaxFrames : UINT32_MAX;
    g_budget.bytesBounded = cfg.pollMaxBytes != 0;
    g_budget.bytesLeft = cfg.pollMaxBytes;
    g_budget.timed = cfg.pollMaxMillis != 0;
    g_budget.started = false;
    g_budget.millis = cfg.pollMaxMillis;
    // The first handler starts the clock (it asks the budget before any frame goes out).
    while (m_io.poll_one() && !g_budget.Spent()) {
    }
    g_budget.active = false;
}
