/*
 * A link alternates between reading a 4-byte length and the block it announces, checks the block's
 * sequence number, and takes it as the answer or hands a copy to the logic thread, depending on
 * m_state. Sends are framed on the caller's thread, then numbered, scrambled and written on the
 * link's own loop. After Start, the state, counters and send queue are used on that loop only,
 * which is why they have no lock. Pending handlers hold a shared_ptr, so the object outlives its
 * reads and writes.
 */
#include "network/NetConnection.h"

#include <random>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "ITrace.h"
#include "network/LogicThread.h"
#include "network/NetProtocolConfig.h"

using boost::asio::ip::tcp;

namespace {

// Put together byte by byte, so neither host byte order nor alignment matters: 04 01 00 00 reads
// as 0x104, 260.
uint32_t ReadLE32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteLE32(unsigned char* p, uint32_t v) {
    for (int b = 0; b < 4; ++b) p[b] = static_cast<unsigned char>((v >> (8 * b)) & 0xFF);
}

// One generator per thread needs no lock. The range 0 to 3 must match the four entries of
// answerTable, which the result indexes.
uint32_t RandomQuestion() {
    thread_local std::minstd_rand rng{std::random_device{}()};
    return std::uniform_int_distribution<uint32_t>(0, 3)(rng);
}

}  // namespace

NetConnection::NetConnection(boost::asio::io_service& io) : m_io(io), m_socket(io) {
    m_recv.ExpandBuffer(2048);
    m_cryptor.SetKey(GetNetProtocolConfig().serverCipherKey);
}

NetConnection::~NetConnection() {
    boost::system::error_code ec;
    m_socket.close(ec);
}

std::string NetConnection::GetLinkDesc() {
    return "ip:" + m_remoteIP + ",port:" + std::to_string(m_remotePort);
}

void NetConnection::Start(LinkInfo& info) {
    // Stored before the post, because the flags decide whether the first frame is scrambled.
    m_linkInfo = info;
    boost::system::error_code ec;
    m_socket.set_option(tcp::no_delay(true), ec);
    const tcp::endpoint remote = m_socket.remote_endpoint(ec);
    if (!ec) {
        m_remoteIP = remote.address().to_string();
        m_remotePort = remote.port();
    }
    auto self = shared_from_this();
    m_io.post([self] {
        self->ReadLength();
        if (g_pTrace) g_pTrace->TraceLn("new link %s", self->GetLinkDesc());
        self->AskQuestion();
    });
}

void NetConnection::AskQuestion() {
    m_question = RandomQuestion();
    unsigned char body[4];
    WriteLE32(body, m_question);
    Send(body, 4);
    // Send only posts, so the state has changed before the question goes out and an answer can
    // come back.
    m_state = STATE_QUESTION_SENT;
}

bool NetConnection::Send(const void* data, int length) {
    // The upper bound keeps 8 + length within an int. Null data is accepted with length 0 and
    // gives a frame with an empty body.
    if (length < 0 || (length > 0 && !data) || length > INT32_MAX - 8) return false;
    auto buf = std::make_shared<XNetBuffer<7>>();
    buf->Resize(8 + length);
    unsigned char* p = reinterpret_cast<unsigned char*>(buf->GetBuffer());
    // The length counts the sequence number but not itself: a 10-byte body gives 14 in a buffer of
    // 18 bytes.
    WriteLE32(p, static_cast<uint32_t>(length) + 4);
    WriteLE32(p + 4, 0);
    if (length) std::memcpy(p + 8, data, static_cast<size_t>(length));
    auto self = shared_from_this();
    m_io.post([self, buf] { self->QueueSend(buf); });
    // True means handed to the loop, not sent; QueueSend still drops the frame if the link has
    // closed by then.
    return true;
}

void NetConnection::QueueSend(const BufferPtr& buf) {
    // Numbered when queued, on this loop, so the numbers follow the queue order.
    unsigned char* p = reinterpret_cast<unsigned char*>(buf->GetBuffer());
    WriteLE32(p + 4, m_sentCount++);
    // Scrambling starts after the length, which stays plain so that the receiver can tell where
    // the block ends.
    if (Scrambled()) m_cryptor.Encrypt(p + 4, static_cast<unsigned long>(buf->GetDataSize() - 4));
    if (m_closed) return;
    m_sendQueue.push_back(buf);
    // A size of 1 means no write is under way. The front buffer stays queued until its write
    // completes, which keeps its memory alive and stops a second async_write from mixing its bytes
    // into the first.
    if (m_sendQueue.size() == 1) WriteFront();
}

void NetConnection::WriteFront() {
    auto self = shared_from_this();
    const BufferPtr& buf = m_sendQueue.front();
    boost::asio::async_write(m_socket,
                             boost::asio::buffer(buf->GetBuffer(), static_cast<size_t>(buf->GetDataSize())),
                             [self](const boost::system::error_code& ec, size_t) {
                                 if (ec) {
                                     self->m_sendQueue.clear();
                                     self->DoClose();
                                     return;
                                 }
                                 if (!self->m_sendQueue.empty()) self->m_sendQueue.pop_front();
                                 if (!self->m_sendQueue.empty()) self->WriteFront();
                             });
}

void NetConnection::ReadLength() {
    auto self = shared_from_this();
    boost::asio::async_read(m_socket, boost::asio::buffer(m_lengthField, 4),
                            [self](const boost::system::error_code& ec, size_t n) { self->OnLength(ec, n); });
}

void NetConnection::OnLength(const boost::system::error_code& ec, size_t bytes) {
    if (m_closed) return;
    if (ec || bytes != 4) {
        DoClose();
        return;
    }
    const uint32_t length = ReadLE32(m_lengthField);
    const uint32_t limit = GetNetProtocolConfig().serverMaxBlockLength;
    // Checked before Resize, so a declared length can't allocate past the limit. At least 4 bytes
    // are needed for the sequence number, which also keeps bodyLength from going negative.
    if (length < 4 || length > limit || length > uint32_t(INT32_MAX)) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("bad block length %u (4 to %u), close link %s", length, limit, GetLinkDesc());
        DoClose();
        return;
    }
    m_recv.Resize(static_cast<int32_t>(length));
    auto self = shared_from_this();
    boost::asio::async_read(m_socket, boost::asio::buffer(m_recv.GetBuffer(), length),
                            [self](const boost::system::error_code& e, size_t n) { self->OnBlock(e, n); });
}

void NetConnection::OnBlock(const boost::system::error_code& ec, size_t bytes) {
    if (m_closed) return;
    const int32_t length = m_recv.GetDataSize();
    if (ec || bytes != static_cast<size_t>(length)) {
        DoClose();
        return;
    }
    unsigned char* block = reinterpret_cast<unsigned char*>(m_recv.GetBuffer());
    if (Scrambled()) m_cryptor.Decrypt(block, static_cast<unsigned long>(length));
    const uint32_t seq = ReadLE32(block);
    // The peer counts its blocks from 0, the answer being number 0. A repeated, skipped or wrongly
    // unscrambled block doesn't match and ends the link.
    if (seq != m_expectedSeq) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("find duplicate package! expected %u, recved %u, 攻击源:%s", m_expectedSeq, seq,
                                   GetLinkDesc());
        DoClose();
        return;
    }
    ++m_expectedSeq;
    const char* body = m_recv.GetBuffer() + 4;
    const int32_t bodyLength = length - 4;
    if (m_state == STATE_QUESTION_SENT) {
        OnAnswer(body, bodyLength);
        if (m_closed) return;
    } else if (m_state == STATE_VERIFIED) {
        // Copied because m_recv is refilled by the next read while the logic thread may still be
        // using this body.
        auto buf = std::make_shared<XNetBuffer<7>>();
        buf->SetData(body, bodyLength);
        LogicThread::GetInstance().PushRecv(shared_from_this(), buf);
    }
    // Asked for only once the block is dealt with, so one read is outstanding at a time.
    ReadLength();
}

void NetConnection::OnAnswer(const char* body, int32_t length) {
    if (length != 4) {
        if (g_pTrace) g_pTrace->TraceErrorLn("len != sizeof(XPCS1_Answer)");
        DoClose();
        return;
    }
    const uint32_t answer = ReadLE32(reinterpret_cast<const unsigned char*>(body));
    // Question 2, for example, is passed only by answerTable[2].
    if (answer != GetNetProtocolConfig().answerTable[m_question]) {
        if (g_pTrace) g_pTrace->TraceErrorLn("OnXPCS1_Answer answer is wrong,close link");
        DoClose();
        return;
    }
    m_state = STATE_VERIFIED;
    const unsigned char ok = 1;
    Send(&ok, 1);
    // Posted before any later block is read, so OnNewLink runs on the logic thread ahead of the
    // first OnRecv and can set the sink in time.
    LogicThread::GetInstance().PushLinkAccepted(shared_from_this());
}

bool NetConnection::CloseConnect() {
    // Cleared at once on the caller's thread, so handlers that look up the sink from now on report
    // neither data nor the close.
    m_sink.store(nullptr);
    auto self = shared_from_this();
    m_io.post([self] { self->DoClose(); });
    return true;
}

void NetConnection::DoClose() {
    if (m_closed) return;
    boost::system::error_code ec;
    // Only the receiving side is shut down: this ends the pending read, while frames already
    // queued go on being written. The socket itself closes in the destructor, once the last holder
    // lets go. m_closed makes later calls return early, so the close is posted once.
    m_socket.shutdown(tcp::socket::shutdown_receive, ec);
    m_closed = true;
    LogicThread::GetInstance().PushPassiveClose(shared_from_this());
}
