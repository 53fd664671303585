// Any bytes from a client through a real loopback link to the server framework, after
// a right answer to its question: the application gets exactly the bodies of the whole,
// rightly numbered blocks before the first bad one, then one close.
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

#include "Crypt/SimpleCryptor.h"
#include "network/LogicThread.h"
#include "network/NetProtocolConfig.h"
#include "network/SocketAcceptor.h"
#include "FuzzCheck.h"

namespace {

using boost::asio::ip::tcp;

// Sink for both acceptors and for each link. Callbacks can arrive while the fuzz thread waits, so
// m guards links, recv and closes, and cv wakes the waits for a link and for its close.
struct App : IServerSocketSink, IClientSink {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::shared_ptr<INetConnection>> links;
    std::vector<std::string> recv;
    int closes = 0;
    void OnNewLink(std::shared_ptr<INetConnection> c, unsigned short) override {
        c->SetClientSink(this);
        std::lock_guard<std::mutex> l(m);
        links.push_back(c);
        cv.notify_all();
    }
    // Copies by length, so zero bytes in a body survive. It does not notify, because recv is read
    // only after the close has been counted.
    void OnRecv(const char* d, int n) override {
        std::lock_guard<std::mutex> l(m);
        recv.emplace_back(d, size_t(n));
    }
    void OnCloseConnect() override {
        std::lock_guard<std::mutex> l(m);
        ++closes;
        cv.notify_all();
    }
};

// Little-endian: 08 00 00 00 gives 8. The top byte is widened to unsigned first, because shifting
// a value of 128 or more by 24 as int would reach the sign bit.
uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
std::string Le32s(uint32_t v) {
    std::string s(4, '\0');
    for (int b = 0; b < 4; ++b) s[size_t(b)] = char((v >> (8 * b)) & 0xFF);
    return s;
}

// recv may return fewer bytes than asked, so this loops until n are in. The 5 seconds bound each
// wait, not the whole read; a timeout, an error or a closed link gives false.
bool ReadExact(int fd, unsigned char* out, size_t n) {
    for (size_t got = 0; got < n;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) return false;
        const ssize_t k = ::recv(fd, out + got, n - got, 0);
        if (k <= 0) return false;
        got += size_t(k);
    }
    return true;
}

struct Server {
    App app;
    SocketAcceptor* acceptors[2] = {nullptr, nullptr};  // plain, scrambled
    Server() {
        NetProtocolConfig cfg = GetNetProtocolConfig();
        cfg.serverBindAddress = "127.0.0.1";
        // The expected-block loop below uses the same limit; the two must change together.
        cfg.serverMaxBlockLength = 1u << 20;
        SetNetProtocolConfig(cfg);
        LogicThreadCreateParam param;
        param.netThreads = 1;
        CHECK(LogicThread::GetInstance().Create(param));
        for (int s = 0; s < 2; ++s) {
            acceptors[s] = static_cast<SocketAcceptor*>(LogicThread::GetInstance().CreateServerSocket(&app, s));
            CHECK(acceptors[s] && acceptors[s]->Start(0));
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static Server* server = new Server();  // runs for the life of the process
    App& app = server->app;
    const bool scrambled = data[0] & 1;
    const unsigned char* wire = data + 1;
    const size_t wireSize = size - 1;
    SimpleCryptor in, out;
    in.SetKey(GetNetProtocolConfig().serverCipherKey);
    out.SetKey(GetNetProtocolConfig().serverCipherKey);

    boost::asio::io_service io;
    tcp::socket sock(io);
    sock.connect({boost::asio::ip::address_v4::loopback(), server->acceptors[scrambled ? 1 : 0]->GetPort()});
    const int fd = sock.native_handle();
    // The question, then the right answer as block 0.
    unsigned char head[4], block[8];
    // The length counts the block number and the body but not itself: 4 + 4 = 8. It is read
    // unscrambled in both modes.
    CHECK(ReadExact(fd, head, 4) && Le32(head) == 8 && ReadExact(fd, block, 8));
    if (scrambled) in.Decrypt(block, 8);
    const uint32_t question = Le32(block + 4);
    CHECK(question < 4);
    std::string answer = Le32s(0) + Le32s(GetNetProtocolConfig().answerTable[question]);
    if (scrambled) out.Encrypt(reinterpret_cast<unsigned char*>(&answer[0]), answer.size());
    answer = Le32s(8) + answer;
    CHECK(::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) == ssize_t(answer.size()));
    {
        std::unique_lock<std::mutex> l(app.m);
        CHECK(app.cv.wait_for(l, std::chrono::seconds(10), [&] { return app.links.size() == 1; }));
    }

    // What the application must get: plain blocks are checked one by one; scrambled ones
    // only for the end of the link.
    std::vector<std::string> want;
    if (!scrambled) {
        // Numbers start at 1 because the answer took 0. For 06 00 00 00, 01 00 00 00, 'h', 'i' the
        // length is 6, the body is the 2 bytes "hi" and at moves on by 10. A length of 4 is an
        // empty body.
        uint32_t seq = 1;
        for (size_t at = 0; at + 4 <= wireSize;) {
            const uint32_t length = Le32(wire + at);
            if (length < 4 || length > (1u << 20) || wireSize - at - 4 < length) break;
            if (Le32(wire + at + 4) != seq++) break;
            want.emplace_back(reinterpret_cast<const char*>(wire + at + 8), length - 4);
            at += 4 + length;
        }
    }
    bool whole = true;
    for (size_t sent = 0; sent < wireSize;) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 2000) != 1) {
            whole = false;  // the server stopped reading: it closed the link
            break;
        }
        // A closed link gives an error here instead of SIGPIPE, and a full send buffer gives
        // EAGAIN, which leads back to poll.
        const ssize_t n = ::send(fd, wire + sent, wireSize - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0 && errno != EAGAIN) break;  // the server closed
        if (n > 0) sent += size_t(n);
    }
    ::shutdown(fd, SHUT_WR);
    {
        std::unique_lock<std::mutex> l(app.m);
        // The shutdown above ends the stream, so a close is due even when all blocks were good.
        // The bodies are compared only after it.
        CHECK(app.cv.wait_for(l, std::chrono::seconds(10), [&] { return app.closes == 1; }));
        if (!scrambled && whole) CHECK(app.recv == want);
        // The server outlives this input, so the shared state is emptied for the next one. m is
        // held and is not recursive: CloseConnect must not call back into App on this thread.
        for (auto& c : app.links) c->CloseConnect();
        app.links.clear();
        app.recv.clear();
        app.closes = 0;
    }
    boost::system::error_code ec;
    sock.close(ec);
    return 0;
}
