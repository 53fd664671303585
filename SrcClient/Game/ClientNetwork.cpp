// The server link: connect, close and send for the scripts, the socket's reports, and
// the receive queue handed to the scripts' handlers one message per frame.
#include <cstdint>

#include "Client.h"
#include "ITrace.h"
#include "PerfTimer.h"
#include "ScriptCallbacks.h"
#include "StringUtil.h"
#include "XProfilerMgr.h"

// Replaces the current link. True only means that a socket object was made; the outcome comes
// later through OnConnectOK or OnConnectError. A null host still closes the old link before it
// returns false.
bool Client::Connect(const char* host, long port) {
    m_curLink = &m_emptyLink;
    // The old socket is closed first, so none of its late reports reach this link.
    if (m_socket) DropSocket();
    m_recvPending.reset();
    m_linkFailed = false;
    if (host == nullptr) return false;
    // Only the low 16 bits of the port are used, so 65616 would become 80.
    m_socket = XCreateClientSocket(host, static_cast<unsigned short>(port & 0xFFFF), this, 0);
    return m_socket != nullptr;
}

void Client::DropSocket() {
    if (!m_socket) return;
    m_socket->CloseConnect();
    // A socket that has not finished closing is held in m_closingSocket, so the reset below does
    // not let go of it too early.
    if (m_socket->IsClosePending()) m_closingSocket = m_socket;
    m_socket.reset();
    // Storage lent to the old socket goes with it, while complete messages already in m_recvQueue
    // stay and are still handed out.
    m_recvPending.reset();
}

void Client::CloseConnect() {
    if (!m_socket) return;
    DropSocket();
    m_linkFailed = false;
    m_curLink = &m_emptyLink;
}

bool Client::Send(const char* data, long length) {
    // A socket whose connect failed would only queue the body on a dead link.
    if (!m_socket || m_linkFailed) return false;
    return m_socket->Send(data, length);
}

void Client::OnConnectOK() {
    m_curLink = this;
    ScriptCallbacks::ConnectOK();
}

void Client::OnConnectError(unsigned long, int) {
    m_linkFailed = true;
    ScriptCallbacks::ConnectError();
}

void Client::OnCloseConnect() {
    m_curLink = &m_emptyLink;
    ScriptCallbacks::OnCloseConnect();
}

namespace {

// What one queued message really holds in memory: the list node, the buffer object and
// its holder's count block, each with the allocator's header, and the buffer's own block.
size_t QueuedCost(size_t length) {
    // An estimate of two pointers per allocation, 16 bytes where pointers take 8. Each message
    // pays it for three blocks, and a body larger than kInlineSize adds its length and one more
    // header.
    constexpr size_t kHeader = 2 * sizeof(void*);
    size_t cost = (sizeof(Client::tagNetRecvInfo) + 2 * sizeof(void*) + kHeader) +
                  (sizeof(XNetBuffer<7>) + kHeader) + (4 * sizeof(void*) + kHeader);
    if (length > size_t(XNetBuffer<7>::kInlineSize)) cost += length + kHeader;
    return cost;
}

}  // namespace

// More than a test: a refusal also closes the link and tells the scripts, so a caller must stop at
// once on false. Reaching the byte limit exactly is allowed: with 900 of 1000 bytes in use, a cost
// of 100 passes and 101 does not.
bool Client::RecvQueueTakes(size_t length) {
    const size_t size = QueuedCost(length);
    if (m_recvBytes + size <= m_recvLimit && m_recvQueue.size() < m_recvMaxMessages) return true;
    if (g_pTrace)
        g_pTrace->TraceErrorLn(
            "receive queue full: %d messages of %d bytes wait, a message of %d bytes is over the bound of %d "
            "bytes or %d messages; the link is closed",
            m_recvQueue.size(), m_recvBytes, size, m_recvLimit, m_recvMaxMessages);
    // The link is dropped before the scripts hear of it, so a handler that calls Connect at once
    // keeps its new socket.
    DropSocket();
    m_curLink = &m_emptyLink;
    ScriptCallbacks::OnCloseConnect();
    return false;
}

void Client::QueueRecv(const XBufferPtr& message) {
    tagNetRecvInfo info;
    const char* data = message->GetBuffer();
    // The head is the first two bytes, high byte first: 12 34 in hex gives 0x1234. The casts to
    // uint8_t stop a byte of 0x80 or more from spreading its sign. Callers must ensure at least
    // two bytes.
    info.head = static_cast<short>((static_cast<uint8_t>(data[0]) << 8) | static_cast<uint8_t>(data[1]));
    info.message = message;
    m_recvQueue.push_back(info);
    // ProcNetRecvPack subtracts the same cost, worked out from the same data size; the two must
    // stay in step or m_recvBytes drifts.
    m_recvBytes += QueuedCost(static_cast<size_t>(message->GetDataSize()));
}

void Client::OnRecv(const char* data, int length) {
    if (!m_socket || data == nullptr || length < 2) return;
    if (!RecvQueueTakes(static_cast<size_t>(length))) return;
    XBufferPtr message(new XNetBuffer<7>());
    message->SetData(data, length);
    QueueRecv(message);
}

// Lends the socket a buffer to fill directly, saving the copy OnRecv makes. The queue bound is
// checked before memory is taken, and OnRecvStored completes the exchange.
char* Client::RecvStorage(int length) {
    m_recvPending.reset();
    if (!m_socket || length < 2 || !RecvQueueTakes(static_cast<size_t>(length))) return nullptr;
    XBufferPtr message(new XNetBuffer<7>());
    try {
        message->Resize(length);
    } catch (const std::exception&) {
        if (g_pTrace) g_pTrace->TraceErrorLn("no memory for a message of %d bytes", length);
        return nullptr;  // the socket gathers it itself, or closes the link
    }
    m_recvPending = message;
    return message->GetBuffer();
}

void Client::OnRecvStored(char* data, int length) {
    XBufferPtr message;
    // The swap empties m_recvPending on every path, so one lent buffer cannot be queued twice.
    message.swap(m_recvPending);
    // Data that is not exactly the lent buffer at its full length is copied through OnRecv, which
    // checks the bound itself.
    if (!message || data != message->GetBuffer() || length != message->GetDataSize()) {
        OnRecv(data, length);
        return;
    }
    if (!m_socket) return;
    QueueRecv(message);
}

bool Client::RegisterPythonNetEvent(long head, char* module, char* function, bool flag) {
    if (module == nullptr || function == nullptr) return false;
    // Narrowed to the same signed 16-bit form as the head in QueueRecv, so 0xFF01 is stored as
    // -255 on both sides and the lookup matches.
    const short key = static_cast<short>(static_cast<uint16_t>(head & 0xFFFF));
    std::vector<tagPythonNetEvent>& handlers = m_netHandlers[key];
    // An identical entry is refused, so a handler is not called twice for one message; the same
    // function with another flag counts as a different entry.
    for (const tagPythonNetEvent& h : handlers)
        if (h.module == module && h.function == function && h.flag == flag) return false;
    handlers.push_back(tagPythonNetEvent{module, function, flag});
    return true;
}

void Client::ProcNetRecvPack() {
    if (m_recvQueue.empty()) return;
    // The copy shares the buffer, so the data stays valid for the handlers after the entry has
    // left the queue.
    const tagNetRecvInfo info = m_recvQueue.front();
    m_recvQueue.pop_front();
    const size_t length = static_cast<size_t>(info.message->GetDataSize());
    m_recvBytes -= QueuedCost(length);
    PerfTimer watch;
    auto it = m_netHandlers.find(info.head);
    // A message whose head has no handlers is consumed without a trace.
    if (it == m_netHandlers.end()) return;
    // A handler registered meanwhile joins from the next message on.
    const std::vector<tagPythonNetEvent> handlers = it->second;
    const unsigned high = (static_cast<uint16_t>(info.head) >> 8) & 0xFF;
    const unsigned low = static_cast<uint16_t>(info.head) & 0xFF;
    const char* data = info.message->GetBuffer();
    {
        ScopeProfile section(StringUtil::FormatString("proc the net head:[0x%x %x]", high, low), 0);
        for (const tagPythonNetEvent& h : handlers)
            ScriptCallbacks::OnNetPacket(h.module.c_str(), h.function.c_str(), data, length);
    }
    const long long ms = watch.GetMilliseconds();
    // Only messages that took more than 30 ms are parsed into text for the log, so the cost of
    // OnParsePack does not fall on quick ones. The text is cut to 100 characters.
    if (ms > 30) {
        std::string text = ScriptCallbacks::OnParsePack(data, length);
        if (text.size() > 100) text.resize(100);
        if (g_pTrace)
            g_pTrace->TraceErrorLn(XStringData(StringUtil::FormatString(
                "proc the net head:[0x%x %x] cost:[%d] ms \n[%s]", high, low, ms, text)));
    }
}
