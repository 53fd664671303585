/*
 * Runs the server side of the link protocol over real loopback sockets, with a hand-written client
 * at one end and a recording sink at the other. The server opens with a question as packet 0; the
 * right answer from the table brings a one-byte packet 1 and hands the link to the sink, and after
 * that both sides count their packets upward. A wrong answer, number or block length ends the
 * connection. The parameterized tests run with and without scrambling. Sink callbacks may come
 * from other threads, so tests wait on App instead of reading at once.
 */
#include <gtest/gtest.h>

#include <poll.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "NetTestUtil.h"
#include "network/LogicThread.h"
#include "network/NetProtocolConfig.h"
#include "network/SocketAcceptor.h"

using namespace nettest;
using boost::asio::ip::tcp;

namespace {

// The application side: takes verified links and records what they deliver.
struct App : IServerSocketSink, IClientSink {
    // Held by the callbacks for their writes to the fields below.
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::shared_ptr<INetConnection>> links;
    std::vector<std::string> recv;
    int closes = 0;
    unsigned short port = 0;
    void OnNewLink(std::shared_ptr<INetConnection> c, unsigned short p) override {
        // The sink is set before the link is published, so a test that wakes in Wait gets a link
        // whose data already goes to recv.
        c->SetClientSink(this);
        std::lock_guard<std::mutex> l(m);
        links.push_back(c);
        port = p;
        cv.notify_all();
    }
    void OnRecv(const char* d, int n) override {
        std::lock_guard<std::mutex> l(m);
        // Copies exactly n bytes, so zero bytes inside a body survive, and an empty body still
        // adds an entry that tests can count.
        recv.emplace_back(d, n);
        cv.notify_all();
    }
    void OnCloseConnect() override {
        std::lock_guard<std::mutex> l(m);
        ++closes;
        cv.notify_all();
    }
    template <class P>
    bool Wait(P pred) {
        // pred runs with m held and may read the fields, but must not lock m itself, as std::mutex
        // is not recursive. The answer is pred's last value, false after 5 s.
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::seconds(5), pred);
    }
};

// A raw peer speaking the frame by hand: u32 length, u32 sequence, body.
class RawClient {
public:
    // The connect throws on failure, so a constructed client is connected.
    RawClient(unsigned short port, bool scramble) : m_socket(m_io), m_scramble(scramble) {
        m_socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
        // One key serves both directions. It is read from the current settings here, so they have
        // to be in place before a client is made.
        m_cryptor.SetKey(GetNetProtocolConfig().serverCipherKey);
    }
    // The length counts the sequence number but not itself, and it stays plain while the rest is
    // scrambled. For sequence 1 and "hello" the block has 4 + 5 = 9 bytes, so 09 00 00 00 goes
    // first, then 01 00 00 00 and the text.
    void SendBlock(uint32_t seq, const std::string& body) {
        std::string block(4, '\0');
        for (int b = 0; b < 4; ++b) block[size_t(b)] = char((seq >> (8 * b)) & 0xFF);
        block += body;
        if (m_scramble) m_cryptor.Encrypt(reinterpret_cast<unsigned char*>(&block[0]), block.size());
        SendRaw(Le32(uint32_t(block.size())) + block);
    }
    // Sends bytes without any framing, which lets a test announce a length that does not fit what
    // follows.
    void SendRaw(const std::string& bytes) { boost::asio::write(m_socket, boost::asio::buffer(bytes)); }
    // Next packet: (sequence, body); false at the end of the stream or after 5 s.
    bool Recv(uint32_t& seq, std::string& body, std::string* raw = nullptr) {
        std::string len;
        if (!ReadExact(4, len)) return false;
        std::string block;
        if (!ReadExact(ReadLe32(len.data()), block)) return false;
        // Taken before decryption, so the caller sees the bytes as sent, with the four sequence
        // bytes still in front.
        if (raw) *raw = block;
        if (m_scramble) m_cryptor.Decrypt(reinterpret_cast<unsigned char*>(&block[0]), block.size());
        seq = ReadLe32(block.data());
        body = block.substr(4);
        return true;
    }
    // True when the server ended the stream (cleanly or by a reset) within 5 s.
    bool AtEnd() {
        // A quiet but open connection answers false after the wait. So does one with a byte still
        // unread, so tests first read the packets they expect.
        if (!Readable()) return false;
        char c;
        boost::system::error_code ec;
        // Closed with unread input the server's side resets instead of ending cleanly.
        return m_socket.read_some(boost::asio::buffer(&c, 1), ec) == 0 &&
               (ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset);
    }
    // poll also answers 1 for a hang-up or an error, so an ended stream counts as readable and the
    // read that follows reports the end.
    bool Readable() {
        pollfd p{m_socket.native_handle(), POLLIN, 0};
        return poll(&p, 1, 5000) == 1;
    }
    // TCP may deliver a packet in pieces, hence the loop. The 5 s limit applies to each piece, not
    // to the whole read.
    bool ReadExact(size_t n, std::string& out) {
        out.assign(n, '\0');
        size_t got = 0;
        while (got < n) {
            if (!Readable()) return false;
            boost::system::error_code ec;
            const size_t k = m_socket.read_some(boost::asio::buffer(&out[got], n - got), ec);
            if (ec || k == 0) return false;
            got += k;
        }
        return true;
    }
    static std::string Le32(uint32_t v) {
        std::string s(4, '\0');
        for (int b = 0; b < 4; ++b) s[size_t(b)] = char((v >> (8 * b)) & 0xFF);
        return s;
    }
    static uint32_t ReadLe32(const char* p) {
        const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
        // The top byte is cast before its shift: as an int, a value of 128 or more would be
        // shifted into the sign bit.
        return u[0] | u[1] << 8 | u[2] << 16 | uint32_t(u[3]) << 24;
    }
    // Reads the question and answers it (rightly, or with the given body).
    uint32_t Answer(const std::string* body = nullptr) {
        // Starts at 99 so that a failed Recv cannot pass for the expected 0.
        uint32_t seq = 99;
        std::string q;
        EXPECT_TRUE(Recv(seq, q));
        EXPECT_EQ(seq, 0u);
        EXPECT_EQ(q.size(), 4u);
        // EXPECT does not stop the function, so after a malformed question the code still runs on.
        // Index 0 and the % 4 below keep the table access within the first four entries.
        const uint32_t index = q.size() == 4 ? ReadLe32(q.data()) : 0;
        EXPECT_LT(index, 4u);
        SendBlock(0, body ? *body : Le32(GetNetProtocolConfig().answerTable[index % 4]));
        return index;
    }

private:
    // Must stay above m_socket: members are built in this order and destroyed in reverse, and the
    // socket needs its io service for its whole life.
    boost::asio::io_service m_io;
    tcp::socket m_socket;
    bool m_scramble;
    SimpleCryptor m_cryptor;
};

class ServerFrameworkTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        NetProtocolConfig cfg = GetNetProtocolConfig();
        cfg.serverBindAddress = "127.0.0.1";
        SetNetProtocolConfig(cfg);
        LogicThreadCreateParam param;
        param.netThreads = 2;
        ASSERT_TRUE(LogicThread::GetInstance().Create(param));
        // GetParam also goes to RawClient in the tests; both ends must agree on scrambling or
        // neither can read the other.
        acceptor = static_cast<SocketAcceptor*>(LogicThread::GetInstance().CreateServerSocket(&app, GetParam() ? 1 : 0));
        ASSERT_TRUE(acceptor);
        // Port 0 lets the system choose, so the real port has to be asked for after Start.
        ASSERT_TRUE(acceptor->Start(0));
        port = acceptor->GetPort();
    }
    void TearDown() override {
        {
            std::lock_guard<std::mutex> l(app.m);
            // A close asked for from this side is not reported to the sink, so holding m does not
            // collide with OnCloseConnect.
            for (auto& c : app.links) c->CloseConnect();
            app.links.clear();
        }
        // Still null when SetUp stopped early, since gtest runs TearDown even then. Links go
        // first, then the acceptor, then the logic thread.
        if (acceptor) acceptor->Release();
        LogicThread::GetInstance().Release();
    }
    RecordingTrace trace;
    App app;
    SocketAcceptor* acceptor = nullptr;
    unsigned short port = 0;
};

TEST_P(ServerFrameworkTest, RightAnswerOpensTheLinkBothWays) {
    RawClient client(port, GetParam());
    client.Answer();
    uint32_t seq;
    std::string body;
    ASSERT_TRUE(client.Recv(seq, body));
    // The question used the server's number 0 and the answer used the client's. The server
    // therefore sends its data from 2 on, the client from 1.
    EXPECT_EQ(seq, 1u);
    EXPECT_EQ(body, std::string(1, '\x01'));
    // gtest evaluates the streamed part only on failure, so the trace is gathered only when no
    // link came.
    ASSERT_TRUE(app.Wait([&] { return app.links.size() == 1; })) << [&] {
        std::string all;
        for (auto& l : trace.Lines()) all += l.second + "\n";
        return all;
    }();
    EXPECT_EQ(app.port, port);
    EXPECT_TRUE(TraceHas(trace, "new link ip:127.0.0.1,port:"));

    client.SendBlock(1, "hello");
    // An empty body makes a block of just the four sequence bytes, the shortest one accepted.
    client.SendBlock(2, "");
    ASSERT_TRUE(app.Wait([&] { return app.recv.size() == 2; }));
    EXPECT_EQ(app.recv, (std::vector<std::string>{"hello", ""}));

    std::shared_ptr<INetConnection> link = app.links[0];
    EXPECT_EQ(link->GetRemoteIP(), "127.0.0.1");
    ASSERT_TRUE(link->Send("one", 3));
    ASSERT_TRUE(link->Send("two", 3));
    std::string raw;
    ASSERT_TRUE(client.Recv(seq, body, &raw));
    EXPECT_EQ(seq, 2u);
    EXPECT_EQ(body, "one");
    EXPECT_EQ(raw.substr(4) == "one", !GetParam()) << "plain bytes exactly when scrambling is off";
    ASSERT_TRUE(client.Recv(seq, body));
    EXPECT_EQ(seq, 3u);
    EXPECT_EQ(body, "two");
}

TEST_P(ServerFrameworkTest, BadAnswersCloseTheLinkUnannounced) {
    struct Case {
        std::string body;  // empty: the wrong value
        const char* trace;
    };
    // The correct answer has four bytes; three and five test the length check from both sides.
    const std::vector<Case> cases = {{"", "OnXPCS1_Answer answer is wrong,close link"},
                                     {"abc", "len != sizeof(XPCS1_Answer)"},
                                     {"abcde", "len != sizeof(XPCS1_Answer)"}};
    for (const auto& c : cases) {
        RawClient client(port, GetParam());
        uint32_t seq;
        std::string q;
        ASSERT_TRUE(client.Recv(seq, q));
        const uint32_t right = GetNetProtocolConfig().answerTable[RawClient::ReadLe32(q.data()) % 4];
        client.SendBlock(0, c.body.empty() ? RawClient::Le32(right + 1) : c.body);
        // Waiting for the end first gives the server time to judge the answer before the trace is
        // searched.
        EXPECT_TRUE(client.AtEnd()) << c.trace;
        EXPECT_TRUE(TraceHas(trace, c.trace, TL_ERROR));
    }
    EXPECT_TRUE(app.links.empty());
}

TEST_P(ServerFrameworkTest, RepeatedOrSkippedSequenceNumberCloses) {
    int round = 0;
    // After block 1 the server expects 2, so 1 is a repeat and 3 a gap. Both end in the same trace
    // message.
    for (uint32_t wrong : {1u, 3u}) {
        RawClient client(port, GetParam());
        client.Answer();
        uint32_t seq;
        std::string body;
        // Takes the opening packet off the stream; left unread, it would make AtEnd answer false.
        ASSERT_TRUE(client.Recv(seq, body));
        client.SendBlock(1, "first");
        client.SendBlock(wrong, "again");
        // The application learns of the passive close and lets the link go.
        ++round;
        // closes adds up over both rounds, hence the comparison with round instead of 1.
        ASSERT_TRUE(app.Wait([&] { return app.closes == round; }));
        EXPECT_TRUE(TraceHas(trace, "find duplicate package! expected 2, recved " + std::to_string(wrong) +
                                  ", 攻击源:ip:127.0.0.1,port:",
                              TL_ERROR));
        {
            std::lock_guard<std::mutex> l(app.m);
            app.links.clear();
        }
        EXPECT_TRUE(client.AtEnd());
    }
    // One "first" per round; the blocks with a wrong number never reach OnRecv.
    EXPECT_EQ(app.recv, (std::vector<std::string>{"first", "first"}));
}

// Blocks that cannot hold a sequence number, or longer than the limit, are never read.
TEST_P(ServerFrameworkTest, ImpossibleBlockLengthsClose) {
    // 0 and 3 are too short for a sequence number, and the last value is one past the limit.
    // 0xFFFFFFFF would wrap to 3 if a check added four to it in 32 bits.
    for (uint32_t length : {0u, 3u, 0xFFFFFFFFu, GetNetProtocolConfig().serverMaxBlockLength + 1}) {
        RawClient client(port, GetParam());
        uint32_t seq;
        std::string q;
        ASSERT_TRUE(client.Recv(seq, q));
        // The extra bytes may stay unread at the server, which then resets the connection; AtEnd
        // accepts that too.
        client.SendRaw(RawClient::Le32(length) + "xyz");
        EXPECT_TRUE(client.AtEnd()) << length;
        EXPECT_TRUE(TraceHas(trace, "bad block length " + std::to_string(length), TL_ERROR));
    }
}

TEST_P(ServerFrameworkTest, CloseAskedByTheApplicationIsNotReported) {
    RawClient client(port, GetParam());
    client.Answer();
    ASSERT_TRUE(app.Wait([&] { return app.links.size() == 1; }));
    app.links[0]->CloseConnect();
    client.SendBlock(1, "ignored");
    // A missing callback cannot be waited for, so the pause gives a wrong one time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard<std::mutex> l(app.m);
    EXPECT_EQ(app.closes, 0);
    EXPECT_TRUE(app.recv.empty());
}

INSTANTIATE_TEST_SUITE_P(Scramble, ServerFrameworkTest, ::testing::Bool());

TEST(ServerFramework, BindFailureAndNullSink) {
    RecordingTrace trace;
    NetProtocolConfig cfg = GetNetProtocolConfig();
    cfg.serverBindAddress = "127.0.0.1";
    SetNetProtocolConfig(cfg);
    EXPECT_EQ(LogicThread::GetInstance().CreateServerSocket(nullptr, 1), nullptr);
    boost::asio::io_service io;
    // Keeps the port occupied until the end of the test, so Start has to fail on it.
    tcp::acceptor taken(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const unsigned short port = taken.local_endpoint().port();
    App app;
    ISocketAcceptor* a = LogicThread::GetInstance().CreateServerSocket(&app, 1);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->Start(port));
    EXPECT_TRUE(TraceHas(trace, "fail to bind port  " + std::to_string(port) + " ", TL_ERROR));
    // A failed Start does not free the acceptor; it is released like any other.
    a->Release();
}

struct CountingAxis : ITimeAxis {
    // Atomic because the checks are counted on another thread while the test polls. Release does
    // nothing, as the axis lives on the test's stack.
    std::atomic<int> checks{0};
    void Release() override {}
    void OnCheck() override { ++checks; }
    bool SetTimer(unsigned long, ITimerSink*, unsigned long, const char*, bool) override { return true; }
    void KillTimer(unsigned long, ITimerSink*) override {}
    void KillAllTimer(ITimerSink*) override {}
    void SetNeedSlowDownTimers(long) override {}
    long GetSlowDownTimers() override { return 0; }
};

TEST(ServerFramework, LogicThreadDrivesTheTimeAxisAndPostedEvents) {
    LogicThreadCreateParam param;
    param.netThreads = 1;
    ASSERT_TRUE(LogicThread::GetInstance().Create(param));
    CountingAxis axis;
    LogicThread::GetInstance().SetTimerCheck(&axis, 10);
    std::promise<void> ran;
    LogicThread::GetInstance().PostEvent(boost::function<void()>([&] { ran.set_value(); }));
    EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // The step is empty, since the logic thread does the work; three checks show that the call
    // repeats.
    EXPECT_TRUE(PollUntil([] {}, [&] { return axis.checks >= 3; }));
    // Detaches the axis before it goes out of scope, so the logic thread keeps no pointer to a
    // dead object.
    LogicThread::GetInstance().SetTimerCheck(nullptr, 10);
    LogicThread::GetInstance().Release();
}

}  // namespace
