// Packets through the client socket (frame, scramble, unscramble) against a buffered
// echo peer, paired with a plain loopback socket sending the same bytes to the same
// kind of peer. Both sides hand the 64 packets over in one write: the client queues
// them and its poll flushes them together.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>

#include "BenchPair.h"
#include "network/NetProtocolConfig.h"
#include "network/NetScramble.h"
#include "network/XClientSocket.h"

using boost::asio::ip::tcp;

namespace {

const int kBatch = 64;  // packets in flight per iteration

// Echo peer on 127.0.0.1: reads whatever is there and writes it straight back. The
// client gets its own frames back (unscrambled with the other key, which it does not check).
class BufferedEchoPeer {
public:
    BufferedEchoPeer() : m_acceptor(m_io, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
        m_thread = std::thread([this] { Run(); });
    }
    ~BufferedEchoPeer() { m_thread.join(); }
    unsigned short Port() const { return m_acceptor.local_endpoint().port(); }

private:
    void Run() {
        tcp::socket s(m_io);
        m_acceptor.accept(s);
        s.set_option(tcp::no_delay(true));
        boost::system::error_code ec;
        std::vector<char> buf(256 * 1024);
        for (;;) {
            const size_t n = s.read_some(boost::asio::buffer(buf), ec);
            if (ec) return;
            boost::asio::write(s, boost::asio::buffer(buf.data(), n), ec);
            if (ec) return;
        }
    }

    boost::asio::io_service m_io;
    tcp::acceptor m_acceptor;
    std::thread m_thread;
};

struct CountingSink : IClientSocketSink {
    int recv = 0;
    uint64_t bytes = 0;
    bool ok = false;
    void OnRecv(const char*, int n) override {
        ++recv;
        bytes += uint64_t(n);
    }
    void OnCloseConnect() override {}
    void OnConnectOK() override { ok = true; }
    void OnConnectError(unsigned long, int) override {}
};

void BM_PacketsVsPlainLoopback(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    BufferedEchoPeer framedPeer, plainPeer;

    CountingSink sink;
    IClientSocketPtr client = XCreateClientSocket("127.0.0.1", framedPeer.Port(), &sink, 0);
    while (!sink.ok) client->Poll();
    const std::string body(size, 'x');

    boost::asio::io_service io;
    tcp::socket plain(io);
    plain.connect({boost::asio::ip::make_address("127.0.0.1"), plainPeer.Port()});
    plain.set_option(tcp::no_delay(true));
    const size_t frame = size + 6;  // the same bytes as a frame
    std::string out(frame * kBatch, 'x');
    std::vector<char> in(out.size());

    // Both sides wait for the echo in the kernel: the plain socket in its read, the client
    // in its loop's wait for a ready handler (then its Poll takes what is there).
    boost::asio::io_service& loop = SocketMgr::GetInstance().GetIOService();
    uint64_t plainBytes = 0;
    const uint64_t framedBefore = sink.bytes;
    int framedFrames = 0;
    RunPair(
        state,
        [&] {
            boost::asio::write(plain, boost::asio::buffer(out));
            plainBytes += boost::asio::read(plain, boost::asio::buffer(in));
        },
        [&] {
            const int want = sink.recv + kBatch;
            for (int i = 0; i < kBatch; ++i) client->Send(body.data(), long(size));
            client->Poll();
            while (sink.recv < want) {
                loop.run_one();
                client->Poll();
            }
            framedFrames += kBatch;
        });
    // The same bytes each way: every frame came back whole, as the plain side's bytes did.
    const uint64_t framedBytes = sink.bytes - framedBefore + uint64_t(framedFrames) * 6;
    if (plainBytes != framedBytes || plainBytes != uint64_t(state.iterations()) * frame * kBatch)
        state.SkipWithError("the two sides moved different bytes");
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
    client->CloseConnect();
    client->Poll();
    plain.shutdown(tcp::socket::shutdown_both);
    plain.close();
}

// The scrambler, both directions, next to the byte formula written as a plain loop.
template <bool Scramble>
void ByteLoop(unsigned char* data, int length, const char* key, int keyLength, unsigned char mask) {
    unsigned char sum = 0;
    for (int i = 0, k = 0; i < length; ++i) {
        const unsigned char in = data[i];
        const unsigned char out = static_cast<unsigned char>(in ^ static_cast<unsigned char>(key[k]) ^ sum ^ (i & 0xFF) ^ mask);
        data[i] = out;
        sum = static_cast<unsigned char>(sum + (Scramble ? in : out));
        if (++k == keyLength) k = 0;
    }
}

void BM_ScrambleVsByteLoop(benchmark::State& state) {
    std::vector<unsigned char> body(size_t(state.range(0)), 'x');
    char key[4];
    MakeSendKey(1, key);
    const NetProtocolConfig& cfg = GetNetProtocolConfig();
    const std::string& recvKey = cfg.recvKey;
    RunPair(
        state,
        [&] {
            for (int r = 0; r < 64; ++r) {
                ByteLoop<true>(body.data(), int(body.size()), key, 4, cfg.scrambleMask);
                ByteLoop<false>(body.data(), int(body.size()), recvKey.data(), int(recvKey.size()), cfg.scrambleMask);
                benchmark::DoNotOptimize(body.data());
            }
        },
        [&] {
            for (int r = 0; r < 64; ++r) {
                BaseXorAdd(body.data(), int(body.size()), key, 4);
                BaseXorSub(body.data(), int(body.size()), recvKey.data(), int(recvKey.size()));
                benchmark::DoNotOptimize(body.data());
            }
        });
}

}  // namespace

BENCHMARK(BM_PacketsVsPlainLoopback)->Arg(64)->Arg(4096)->Apply(PairSetup);
BENCHMARK(BM_ScrambleVsByteLoop)->Arg(64)->Arg(4096)->Apply(PairSetup);
