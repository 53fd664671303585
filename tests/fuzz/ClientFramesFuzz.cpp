// Any bytes from the game server through a real loopback link to the client socket,
// under poll budgets and a body limit the input picks: the receiver gets exactly the
// unscrambled bodies of the whole frames before the first one over the limit, in order,
// then one close.
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

#include "network/NetProtocolConfig.h"
#include "network/NetScramble.h"
#include "network/XClientSocket.h"
#include "FuzzCheck.h"

namespace {

using boost::asio::ip::tcp;

// Records what the socket reports. Both delivery routes end in recv, so one comparison covers
// them.
struct Sink : IClientSocketSink {
    bool giveStorage = false;
    std::vector<std::string> recv;
    std::vector<std::unique_ptr<std::string>> given;
    int closes = 0, ok = 0, errors = 0;
    void OnRecv(const char* d, int n) override { recv.emplace_back(d, size_t(n)); }
    void OnCloseConnect() override { ++closes; }
    void OnConnectOK() override { ++ok; }
    void OnConnectError(unsigned long, int) override { ++errors; }
    // Each buffer is a separately allocated string, so its address holds when the vector grows.
    char* RecvStorage(int length) override {
        if (!giveStorage) return nullptr;
        given.emplace_back(new std::string(size_t(length), '\0'));
        return &(*given.back())[0];
    }
    void OnRecvStored(char* d, int n) override {
        // Stored data must arrive in the latest buffer handed out and fill it exactly.
        CHECK(!given.empty() && d == &(*given.back())[0] && size_t(n) == given.back()->size());
        OnRecv(d, n);
    }
};

// The top byte is widened before its shift, since as an int it could reach the sign bit. Bytes 10
// 27 00 00 in hex give 10000.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static boost::asio::io_service peerIo;
    static tcp::acceptor acceptor(peerIo, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    static const NetProtocolConfig defaults = GetNetProtocolConfig();

    NetProtocolConfig cfg = defaults;
    const uint32_t bytes[] = {0, 1, 4096, 1u << 16, 1u << 20};
    const uint32_t frames[] = {0, 1, 3, 256};
    const uint32_t limits[] = {16u << 20, 100000, 10, 0};
    // One byte sets both budgets independently: 13 picks index 3 for bytes (65536) and index 2 for
    // frames (3).
    cfg.pollMaxBytes = bytes[data[0] % 5];
    cfg.pollMaxFrames = frames[(data[0] / 5) % 4];
    cfg.pollMaxMillis = 0;  // the run must not depend on the machine's speed
    cfg.maxBodyLength = limits[data[1] % 4];
    SetNetProtocolConfig(cfg);
    const uint8_t* wire = data + 2;
    const size_t wireSize = size - 2;

    // What the receiver must get.
    std::vector<std::string> want;
    // A frame is 2 bytes skipped here, a 4-byte length and the body, so a 3-byte body moves on by
    // 9. A limit of 0 still admits empty bodies.
    for (size_t at = 0; at + 6 <= wireSize;) {
        const uint32_t length = Le32(wire + at + 2);
        if (length > cfg.maxBodyLength) break;
        // Subtracting cannot wrap, as the loop condition guarantees 6 bytes; a cut-off last frame
        // is not expected at the receiver.
        if (wireSize - at - 6 < length) break;
        std::string body(reinterpret_cast<const char*>(wire + at + 6), length);
        BaseXorSub(reinterpret_cast<unsigned char*>(&body[0]), int(length), cfg.recvKey.data(), int(cfg.recvKey.size()));
        want.push_back(body);
        at += 6 + length;
    }

    Sink sink;
    sink.giveStorage = (data[1] & 4) != 0;
    auto sock = std::make_shared<XClientSocket>(SocketMgr::GetInstance().GetIOService(), &sink, 0);
    // The acceptor is already listening, so connecting can begin before accept is called on this
    // same thread.
    CHECK(sock->Connect("127.0.0.1", acceptor.local_endpoint().port()));
    tcp::socket peer(peerIo);
    acceptor.accept(peer);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sink.ok == 0) {
        sock->Poll();
        CHECK(sink.errors == 0 && std::chrono::steady_clock::now() < end);
    }
    size_t sent = 0;
    bool shut = false;
    while (sink.closes == 0) {
        if (sent < wireSize) {
            // Must not block: this thread also polls the client, so waiting on a full send buffer
            // would stall both ends. MSG_NOSIGNAL turns a write to a closed link into an error
            // instead of SIGPIPE.
            const ssize_t n = ::send(peer.native_handle(), wire + sent, wireSize - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) sent += size_t(n);
            else if (errno != EAGAIN && errno != EWOULDBLOCK) sent = wireSize;  // the client closed
        } else if (!shut) {
            ::shutdown(peer.native_handle(), SHUT_WR);
            shut = true;
        }
        sock->Poll();
        CHECK(std::chrono::steady_clock::now() < end);  // a link that never ends is a fault
    }
    // Further polls give a second close or a late body the chance to show up.
    for (int i = 0; i < 4; ++i) sock->Poll();
    CHECK(sink.closes == 1);
    CHECK(sink.recv == want);
    sock->CloseConnect();
    sock->Poll();
    boost::system::error_code ec;
    peer.close(ec);
    // The configuration is shared by the process, so the next input must find the defaults again.
    SetNetProtocolConfig(defaults);
    return 0;
}
