#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>
#include <thread>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <boost/asio/ip/tcp.hpp>

#include "NetTestUtil.h"
#include "network/NetProtocolConfig.h"
#include "network/NetScramble.h"
#include "network/XClientSocket.h"

using namespace nettest;

namespace {

struct Sink : IClientSocketSink {
    std::vector<std::string> recv;
    int ok = 0, errors = 0, closes = 0;
    unsigned long reserved = 99;
    int code = 0;
    int sleepMs = 0;  // a slow receiver
    void OnRecv(const char* d, int n) override {
        recv.emplace_back(d, n);
        if (sleepMs) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    }
    void OnCloseConnect() override { ++closes; }
    void OnConnectOK() override { ++ok; }
    void OnConnectError(unsigned long r, int c) override {
        ++errors;
        reserved = r;
        code = c;
    }
    int Events() const { return int(recv.size()) + ok + errors + closes; }
};

class ClientSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One file per test process: tests run in parallel.
        cfgPath = WriteConfigJson(GetNetProtocolConfig(),
                                  TestTmp() + "/frame_cfg_" + std::to_string(getpid()) + ".json");
    }
    void TearDown() override {
        if (s) {
            s->CloseConnect();
            s->Poll();
        }
        std::remove(cfgPath.c_str());
    }
    std::unique_ptr<PeerProcess> StartPeer() {
        return std::make_unique<PeerProcess>(std::vector<std::string>{PeerScript("frame_peer.py"), cfgPath});
    }
    // A fresh peer and a socket connected to it, in peer, sink and s.
    bool Open() {
        if (s) s->CloseConnect();
        s.reset();
        sink = Sink();
        peer = StartPeer();
        s = XCreateClientSocket("127.0.0.1", peer->Port(), &sink, 0);
        return s && PollUntil([&] { s->Poll(); }, [&] { return sink.ok == 1; });
    }
    static bool SendText(const IClientSocketPtr& s, const std::string& text) {
        return s->Send(text.data(), long(text.size()));
    }
    RecordingTrace trace;
    std::string cfgPath;
    std::unique_ptr<PeerProcess> peer;
    Sink sink;
    IClientSocketPtr s;
};

std::string Bytes(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 131 + seed * 7 + (i >> 3)) & 0xFF);
    return s;
}

TEST(NetScramble, SubUndoesAddForEveryLengthAndKey) {
    const std::string& recvKey = GetNetProtocolConfig().recvKey;
    char sendKey[4];
    MakeSendKey(GetNetProtocolConfig().packetCounterStart, sendKey);
    const std::vector<std::pair<const char*, int>> keys = {{recvKey.data(), int(recvKey.size())}, {sendKey, 4}};
    for (auto& key : keys) {
        for (int n : {0, 1, 3, 4, 5, 103, 104, 105, 255, 256, 257, 1000, 70000}) {
            std::string plain = Bytes(size_t(n), n);
            std::string data = plain;
            BaseXorAdd(reinterpret_cast<unsigned char*>(&data[0]), n, key.first, key.second);
            if (n > 8) {
                EXPECT_NE(data, plain) << n;
            }
            BaseXorSub(reinterpret_cast<unsigned char*>(&data[0]), n, key.first, key.second);
            EXPECT_EQ(data, plain) << "length " << n << " key " << key.second;
        }
    }
}

// The byte formula written out, next to the scrambler for key lengths whose repeat
// with the 256-byte index runs from 256 bytes to far past the buffer.
TEST(NetScramble, OutputFollowsTheByteFormula) {
    const unsigned char mask = GetNetProtocolConfig().scrambleMask;
    for (int keyLength : {1, 4, 5, 104, 5000}) {
        const std::string key = Bytes(size_t(keyLength), 3);
        for (int n : {1, 40, 64, 100, 255, 256, 257, 3329, 10000, 200000}) {
            const std::string plain = Bytes(size_t(n), 5);
            std::string want = plain;
            unsigned char sum = 0;
            for (int i = 0; i < n; ++i) {
                const unsigned char p = static_cast<unsigned char>(plain[size_t(i)]);
                want[size_t(i)] = char(p ^ static_cast<unsigned char>(key[size_t(i % keyLength)]) ^ sum ^ (i & 0xFF) ^ mask);
                sum = static_cast<unsigned char>(sum + p);
            }
            std::string got = plain;
            BaseXorAdd(reinterpret_cast<unsigned char*>(&got[0]), n, key.data(), keyLength);
            EXPECT_EQ(got, want) << "key " << keyLength << " length " << n;
            BaseXorSub(reinterpret_cast<unsigned char*>(&got[0]), n, key.data(), keyLength);
            EXPECT_EQ(got, plain) << "key " << keyLength << " length " << n;
        }
    }
}

// A body unscrambled in pieces of any size, as it comes off the wire, reads as in one go.
TEST(NetScramble, StreamInPiecesMatchesOneCall) {
    const std::string& recvKey = GetNetProtocolConfig().recvKey;
    const std::string longKey = Bytes(5000, 9);  // a pad longer than the stream keeps
    const std::vector<std::pair<const char*, int>> keys = {
        {recvKey.data(), int(recvKey.size())}, {"abcd", 4}, {"", 0}, {longKey.data(), 5000}};
    uint32_t rnd = 12345;
    for (auto& key : keys) {
        for (size_t n : {size_t(1), size_t(100), size_t(3329), size_t(200000)}) {
            std::string data = Bytes(n, int(n));
            BaseXorAdd(reinterpret_cast<unsigned char*>(&data[0]), int(n), key.first, key.second);
            std::string whole = data;
            BaseXorSub(reinterpret_cast<unsigned char*>(&whole[0]), int(n), key.first, key.second);
            XorSubStream stream(key.first, key.second);
            for (size_t at = 0; at < n;) {
                rnd = rnd * 1103515245u + 12345u;
                const size_t sizes[] = {1, 7, 8, 15, 63, 64, 65, 4097, 70000};
                const size_t step = std::min(n - at, sizes[(rnd >> 16) % 9]);
                stream.Feed(reinterpret_cast<unsigned char*>(&data[at]), step);
                at += step;
            }
            EXPECT_EQ(data, whole) << "key " << key.second << " length " << n;
        }
    }
}

TEST(NetScramble, SendKeyFollowsTheCounterModulo1024) {
    const NetProtocolConfig& c = GetNetProtocolConfig();
    for (int32_t counter : {0, 1, 1023, 1024, 1025, -1, INT32_MAX}) {
        char key[4];
        MakeSendKey(counter, key);
        const uint32_t want = c.sendKeyTable[uint32_t(counter) % 1024u] ^ c.sendKeyXor;
        uint32_t got = 0;
        for (int b = 0; b < 4; ++b) got |= uint32_t(uint8_t(key[b])) << (8 * b);
        EXPECT_EQ(got, want) << counter;
    }
}

// The peer decodes each body with its own implementation and echoes it back scrambled
// with the receive key: bodies across the key length and the 256-byte index wrap, an
// empty message, and several sends before one poll.
TEST_F(ClientSocketTest, BodiesTravelScrambledBothWaysInCallOrder) {
    ASSERT_TRUE(Open());
    std::vector<std::string> bodies;
    for (size_t n : {1, 2, 103, 104, 300, 5000, 70000}) bodies.push_back(Bytes(n, int(n)));
    for (auto& b : bodies) ASSERT_TRUE(SendText(s, "echo:" + b));
    ASSERT_TRUE(s->Send("", 0));  // empty message: header only, the counter still advances
    ASSERT_TRUE(SendText(s, "echo:after-empty"));
    ASSERT_TRUE(PollUntil([&] { s->Poll(); }, [&] { return sink.recv.size() == bodies.size() + 2; }));
    for (size_t i = 0; i < bodies.size(); ++i) EXPECT_EQ(sink.recv[i], bodies[i]) << i;
    EXPECT_EQ(sink.recv[bodies.size()], "");
    EXPECT_EQ(sink.recv[bodies.size() + 1], "after-empty");
    EXPECT_EQ(sink.closes, 0);
    s->CloseConnect();
    s->Poll();
}

TEST_F(ClientSocketTest, SplitAndBatchedFramesGiveOneRecvEach) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(SendText(s, "split:byte-by-byte body"));
    ASSERT_TRUE(SendText(s, "multi:2:pair"));
    ASSERT_TRUE(SendText(s, "multi:3:triple"));
    ASSERT_TRUE(PollUntil([&] { s->Poll(); }, [&] { return sink.recv.size() >= 6; }));
    s->Poll();
    const std::vector<std::string> want = {"byte-by-byte body", "pair#0",   "pair#1",
                                           "triple#0",          "triple#1", "triple#2"};
    EXPECT_EQ(sink.recv, want);
    s->CloseConnect();
    s->Poll();
}

// A peer that goes away in the middle of a frame: one close, nothing delivered.
TEST_F(ClientSocketTest, PeerClosingMidFrameReportsOneClose) {
    for (const char* cmd : {"halfheader", "halfbody"}) {
        ASSERT_TRUE(Open());
        ASSERT_TRUE(SendText(s, cmd));
        ASSERT_TRUE(PollUntil([&] { s->Poll(); }, [&] { return sink.closes > 0; })) << cmd;
        for (int i = 0; i < 20; ++i) s->Poll();
        EXPECT_EQ(sink.closes, 1) << cmd;
        EXPECT_TRUE(sink.recv.empty()) << cmd;
        EXPECT_FALSE(SendText(s, "echo:x")) << "a closed link does not send";
    }
}

TEST_F(ClientSocketTest, PeerClosingMidFrameLeavesATrace) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"halfheader", "link ended in a frame header after 3 of 6 bytes"},
        {"halfbody", "link ended in a frame after 4 of 10 body bytes"}};
    for (auto& c : cases) {
        ASSERT_TRUE(Open());
        ASSERT_TRUE(SendText(s, c.first));
        ASSERT_TRUE(PollUntil([&] { s->Poll(); }, [&] { return sink.closes > 0; })) << c.first;
        EXPECT_TRUE(TraceHas(trace, c.second, TL_ERROR)) << c.first;
    }
}

// Settings changed for one test.
struct ConfigScope {
    NetProtocolConfig saved = GetNetProtocolConfig();
    ~ConfigScope() { SetNetProtocolConfig(saved); }
};

// Frames sent before the link stands go out once it does, numbered in call order.
TEST_F(ClientSocketTest, SendWhileConnectingGoesOutOnceConnected) {
    peer = StartPeer();
    auto sock = std::make_shared<XClientSocket>(SocketMgr::GetInstance().GetIOService(), &sink, 0);
    ASSERT_TRUE(sock->Connect("127.0.0.1", peer->Port()));
    const int32_t start = sock->GetPacketCounter();
    ASSERT_TRUE(sock->Send("echo:early", 10));
    ASSERT_TRUE(sock->Send("echo:second", 11));
    EXPECT_EQ(sock->GetPacketCounter(), start + 2);
    ASSERT_TRUE(PollUntil([&] { sock->Poll(); }, [&] { return sink.recv.size() == 2; }));
    EXPECT_EQ(sink.recv, (std::vector<std::string>{"early", "second"}));
    EXPECT_EQ(sink.ok, 1);
    sock->CloseConnect();
    sock->Poll();
    EXPECT_FALSE(sock->Send("echo:late", 9)) << "a closed link does not send";
}

// A peer flooding frames: one Poll hands over at most the frames or the time of the
// settings, and every frame still arrives, in order.
TEST_F(ClientSocketTest, OnePollDoesBoundedWork) {
    struct Case {
        uint32_t frames, millis;
        int sleepMs, count;
        size_t most;  // frames one Poll may hand over
    };
    for (const Case& c : {Case{40, 0, 0, 3000, 40}, Case{0, 15, 5, 30, 4}}) {
        ConfigScope scope;
        NetProtocolConfig cfg = scope.saved;
        cfg.pollMaxFrames = c.frames;
        cfg.pollMaxMillis = c.millis;
        SetNetProtocolConfig(cfg);
        ASSERT_TRUE(Open());
        sink.sleepMs = c.sleepMs;
        ASSERT_TRUE(SendText(s, "multi:" + std::to_string(c.count) + ":f"));
        size_t most = 0;
        ASSERT_TRUE(PollUntil(
            [&] {
                const size_t before = sink.recv.size();
                s->Poll();
                most = std::max(most, sink.recv.size() - before);
            },
            [&] { return sink.recv.size() >= size_t(c.count); }, 20000));
        EXPECT_LE(most, c.most) << c.count;
        EXPECT_GT(most, 0u);
        for (int i = 0; i < c.count; ++i) ASSERT_EQ(sink.recv[size_t(i)], "f#" + std::to_string(i));
    }
}

// A peer that reads nothing: the unsent bytes stop at the limit, and the link closes
// with a trace naming them.
TEST_F(ClientSocketTest, SendQueuePastItsLimitClosesTheLink) {
    ConfigScope scope;
    NetProtocolConfig cfg = scope.saved;
    cfg.maxSendQueueBytes = 256 * 1024;
    SetNetProtocolConfig(cfg);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(SendText(s, "mute:8000"));
    const std::string body(16 * 1024, 'q');
    int sent = 0;
    while (sent < 4096 && SendText(s, body)) {
        ++sent;
        s->Poll();
    }
    ASSERT_LT(sent, 4096) << "the queue grew without bound";
    EXPECT_TRUE(TraceHas(trace, "above the limit 262144, close link", TL_ERROR));
    EXPECT_TRUE(TraceHas(trace, "send queue of ", TL_ERROR));
    ASSERT_TRUE(PollUntil([&] { s->Poll(); }, [&] { return sink.closes > 0; }));
    for (int i = 0; i < 20; ++i) s->Poll();
    EXPECT_EQ(sink.closes, 1);
    EXPECT_FALSE(SendText(s, "echo:x"));
}

TEST_F(ClientSocketTest, OversizedDeclaredBodyClosesWithoutAllocating) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(SendText(s, "huge"));
    ASSERT_TRUE(PollUntil([&] { s->Poll(); }, [&] { return sink.closes > 0; }));
    EXPECT_EQ(sink.closes, 1);
    EXPECT_TRUE(sink.recv.empty());
    EXPECT_TRUE(TraceHas(trace, "packet body length 4294967295 above the limit 16777216, close link", TL_ERROR));
    EXPECT_EQ(peer->ReadLine(5000), "closed-by-client");
}

TEST_F(ClientSocketTest, ClosedPortReportsConnectErrorOnly) {
    unsigned short port;
    {
        boost::asio::io_service io;
        boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        port = a.local_endpoint().port();
    }
    s = XCreateClientSocket("127.0.0.1", port, &sink, 0);
    ASSERT_TRUE(s);
    EXPECT_TRUE(SendText(s, "echo:x")) << "waits for the connect";
    ASSERT_TRUE(PollUntil([&] { s->Poll(); }, [&] { return sink.errors > 0; }));
    EXPECT_FALSE(SendText(s, "echo:x")) << "the connect failed";
    for (int i = 0; i < 20; ++i) s->Poll();
    EXPECT_EQ(sink.errors, 1);
    EXPECT_EQ(sink.reserved, 0u);
    EXPECT_NE(sink.code, 0);
    EXPECT_EQ(sink.ok + sink.closes + int(sink.recv.size()), 0);
}

TEST_F(ClientSocketTest, UnresolvableHostGivesNoSocketAndATrace) {
    s = XCreateClientSocket("no-such-host.invalid", 7, &sink, 0);
    EXPECT_FALSE(s);
    EXPECT_TRUE(TraceHas(trace, "fail to resolve no-such-host.invalid 7 "));
    EXPECT_EQ(sink.Events(), 0);
}

TEST_F(ClientSocketTest, NoCallbacksAfterCloseConnect) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(SendText(s, "later:200:too late"));
    s->Poll();
    s->CloseConnect();
    const int before = sink.Events();
    s.reset();  // pending operations keep the object alive
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < end) {
        SocketMgr::GetInstance().GetIOService().poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(sink.Events(), before);
}

// Frames sent in the same frame as the close go out before it, in the next polls of the
// shared loop (the owner has dropped its pointer); the peer then hears the end.
TEST_F(ClientSocketTest, FramesSentBeforeTheCloseGoOutFirst) {
    ASSERT_TRUE(Open());
    const int frames = 375;
    for (int i = 0; i < frames; ++i) ASSERT_TRUE(SendText(s, "count:" + Bytes(40, i)));
    s->CloseConnect();
    EXPECT_TRUE(s->IsClosePending());
    EXPECT_FALSE(SendText(s, "count:late")) << "nothing is taken after the close";
    std::weak_ptr<IClientSocket> weak = s;
    s.reset();
    // The socket goes once its close has run and its read has ended.
    ASSERT_TRUE(PollUntil([] { SocketMgr::GetInstance().GetIOService().poll(); }, [&] { return weak.expired(); }));
    EXPECT_EQ(peer->ReadLine(10000), "counted " + std::to_string(frames));
    EXPECT_EQ(sink.Events(), 1) << "the connect only: no report of a close asked for";
}

// A peer that reads nothing: the close waits for the frames at most the setting's time,
// then drops them, traces and closes.
TEST_F(ClientSocketTest, ACloseWaitsForItsFramesOnlyUpToItsLimit) {
    NetProtocolConfig cfg = GetNetProtocolConfig();
    const NetProtocolConfig saved = cfg;
    cfg.closeFlushMillis = 150;
    SetNetProtocolConfig(cfg);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(SendText(s, "mute:3000"));
    const std::string big(8u << 20, 'x');
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(s->Send(big.data(), long(big.size())));
    s->Poll();
    s->CloseConnect();
    EXPECT_TRUE(s->IsClosePending());
    ASSERT_TRUE(PollUntil([&] { s->Poll(); }, [&] { return !s->IsClosePending(); }));
    EXPECT_TRUE(TraceHas(trace, "did not go out within 150 ms, dropped"));
    EXPECT_EQ(sink.closes, 0);
    SetNetProtocolConfig(saved);
}

TEST_F(ClientSocketTest, FramesWithoutSinkAreDroppedAndReadingGoesOn) {
    ASSERT_TRUE(Open());
    s->SetClientSocketSink(nullptr);
    ASSERT_TRUE(SendText(s, "echo:dropped"));
    for (int i = 0; i < 100; ++i) {
        s->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    s->SetClientSocketSink(&sink);
    ASSERT_TRUE(SendText(s, "echo:kept"));
    ASSERT_TRUE(PollUntil([&] { s->Poll(); }, [&] { return !sink.recv.empty(); }));
    EXPECT_EQ(sink.recv, std::vector<std::string>{"kept"});
    s->CloseConnect();
    s->Poll();
}

// Connecting again closes the old link first: its late data never reaches the sink.
TEST_F(ClientSocketTest, ReconnectSilencesTheOldLink) {
    auto oldPeer = StartPeer();
    auto newPeer = StartPeer();
    auto sock = std::make_shared<XClientSocket>(SocketMgr::GetInstance().GetIOService(), &sink, 0);
    ASSERT_TRUE(sock->Connect("127.0.0.1", oldPeer->Port()));
    ASSERT_TRUE(PollUntil([&] { sock->Poll(); }, [&] { return sink.ok == 1; }));
    ASSERT_TRUE(sock->Send("later:150:old", 13));
    sock->Poll();
    ASSERT_TRUE(sock->Connect("127.0.0.1", newPeer->Port()));
    EXPECT_TRUE(sock->Send("echo:early", 10)) << "waits for the new link";
    ASSERT_TRUE(PollUntil([&] { sock->Poll(); }, [&] { return sink.ok == 2; }));
    ASSERT_TRUE(sock->Send("later:300:new", 13));
    ASSERT_TRUE(PollUntil([&] { sock->Poll(); }, [&] { return sink.recv.size() == 2; }));
    for (int i = 0; i < 20; ++i) sock->Poll();
    EXPECT_EQ(sink.recv, (std::vector<std::string>{"early", "new"}));
    EXPECT_EQ(sink.closes, 0);
    sock->CloseConnect();
    sock->Poll();
}

// The server end of one link, accepted by the test, writing its frames from a thread.
struct RawFramePeer {
    boost::asio::io_service io;
    boost::asio::ip::tcp::acceptor acceptor{io, {boost::asio::ip::address_v4::loopback(), 0}};
    boost::asio::ip::tcp::socket conn{io};
    std::thread writer;
    unsigned short Port() const { return acceptor.local_endpoint().port(); }
    // The frame of a body as the server sends it (scrambled with the receive key).
    static std::string Frame(std::string body) {
        const std::string& key = GetNetProtocolConfig().recvKey;
        BaseXorAdd(reinterpret_cast<unsigned char*>(&body[0]), int(body.size()), key.data(), int(key.size()));
        const uint32_t n = uint32_t(body.size());
        std::string f = "\xff\xcc";
        for (int b = 0; b < 4; ++b) f += char((n >> (8 * b)) & 0xFF);
        return f + body;
    }
    void Write(std::string bytes) {
        writer = std::thread([this, bytes] {
            boost::system::error_code ec;
            boost::asio::write(conn, boost::asio::buffer(bytes), ec);
        });
    }
    ~RawFramePeer() {
        if (writer.joinable()) writer.join();
    }
};

// A receiver that gives storage for long bodies.
struct StorageSink : Sink {
    std::vector<std::unique_ptr<std::string>> given;
    int stored = 0;
    char* RecvStorage(int length) override {
        given.emplace_back(new std::string(size_t(length), '\0'));
        return &(*given.back())[0];
    }
    void OnRecvStored(char* data, int length) override {
        EXPECT_EQ(data, &(*given.back())[0]) << "filled in place";
        ++stored;
        OnRecv(data, length);
    }
};

// A 16 MiB body comes over many polls, none taking more bytes off the wire than the
// budget (and the one read under way), whether the receiver gives storage or not; the
// frames around it arrive whole and in order.
TEST_F(ClientSocketTest, LongBodyComesOverPollsWithinTheByteBudget) {
    ConfigScope scope;
    NetProtocolConfig cfg = scope.saved;
    cfg.pollMaxMillis = 0;  // only the byte budget counts here
    SetNetProtocolConfig(cfg);
    const size_t kStep = 256 * 1024;  // one read of a long body
    const std::string body = Bytes(cfg.maxBodyLength, 3);
    const std::string wire = RawFramePeer::Frame("before") + RawFramePeer::Frame(body) + RawFramePeer::Frame("after");
    for (const bool storage : {true, false}) {
        SCOPED_TRACE(storage ? "storage of the receiver" : "storage of the socket");
        StorageSink withStorage;
        Sink plain;
        Sink& got = storage ? withStorage : plain;
        RawFramePeer peer;
        auto sock = std::make_shared<XClientSocket>(SocketMgr::GetInstance().GetIOService(), &got, 0);
        ASSERT_TRUE(sock->Connect("127.0.0.1", peer.Port()));
        peer.acceptor.accept(peer.conn);
        ASSERT_TRUE(PollUntil([&] { sock->Poll(); }, [&] { return got.ok == 1; }));
        peer.Write(wire);
        uint64_t most = 0;
        int polls = 0;
        ASSERT_TRUE(PollUntil(
            [&] {
                const uint64_t before = sock->GetReceivedBytes();
                sock->Poll();
                most = std::max(most, sock->GetReceivedBytes() - before);
                ++polls;
            },
            [&] { return got.recv.size() >= 3; }, 20000));
        EXPECT_LE(most, cfg.pollMaxBytes + kStep);
        EXPECT_GE(polls, int(body.size() / (cfg.pollMaxBytes + kStep)));
        ASSERT_EQ(got.recv.size(), 3u);
        EXPECT_EQ(got.recv[0], "before");
        EXPECT_TRUE(got.recv[1] == body) << "the long body arrives unscrambled and whole";
        EXPECT_EQ(got.recv[2], "after");
        if (storage) {
            EXPECT_EQ(withStorage.stored, 1);
        }
        EXPECT_EQ(got.closes, 0);
        sock->CloseConnect();
        sock->Poll();
    }
}

// A long body whose receiver goes away halfway is skipped; the link goes on.
TEST_F(ClientSocketTest, LongBodyOfAReceiverThatLeftIsSkipped) {
    const std::string body = Bytes(4u << 20, 5);
    StorageSink first;
    Sink second;
    RawFramePeer peer;
    auto sock = std::make_shared<XClientSocket>(SocketMgr::GetInstance().GetIOService(), &first, 0);
    ASSERT_TRUE(sock->Connect("127.0.0.1", peer.Port()));
    peer.acceptor.accept(peer.conn);
    ASSERT_TRUE(PollUntil([&] { sock->Poll(); }, [&] { return first.ok == 1; }));
    peer.Write(RawFramePeer::Frame(body) + RawFramePeer::Frame("after"));
    ASSERT_TRUE(PollUntil([&] { sock->Poll(); }, [&] { return sock->GetReceivedBytes() > 0 && !first.given.empty(); }));
    sock->SetClientSocketSink(&second);
    first.given.clear();  // its storage is gone
    ASSERT_TRUE(PollUntil([&] { sock->Poll(); }, [&] { return !second.recv.empty(); }, 20000));
    EXPECT_EQ(second.recv, std::vector<std::string>{"after"});
    EXPECT_TRUE(first.recv.empty());
    EXPECT_TRUE(TraceHas(trace, "a body of 4194304 bytes under way is dropped with its receiver", TL_ERROR));
    sock->CloseConnect();
    sock->Poll();
}

// More than the kernel takes in one write, sent in two batches (the second while the first
// is still going out): the peer, reading only once all is queued, gets every frame whole,
// scrambled with its own counter's key, in the order of the Send calls.
TEST_F(ClientSocketTest, FramesPastWhatTheKernelTakesGoOutWholeAndInOrder) {
    RawFramePeer peer;
    auto sock = std::make_shared<XClientSocket>(SocketMgr::GetInstance().GetIOService(), &sink, 0);
    ASSERT_TRUE(sock->Connect("127.0.0.1", peer.Port()));
    peer.acceptor.accept(peer.conn);
    ASSERT_TRUE(PollUntil([&] { sock->Poll(); }, [&] { return sink.ok == 1; }));
    std::vector<std::string> bodies;
    for (int i = 0; i < 24; ++i) bodies.push_back(Bytes(i % 3 ? 1000000 : 5, i));
    std::string want;
    int32_t counter = GetNetProtocolConfig().packetCounterStart;
    for (size_t i = 0; i < bodies.size(); ++i) {
        ASSERT_TRUE(sock->Send(bodies[i].data(), long(bodies[i].size())));
        if (i == 11) sock->Poll();  // the first batch starts out; the rest waits for it
        std::string body = bodies[i];
        char key[4];
        MakeSendKey(counter++, key);
        BaseXorAdd(reinterpret_cast<unsigned char*>(&body[0]), int(body.size()), key, 4);
        const uint32_t n = uint32_t(body.size());
        want += "\xff\xcc";
        for (int b = 0; b < 4; ++b) want += char((n >> (8 * b)) & 0xFF);
        want += body;
    }
    std::string got(want.size(), '\0');
    std::atomic<bool> read{false};
    std::thread reader([&] {
        boost::system::error_code ec;
        boost::asio::read(peer.conn, boost::asio::buffer(&got[0], got.size()), ec);
        read = true;
    });
    const bool done = PollUntil([&] { sock->Poll(); }, [&] { return read.load(); }, 20000);
    if (!done) peer.conn.close();
    reader.join();
    ASSERT_TRUE(done);
    EXPECT_TRUE(got == want) << "the bytes on the wire differ from the frames sent";
    EXPECT_EQ(sink.closes, 0);
    sock->CloseConnect();
    sock->Poll();
}

}  // namespace
