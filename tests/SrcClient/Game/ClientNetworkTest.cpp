/*
 * Runs a real client against peers on the loopback address and compares, in order, the calls its
 * scripts record. The fixture starts the script host first, then the client that reports to it.
 * Most tests talk to a separate peer process that obeys text commands such as echo: or multi:3:,
 * while RawPeer accepts the link inside the test where exact bytes or the moment of closing
 * matter. Time moves in two ways: MainLoop runs a whole frame and handles a queued message,
 * whereas PollSockets turns the socket loop alone, so that messages pile up in the receive queue.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <sys/socket.h>
#include <cerrno>

#include "ClientTestSupport.h"
#include "SrcKernel/Bcl/network/NetTestUtil.h"
#include "network/IClientSocket.h"
#include "network/NetProtocolConfig.h"
#include "network/NetScramble.h"
#include "support/ScriptTestHost.h"

using nettest::PeerProcess;
using nettest::PollUntil;

namespace {

// NetRec.py records each packet as (function, bytes); "slow" sleeps first.
const char* kNetRec =
    "import time, Recorder\n"
    "def on(name):\n"
    "    def f(data):\n"
    "        Recorder.calls.append((name, data))\n"
    "    return f\n"
    "a = on('a')\n"
    "b = on('b')\n"
    "def slow(data):\n"
    "    time.sleep(0.06)\n"
    "def parse(kind, data):\n"
    "    return 'p' * 150\n"
    "def also(data):\n"
    "    Recorder.calls.append(('also', data))\n"
    "def size(data):\n"
    "    Recorder.calls.append(('size', len(data), sum(data)))\n"
    "def registering(data):\n"
    "    import _IPY_NET\n"
    "    Recorder.calls.append(('registering', data))\n";

// Runs the client sockets' loop without a frame of the client.
void PollSockets() { SocketMgr::GetInstance().GetIOService().poll(); }

class ClientLinkTest : public ::testing::Test {
protected:
    // The protocol settings are written to a file for the peer process, so both ends frame and
    // scramble alike; the process id in its name keeps parallel runs apart. The host has to be
    // running before the client is given it. Calls recorded during the start are dropped, so a
    // test sees just its own.
    void SetUp() override {
        cfgPath = nettest::WriteConfigJson(GetNetProtocolConfig(), nettest::TestTmp() + "/client_link_cfg_" +
                                                                       std::to_string(getpid()) + ".json");
        host.RecordKeys({"ConnectOK", "ConnectError", "OnCloseConnect"});
        // The parser answers 150 characters, more than the slow-handling trace keeps.
        host.AddFunction("OnParsePack", "NetRec.py", "parse");
        host.AddScript("NetRec.py", kNetRec);
        ASSERT_TRUE(host.Start());
        fixture.reset(new ClientFixture());
        fixture->systems.script = &host.Host();
        client = fixture->Running();
        ASSERT_NE(client, nullptr);
        host.ClearCalls();
    }
    // The client goes first, while the script host it points to is still alive.
    void TearDown() override {
        fixture.reset();
        std::remove(cfgPath.c_str());
    }
    std::unique_ptr<PeerProcess> StartPeer() {
        return std::make_unique<PeerProcess>(
            std::vector<std::string>{nettest::PeerScript("frame_peer.py"), cfgPath});
    }
    // Runs frames until the scripts recorded `n` calls.
    bool FramesUntilCalls(size_t n) {
        // Answers false if the calls have not come when the wait runs out. More than n may be
        // recorded, so tests compare the whole list afterwards.
        return PollUntil([&] { client->MainLoop(); }, [&] { return host.Calls().size() >= n; });
    }
    // Connect merely starts the attempt; the link counts as connected some frames later, which is
    // why frames run until then.
    bool ConnectTo(PeerProcess& peer) {
        if (!client->Connect("127.0.0.1", peer.Port())) return false;
        return PollUntil([&] { client->MainLoop(); }, [&] { return client->IsConnected(); });
    }
    bool SendText(const std::string& text) { return client->Send(text.data(), long(text.size())); }
    // The head may be given as a negative number. The casts are there because the client's
    // interface takes plain char pointers.
    bool Register(long head, const char* function, bool flag = false) {
        return client->RegisterPythonNetEvent(head, const_cast<char*>("NetRec"), const_cast<char*>(function), flag);
    }

    std::string cfgPath;
    ScriptTestHost host;
    // Declared after the host, so that it is also destroyed before it.
    std::unique_ptr<ClientFixture> fixture;
    Client* client = nullptr;
};

}  // namespace

TEST_F(ClientLinkTest, HandlersByHeadInBothFormsAndFlagsInRegistrationOrder) {
    auto peer = StartPeer();
    ASSERT_TRUE(ConnectTo(*peer));
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('ConnectOK',)"}));
    EXPECT_EQ(client->GetAppNL(), static_cast<IAppNetworkLink*>(client));
    EXPECT_TRUE(Register(0xFF01, "a"));
    // -255 is the signed 16-bit form of the same head: 65536 - 255 = 65281 = 0xFF01. Both
    // registrations therefore answer the same message.
    EXPECT_TRUE(Register(-255, "b"));
    EXPECT_FALSE(Register(-255, "b")) << "same module, function and flag";
    EXPECT_TRUE(Register(0xFF01, "b", true)) << "the other flag is another handler";
    host.ClearCalls();
    // The length is given because the body holds a zero byte: 5 characters of command and 5 of
    // message.
    ASSERT_TRUE(SendText(std::string("echo:\xff\x01" "x\0y", 10)));
    ASSERT_TRUE(FramesUntilCalls(3));
    // Three handlers for one message, called in the order they were registered, each with the
    // whole message including its two head bytes.
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('a', b'\\xff\\x01x\\x00y')", "('b', b'\\xff\\x01x\\x00y')",
                                                      "('b', b'\\xff\\x01x\\x00y')"}));
}

TEST_F(ClientLinkTest, OneMessagePerFrameInArrivalOrderAndShortOnesDropped) {
    auto peer = StartPeer();
    ASSERT_TRUE(ConnectTo(*peer));
    ASSERT_TRUE(Register(0x0A01, "a"));
    ASSERT_TRUE(Register(0x0A02, "b"));
    host.ClearCalls();
    // One byte, no byte, then exactly the two head bytes.
    ASSERT_TRUE(SendText("echo:\x0a"));
    ASSERT_TRUE(SendText("echo:"));
    ASSERT_TRUE(SendText("echo:\x0a\x02"));
    // Messages keep their order, so once the third has been handled the two before it have been
    // passed over. A body of exactly two bytes is the shortest that reaches a handler.
    ASSERT_TRUE(FramesUntilCalls(1));
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('b', b'\\n\\x02')"}));
    host.ClearCalls();
    // The peer answers with three messages, numbered by a suffix from #0 to #2.
    ASSERT_TRUE(SendText("multi:3:\x0a\x01"));
    // The socket's loop alone: the three wait in the queue.
    ASSERT_TRUE(PollUntil(PollSockets, [&] { return client->GetRecvQueueLength() == 3; }));
    EXPECT_TRUE(host.Calls().empty());
    while (client->GetRecvQueueLength() > 0) {
        const size_t before = host.Calls().size();
        client->MainLoop();
        EXPECT_EQ(host.Calls().size(), before + 1) << "one message per frame";
    }
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('a', b'\\n\\x01#0')", "('a', b'\\n\\x01#1')",
                                                      "('a', b'\\n\\x01#2')"}));
    // The byte count falls back to zero with the last message taken, so nothing stays charged to
    // the queue.
    EXPECT_EQ(client->GetRecvQueueBytes(), 0u);
}

TEST_F(ClientLinkTest, SlowHandlingIsTracedWithTheCutDescription) {
    auto peer = StartPeer();
    ASSERT_TRUE(ConnectTo(*peer));
    ASSERT_TRUE(Register(0x0A03, "slow"));
    // The slow handler records nothing, so this second one on the same head gives the wait below
    // something to see.
    ASSERT_TRUE(Register(0x0A03, "also"));
    RecordingTrace* trace = fixture->Trace();
    host.ClearCalls();
    ASSERT_TRUE(SendText("echo:\x0a\x03z"));
    ASSERT_TRUE(FramesUntilCalls(1));
    EXPECT_TRUE(trace->Has(TL_ERROR, "proc the net head:[0xa 3] cost:["));
    // The description of 150 characters is cut to 100: a run of 100 is found in the trace and a
    // run of 101 is not.
    EXPECT_TRUE(trace->Has(TL_ERROR, "] ms \n[" + std::string(100, 'p') + "]"));
    EXPECT_FALSE(trace->Has(TL_ERROR, std::string(101, 'p')));
}

TEST_F(ClientLinkTest, PeerCloseIsReportedOnceAndOwnCloseNotAtAll) {
    auto peer = StartPeer();
    ASSERT_TRUE(ConnectTo(*peer));
    host.ClearCalls();
    ASSERT_TRUE(SendText("bye"));
    ASSERT_TRUE(FramesUntilCalls(1));
    // Twenty more frames give a second report the chance to show up.
    for (int i = 0; i < 20; ++i) client->MainLoop();
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('OnCloseConnect',)"}));
    EXPECT_FALSE(client->IsConnected());

    // Reconnect to another peer, then close from this side.
    auto second = StartPeer();
    ASSERT_TRUE(ConnectTo(*second));
    // Drops the ConnectOK of the new link, so that an empty list at the end means that the close
    // was not reported.
    host.ClearCalls();
    client->CloseConnect();
    EXPECT_FALSE(client->IsConnected());
    EXPECT_FALSE(SendText("echo:xx")) << "no socket held";
    for (int i = 0; i < 20; ++i) client->MainLoop();
    EXPECT_TRUE(host.Calls().empty());
}

// Packets sent in the frame of the scripts' DisConnect go out before the close: the
// running frames poll the closing socket until its close has run.
TEST_F(ClientLinkTest, PacketsSentBeforeDisConnectReachThePeer) {
    auto peer = StartPeer();
    ASSERT_TRUE(ConnectTo(*peer));
    host.ClearCalls();
    const int packets = 375;
    for (int i = 0; i < packets; ++i) ASSERT_TRUE(SendText("count:" + std::to_string(i)));
    client->CloseConnect();
    EXPECT_FALSE(SendText("count:late"));
    const std::string want = "counted " + std::to_string(packets);
    std::string got;
    // Frames go on between short reads, because the closing socket makes progress while they run.
    // The peer's count may come in pieces and is gathered until it is long enough; 375 shows that
    // no packet was lost and that the late one was not sent.
    EXPECT_TRUE(PollUntil([&] { client->MainLoop(); },
                          [&] {
                              got += peer->ReadLine(1);
                              return got.size() >= want.size();
                          },
                          10000));
    EXPECT_EQ(got, want);
    EXPECT_TRUE(host.Calls().empty()) << "no report of a close asked for";
}

TEST_F(ClientLinkTest, ReconnectClosesTheOldSocketFirst) {
    auto oldPeer = StartPeer();
    auto newPeer = StartPeer();
    ASSERT_TRUE(ConnectTo(*oldPeer));
    ASSERT_TRUE(Register(0x0A01, "a"));
    // Asks the old peer to answer after a delay of 150, when the client has already moved to the
    // new one.
    ASSERT_TRUE(SendText("later:150:\x0a\x01old"));
    ASSERT_TRUE(ConnectTo(*newPeer));
    host.ClearCalls();
    ASSERT_TRUE(SendText("echo:\x0a\x01new"));
    ASSERT_TRUE(FramesUntilCalls(1));
    // Forty frames at least 5 ms apart last 200 ms or more, long enough for the delayed answer to
    // turn up if the old socket were still read.
    for (int i = 0; i < 40; ++i) {
        client->MainLoop();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('a', b'\\n\\x01new')"}))
        << "nothing of the old link, no close report of it";
}

TEST_F(ClientLinkTest, SendAfterAFailedConnectAnswersFalse) {
    boost::asio::io_service io;
    // Port 0 lets the system pick a free port; closing the acceptor then leaves a port where a
    // connection is refused.
    boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::address_v4::loopback(), 0});
    const unsigned short port = probe.local_endpoint().port();
    probe.close();  // nobody listens there now
    // The attempt starts well and answers true; the refusal comes later, as a script call from a
    // frame.
    ASSERT_TRUE(client->Connect("127.0.0.1", port));
    ASSERT_TRUE(FramesUntilCalls(1));
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('ConnectError',)"}));
    EXPECT_FALSE(client->IsConnected());
    EXPECT_FALSE(SendText("echo:xx"));
    // The .invalid ending is reserved never to resolve, so this attempt fails at once, and
    // afterwards the client no longer offers itself as the network link.
    EXPECT_FALSE(client->Connect("no.such.host.invalid", 1));
    EXPECT_NE(client->GetAppNL(), static_cast<IAppNetworkLink*>(client));
}

// The bound counts what a queued message costs in memory, not only its bytes; a second
// bound counts the messages, so a flood of tiny ones cannot queue hours of frames.
TEST_F(ClientLinkTest, QueueOverItsBoundClosesTheLinkWithATraceAndKeepsWhatWaits) {
    ASSERT_TRUE(Register(0x0A01, "a"));
    // Each bound is tried alone, with the other left at its usual value.
    for (const bool byCount : {false, true}) {
        SCOPED_TRACE(byCount ? "message-count bound" : "cost bound");
        auto peer = StartPeer();
        ASSERT_TRUE(ConnectTo(*peer));
        // One message is let in first to measure what it costs in the queue; the cost bound below
        // is built from that figure.
        ASSERT_TRUE(SendText("multi:1:\x0a\x01"));
        ASSERT_TRUE(PollUntil(PollSockets, [&] { return client->GetRecvQueueLength() == 1; }));
        const size_t cost = client->GetRecvQueueBytes();
        EXPECT_GE(cost, 64u) << "a message of 4 bytes holds a list node and a buffer besides";
        client->MainLoop();
        EXPECT_EQ(client->GetRecvQueueBytes(), 0u);
        if (byCount)
            client->SetRecvQueueMaxMessages(2);
        else
            client->SetRecvQueueLimit(cost * 2 + cost / 2);
        host.ClearCalls();
        RecordingTrace* trace = fixture->Trace();
        // Three messages of 4 bytes arrive before a frame handles any.
        ASSERT_TRUE(SendText("multi:3:\x0a\x01"));
        // Frames would empty the queue, so the sockets are polled alone until the third message
        // closes the link.
        ASSERT_TRUE(PollUntil(PollSockets, [&] { return !client->IsConnected(); }));
        EXPECT_TRUE(
            trace->Has(TL_ERROR, "receive queue full: 2 messages of " + std::to_string(2 * cost) + " bytes wait"));
        EXPECT_EQ(client->GetRecvQueueLength(), 2u);
        for (int i = 0; i < 5; ++i) client->MainLoop();
        // The close is reported ahead of the two messages that were waiting, and these are still
        // handled, one a frame.
        EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('OnCloseConnect',)", "('a', b'\\n\\x01#0')",
                                                          "('a', b'\\n\\x01#1')"}));
        // The same client serves the next round, so both bounds return to their usual values.
        client->SetRecvQueueLimit(size_t(64) << 20);
        client->SetRecvQueueMaxMessages(16384);
        trace->Clear();
    }
}

namespace {

// The server end of one link, accepted by the test itself.
struct RawPeer {
    // Declared first, because the acceptor and the connection are built on it and must be
    // destroyed before it.
    boost::asio::io_service io;
    boost::asio::ip::tcp::acceptor acceptor{io, {boost::asio::ip::address_v4::loopback(), 0}};
    boost::asio::ip::tcp::socket conn{io};
    unsigned short Port() const { return acceptor.local_endpoint().port(); }
    // True when the client's end closes within the wait, with no further frame of the client.
    bool SeesEnd(int waitMs) {
        timeval tv{waitMs / 1000, (waitMs % 1000) * 1000};
        // Without a receive timeout a link left open would block the test for ever. With it, recv
        // fails with another error and the answer is false.
        setsockopt(conn.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        char buf[4096];
        for (;;) {
            const ssize_t n = ::recv(conn.native_handle(), buf, sizeof(buf), 0);
            // Data sent before the close may still arrive; it is read away until the end shows.
            if (n > 0) continue;
            // Zero is an orderly close. A reset counts as well, since closing a socket with unread
            // data can send one.
            return n == 0 || errno == ECONNRESET;
        }
    }
    // Frames of 2 body bytes (the frame is not scrambled here: only its length counts).
    void SendFrames(int count) {
        std::string frames;
        // Two marker bytes, the length 2 in four bytes with the lowest first, then the body. The
        // explicit size of 8 keeps the zero bytes in the string.
        for (int k = 0; k < count; ++k) frames += std::string("\xff\xcc\x02\x00\x00\x00\x0a\x01", 8);
        boost::asio::write(conn, boost::asio::buffer(frames));
    }
};

}  // namespace

TEST_F(ClientLinkTest, AClosedLinkIsClosedOnTheWireAtOnce) {
    for (const bool flood : {false, true}) {
        RawPeer peer;
        ASSERT_TRUE(client->Connect("127.0.0.1", peer.Port()));
        peer.acceptor.accept(peer.conn);
        ASSERT_TRUE(PollUntil([&] { client->MainLoop(); }, [&] { return client->IsConnected(); }));
        if (flood) {
            // A bound of one byte, so any message is too much and the client closes the link by
            // itself.
            client->SetRecvQueueLimit(1);  // the first message is over the bound
            peer.SendFrames(3);
            ASSERT_TRUE(PollUntil(PollSockets, [&] { return !client->IsConnected(); }));
        } else {
            client->CloseConnect();
        }
        // No frame of the client runs between the close and this wait, so the close cannot depend
        // on one.
        EXPECT_TRUE(peer.SeesEnd(2000)) << (flood ? "closed by the queue bound" : "DisConnect");
        client->SetRecvQueueLimit(size_t(64) << 20);
    }
}

// A long message is read over several frames straight into the buffer it waits in, and
// reaches the handler whole.
TEST_F(ClientLinkTest, ALongMessageReachesTheHandlerWhole) {
    ASSERT_TRUE(Register(0x0A01, "size"));
    std::string body(3u << 20, '\0');
    unsigned long long sum = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        // The first two bytes are the head 0x0A01. The rest repeats every 256 bytes but shifts by
        // one every 512, so the blocks of the message differ. The sum is taken from the plain
        // bytes the handler should see.
        body[i] = i == 0 ? '\x0a' : i == 1 ? '\x01' : char((i * 7 + (i >> 9)) & 0xFF);
        sum += static_cast<unsigned char>(body[i]);
    }
    std::string frame = body;
    const std::string& key = GetNetProtocolConfig().recvKey;
    // The body is scrambled with the key the client receives with; the header put in front stays
    // plain.
    BaseXorAdd(reinterpret_cast<unsigned char*>(&frame[0]), int(frame.size()), key.data(), int(key.size()));
    const uint32_t n = uint32_t(body.size());
    std::string header = "\xff\xcc";
    // Lowest byte first: 3 MiB is 0x300000 and goes out as 00 00 30 00.
    for (int b = 0; b < 4; ++b) header += char((n >> (8 * b)) & 0xFF);
    frame = header + frame;
    RawPeer peer;
    ASSERT_TRUE(client->Connect("127.0.0.1", peer.Port()));
    peer.acceptor.accept(peer.conn);
    ASSERT_TRUE(PollUntil([&] { client->MainLoop(); }, [&] { return client->IsConnected(); }));
    host.ClearCalls();
    // The write blocks once the socket buffers are full, and they drain while the client runs
    // frames, so the two need separate threads.
    std::thread writer([&] { boost::asio::write(peer.conn, boost::asio::buffer(frame)); });
    int frames = 0;
    const bool done = PollUntil(
        [&] {
            client->MainLoop();
            ++frames;
        },
        [&] { return !host.Calls().empty(); }, 20000);
    // Joined before the assertion, because a failed one returns at once and a thread destroyed
    // while joinable ends the process.
    writer.join();
    ASSERT_TRUE(done);
    // At 1 MiB a poll, 3 MiB needs at least three frames.
    EXPECT_GE(frames, 3) << "1 MiB a poll";
    EXPECT_EQ(host.Calls(), std::vector<std::string>{"('size', " + std::to_string(n) + ", " + std::to_string(sum) + ")"});
    EXPECT_EQ(client->GetRecvQueueBytes(), 0u);
    client->CloseConnect();
}
