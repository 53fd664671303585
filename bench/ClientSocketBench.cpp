// Packets per second through the client socket (frame, scramble, unscramble) to a local
// C++ echo peer, next to the same bytes over a plain loopback socket.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>

#include "network/NetProtocolConfig.h"
#include "network/NetScramble.h"
#include "network/XClientSocket.h"

using boost::asio::ip::tcp;

namespace {

const int kBatch = 64;  // packets in flight per iteration

// Echo peer on 127.0.0.1: framed (unscramble with the send key, answer scrambled with
// the receive key) or plain (every byte back).
class EchoPeer {
public:
    explicit EchoPeer(bool framed)
        : m_acceptor(m_io, {boost::asio::ip::make_address("127.0.0.1"), 0}), m_framed(framed) {
        m_thread = std::thread([this] { Run(); });
    }
    ~EchoPeer() {
        m_thread.join();
    }
    unsigned short Port() const { return m_acceptor.local_endpoint().port(); }

private:
    void Run() {
        tcp::socket s(m_io);
        m_acceptor.accept(s);
        s.set_option(tcp::no_delay(true));
        boost::system::error_code ec;
        if (!m_framed) {
            char buf[65536];
            for (;;) {
                size_t n = s.read_some(boost::asio::buffer(buf), ec);
                if (ec) return;
                boost::asio::write(s, boost::asio::buffer(buf, n), ec);
                if (ec) return;
            }
        }
        const NetProtocolConfig& cfg = GetNetProtocolConfig();
        int32_t counter = cfg.packetCounterStart;
        std::vector<unsigned char> body;
        for (;;) {
            unsigned char head[6];
            boost::asio::read(s, boost::asio::buffer(head), ec);
            if (ec) return;
            uint32_t n;
            std::memcpy(&n, head + 2, 4);
            body.resize(n);
            boost::asio::read(s, boost::asio::buffer(body.data(), n), ec);
            if (ec) return;
            char key[4];
            MakeSendKey(counter++, key);
            BaseXorSub(body.data(), int(n), key, 4);
            BaseXorAdd(body.data(), int(n), cfg.recvKey.data(), int(cfg.recvKey.size()));
            std::vector<boost::asio::const_buffer> out{boost::asio::buffer(head), boost::asio::buffer(body)};
            boost::asio::write(s, out, ec);
            if (ec) return;
        }
    }

    boost::asio::io_service m_io;
    tcp::acceptor m_acceptor;
    bool m_framed;
    std::thread m_thread;
};

struct CountingSink : IClientSocketSink {
    int recv = 0;
    bool ok = false;
    void OnRecv(const char*, int) override { ++recv; }
    void OnCloseConnect() override {}
    void OnConnectOK() override { ok = true; }
    void OnConnectError(unsigned long, int) override {}
};

void BM_ClientSocketEcho(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    EchoPeer peer(true);
    CountingSink sink;
    IClientSocketPtr s = XCreateClientSocket("127.0.0.1", peer.Port(), &sink, 0);
    while (!sink.ok) s->Poll();
    const std::string body(size, 'x');
    for (auto _ : state) {
        const int want = sink.recv + kBatch;
        for (int i = 0; i < kBatch; ++i) s->Send(body.data(), long(size));
        while (sink.recv < want) s->Poll();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBatch * int64_t(size + 6));
    s->CloseConnect();
    s->Poll();
}

void BM_PlainLoopbackEcho(benchmark::State& state) {
    const size_t size = size_t(state.range(0)) + 6;  // the same bytes as a frame
    EchoPeer peer(false);
    boost::asio::io_service io;
    tcp::socket s(io);
    s.connect({boost::asio::ip::make_address("127.0.0.1"), peer.Port()});
    s.set_option(tcp::no_delay(true));
    std::string out(size * kBatch, 'x');
    std::vector<char> in(out.size());
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) boost::asio::write(s, boost::asio::buffer(&out[size_t(i) * size], size));
        boost::asio::read(s, boost::asio::buffer(in));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBatch * int64_t(size));
    s.shutdown(tcp::socket::shutdown_both);
    s.close();
}

void BM_ScrambleOnly(benchmark::State& state) {
    std::vector<unsigned char> body(size_t(state.range(0)), 'x');
    char key[4];
    MakeSendKey(1, key);
    for (auto _ : state) {
        BaseXorAdd(body.data(), int(body.size()), key, 4);
        BaseXorSub(body.data(), int(body.size()), key, 4);
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

}  // namespace

BENCHMARK(BM_ClientSocketEcho)->Arg(64)->Arg(4096)->UseRealTime();
BENCHMARK(BM_PlainLoopbackEcho)->Arg(64)->Arg(4096)->UseRealTime();
BENCHMARK(BM_ScrambleOnly)->Arg(64)->Arg(4096);
