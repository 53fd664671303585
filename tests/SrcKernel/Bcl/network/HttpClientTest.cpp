/*
 * Checks the HTTP client and the request thread against python peers on loopback. A fresh peer is
 * started for each fixture test, requests go to it, and the results are read from the response
 * body, the trace and the log the peer keeps. The request-thread tests share one instance and
 * follow one order: Create, queue the requests, Drain until they have run, poll GetHttpResponse,
 * then Release.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

#include "NetTestUtil.h"
#include "network/HttpClient.h"
#include "network/HttpRequestThread.h"

using namespace nettest;

namespace {

class HttpTest : public ::testing::Test {
protected:
    // PeerProcess waits up to 10 s for the peer to print its port, so base can be used as soon as
    // this returns. Without that line the port is 0.
    void SetUp() override {
        fixture = std::make_unique<PeerProcess>(std::vector<std::string>{PeerScript("http_fixture.py"), "60"});
        base = "http://127.0.0.1:" + std::to_string(fixture->Port());
    }
    // Fetched with a client of its own, so the state of the client under test stays as it was. The
    // fallback text matches none of the searched strings, so a failed fetch fails the test.
    std::string Log() {
        HttpClient c;
        return c.SendHttpGetRequest(base + "/log", 5) ? c.GetBody() : std::string("<no log>");
    }
    // Port 0 lets the system pick a free port. The acceptor closes on return, so nothing listens
    // there and a connect is refused.
    static unsigned short ClosedPort() {
        boost::asio::io_service io;
        boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        return a.local_endpoint().port();
    }
    RecordingTrace trace;
    std::unique_ptr<PeerProcess> fixture;
    std::string base;
};

TEST_F(HttpTest, PostSendsFieldsAndGetReadsTheBody) {
    HttpClient c;
    ASSERT_TRUE(c.SendHttpPostRequest(base + "/echo", "a=1&b=two", 5));
    EXPECT_EQ(c.GetBody(), "a=1&b=two");
    // The body a=1&b=two is nine bytes long.
    EXPECT_NE(c.GetHeader().find("Content-Length: 9"), std::string::npos);
    // The same client, GET after POST: a plain GET with a fresh body.
    ASSERT_TRUE(c.SendHttpGetRequest(base + "/echo?text=hello", 0));
    EXPECT_EQ(c.GetBody(), "hello");
    EXPECT_NE(Log().find("GET /echo?text=hello"), std::string::npos);
}

TEST_F(HttpTest, FailuresAnswerFalseWithTheCurlCode) {
    struct Case {
        std::string url;
        int timeout;
        int code;
    };
    // The last case pairs a 3000 ms delay with a limit of 1 s, so the limit runs out first.
    const std::vector<Case> cases = {
        {base + "/status/404", 5, 22},                                       // HTTP error
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", 5, 7},  // connect refused
        {base + "/slow?ms=3000", 1, 28},                                     // time-out
    };
    // Trace lines pile up over the cases, but the three codes differ, so a line from an earlier
    // case cannot satisfy a later one.
    for (const auto& c : cases) {
        HttpClient client;
        EXPECT_FALSE(client.SendHttpPostRequest(c.url, "x=1", c.timeout)) << c.url;
        EXPECT_TRUE(TraceHas(trace, "http request error, " + std::to_string(c.code), TL_ERROR)) << c.url;
    }
}

// Runs queued work up to this point on the request thread.
void Drain(HttpRequestThread* t) {
    std::promise<void> done;
    // The marker is queued behind the requests, so it runs once they are done, provided the thread
    // takes its work in order.
    t->GetIOService().post([&] { done.set_value(); });
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

TEST_F(HttpTest, RequestThreadRunsInOrderAndHandsOverOneResponsePerCall) {
    HttpRequestThread* t = HttpRequestThread::GetInstance();
    ASSERT_TRUE(t->Create());
    // /echo sends the posted text back, so "first" is both body and expected answer, while n=
    // marks the request in the peer's log.
    for (const char* f : {"first", "second", "third"}) t->AddHttpRequest({base + "/echo?n=" + f, f, 5});
    Drain(t);
    // All three were pending at the first swap: one now, one left over for two calls
    // later; a response finished in between is delivered before the left-over one.
    EXPECT_EQ(t->GetHttpResponse(), "first");
    t->AddHttpRequest({base + "/echo", "fourth", 5});
    Drain(t);
    EXPECT_EQ(t->GetHttpResponse(), "fourth");
    // An empty answer means that this call found nothing, not that nothing is left: "third" still
    // follows one.
    EXPECT_EQ(t->GetHttpResponse(), "second");
    EXPECT_EQ(t->GetHttpResponse(), "");
    EXPECT_EQ(t->GetHttpResponse(), "third");
    EXPECT_EQ(t->GetHttpResponse(), "");
    const std::string log = Log();
    const size_t a = log.find("n=first"), b = log.find("n=second"), c = log.find("n=third");
    // Only c needs this check. A missing a or b is npos, the largest size_t, and fails a
    // comparison below, but a missing c would let b < c pass.
    ASSERT_NE(c, std::string::npos) << log;
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    t->Release();
    EXPECT_TRUE(TraceHas(trace, "HttpRequestThread::Release()"));
}

TEST_F(HttpTest, FailedRequestsReachTheCallerAsError) {
    HttpRequestThread* t = HttpRequestThread::GetInstance();
    ASSERT_TRUE(t->Create());
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";
    t->AddHttpRequest({refused, "a=1", 5});
    t->AddHttpRequest({base + "/status/404", "a=1", 5});
    Drain(t);
    EXPECT_EQ(t->GetHttpResponse(), "error");
    // The two failures queue up like normal responses, so the second is due two calls after the
    // first.
    EXPECT_EQ(t->GetHttpResponse(), "");
    EXPECT_EQ(t->GetHttpResponse(), "error");
    EXPECT_TRUE(TraceHas(trace, "fail to connect server [" + refused + "]"));
    EXPECT_TRUE(TraceHas(trace, "fail to connect server [" + base + "/status/404]"));
    t->Release();
}

// A peer that takes the request and never answers, or answers a byte a second, ends the
// request at the stall limit even without an overall time-out; the request thread hands
// the failure over as "error".
TEST_F(HttpTest, StalledPeersEndAtTheStallLimit) {
    const std::string folder = TestTmp() + "/http_stall";
    std::system(("mkdir -p '" + folder + "'").c_str());
    std::ofstream(folder + "/slow.txt") << "0123456789";
    FaultyPeer peer(folder);
    ASSERT_TRUE(peer.Fault("/silent.txt", "silent", 0));
    ASSERT_TRUE(peer.Fault("/slow.txt", "trickle", 0));
    NetProtocolConfig net;
    // An overall time-out of 0 is passed below, which leaves this 2 s limit to end the requests.
    net.stallSeconds = 2;
    SetNetProtocolConfig(net);
    for (const char* path : {"/silent.txt", "/slow.txt"}) {
        HttpClient c;
        const auto t0 = std::chrono::steady_clock::now();
        // Ten bytes at one a second would be complete after about ten seconds, so false for
        // /slow.txt shows that a low rate counts as a stall, not just silence.
        EXPECT_FALSE(c.SendHttpGetRequest(peer.Base() + path, 0)) << path;
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30)) << path;
    }
    EXPECT_TRUE(TraceHas(trace, "http request error, 28", TL_ERROR));

    HttpRequestThread* t = HttpRequestThread::GetInstance();
    ASSERT_TRUE(t->Create());
    t->AddHttpRequest({peer.Base() + "/silent.txt", "a=1", 0});
    Drain(t);
    EXPECT_EQ(t->GetHttpResponse(), "error");
    t->Release();
    // The settings are shared by the whole process; the short stall limit must not reach later
    // tests.
    SetNetProtocolConfig(NetProtocolConfig());
}

}  // namespace
