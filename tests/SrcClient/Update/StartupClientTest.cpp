// The start-up over the real client and the real script host: stage 2 runs on the update
// thread, which starts the scripts there; at the hand-over the main thread takes the
// scripts over, runs what other threads queued meanwhile and keeps them to the end.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MiniMsgBox.h"
#include "XButton.h"
#include "ScriptCallbacks.h"
#include "StartupState.h"
#include "SystemEvent.h"
#include "ScriptThread.h"
#include "SrcKernel/Bcl/network/NetTestUtil.h"
#include "StartupClientSupport.h"
#include "network/IClientSocket.h"
#include "network/NetProtocolConfig.h"

namespace {

// Where.py records (callback, thread ident, *args) for every callback it answers.
const char* kWhere =
    "import threading, Recorder\n"
    "def on(name):\n"
    "    def f(*args):\n"
    "        Recorder.calls.append((name, str(threading.get_ident())) + args)\n"
    "    return f\n"
    "GPLogInActivate = on('GPLogInActivate')\n"
    "UpdateFinishInitGame = on('UpdateFinishInitGame')\n"
    "PerFrameCallPy = on('PerFrameCallPy')\n"
    "OnGameExit = on('OnGameExit')\n"
    "NotifySDKMessage = on('NotifySDKMessage')\n"
    "tick = on('tick')\n"
    "packet = on('packet')\n";

bool Under(const XProfilerMgr::ProfilerNode& node, const std::string& part) {
    for (const XProfilerMgr::ProfilerNode* c : node.children)
        if (c->name.find(part) != std::string::npos || Under(*c, part)) return true;
    return false;
}

const XProfilerMgr::ProfilerNode* Child(const XProfilerMgr::ProfilerNode& node, const std::string& name) {
    for (const XProfilerMgr::ProfilerNode* c : node.children)
        if (c->name == name) return c;
    return nullptr;
}

size_t Count(const std::vector<std::string>& calls, const std::string& start) {
    size_t n = 0;
    for (const std::string& c : calls) n += c.compare(0, start.size(), start) == 0;
    return n;
}

class StartupClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* key : {"GPLogInActivate", "UpdateFinishInitGame", "PerFrameCallPy", "OnGameExit",
                                "NotifySDKMessage"})
            host.AddFunction(key, "Where.py", key);
        host.AddScript("Where.py", kWhere);
        ASSERT_TRUE(host.Start());  // the files; stage 2 starts the script host itself
        fixture.reset(new ClientFixture());
        systems.reset(new StartupSystems(&host));
        systems->startTestHost = false;
        Client::SetSystems(systems.get());
    }
    void TearDown() override {
        if (HasFailure() && systems->hub.trace)
            for (const std::string& l : systems->hub.trace->Texts()) std::fprintf(stderr, "trace: %s\n", l.c_str());
        fixture.reset();  // exits a client still alive
        systems.reset();
        Client::SetSystems(nullptr);
    }
    // Frames while the update thread works, until pred holds after one.
    bool FramesUntil(const std::function<bool()>& pred) {
        return nettest::PollUntil([this] { client->MainLoop(); }, pred, 20000);
    }
    bool Launch() {
        client = fixture->Make();
        return client->CreateStage1("1.0.0.0");
    }
    bool Running() { return client->GetCurStage() == eGameInit_Running; }
    std::string Where(const char* call, const std::string& thread) {
        return std::string("('") + call + "', '" + thread + "')";
    }

    ScriptTestHost host;
    std::unique_ptr<StartupSystems> systems;
    std::unique_ptr<ClientFixture> fixture;
    Client* client = nullptr;
};

}  // namespace

TEST_F(StartupClientTest, StageTwoOnTheUpdateThreadThenTheMainThreadRunsTheScripts) {
    ASSERT_TRUE(Launch());
    // Stage 2 ends with its first script call, on the update thread.
    ASSERT_TRUE(FramesUntil([&] { return Count(host.Calls(), "('GPLogInActivate'") == 1; }));
    const std::string main = ThreadText(), update = systems->scriptThread;
    ASSERT_NE(update, main);
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{Where("GPLogInActivate", update)}));

    // Until the hand-over, calls from other threads wait, all of them.
    const size_t kRaised = 1030;
    ScriptCallbacks::NotifySDKMessage("main", "", "");
    std::thread sdk([&] {
        for (size_t i = 0; i + 1 < kRaised; ++i) ScriptCallbacks::NotifySDKMessage("sdk", "", "");
    });
    sdk.join();
    EXPECT_EQ(ScriptCallbacks::QueuedCount(), kRaised);

    // The frame of the hand-over makes the main thread the script thread and tells the
    // scripts at once, on the main thread.
    ASSERT_TRUE(FramesUntil([&] { return Running(); }));
    EXPECT_TRUE(IsScriptThread());
    std::vector<std::string> calls = host.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], Where("UpdateFinishInitGame", main));

    // The first running frame runs the queued calls on the main thread, in order.
    host.ClearCalls();
    client->MainLoop();
    calls = host.Calls();
    ASSERT_EQ(calls.size(), kRaised);
    EXPECT_EQ(calls.front(), "('NotifySDKMessage', '" + main + "', 'main', '', '')");
    EXPECT_EQ(Count(calls, "('NotifySDKMessage', '" + main + "', 'sdk'"), kRaised - 1);
    EXPECT_EQ(ScriptCallbacks::QueuedCount(), 0u);
}

TEST_F(StartupClientTest, RunningCallsStayInTheirSectionsAndNothingQueuedOutlivesTheClient) {
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(FramesUntil([&] { return Running(); }));
    const std::string main = ThreadText();

    // A packet from a peer, a timer and the per-frame call in one frame.
    const std::string cfgPath = nettest::WriteConfigJson(
        GetNetProtocolConfig(), nettest::TestTmp() + "/startup_client_cfg_" + std::to_string(getpid()) + ".json");
    nettest::PeerProcess peer({nettest::PeerScript("frame_peer.py"), cfgPath});
    ASSERT_TRUE(client->Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(nettest::PollUntil([&] { client->MainLoop(); }, [&] { return client->IsConnected(); }));
    ASSERT_TRUE(client->RegisterPythonNetEvent(0x0A01, const_cast<char*>("Where"), const_cast<char*>("packet"), false));
    const std::string echo("echo:\x0a\x01", 7);
    ASSERT_TRUE(client->Send(echo.data(), long(echo.size())));
    ASSERT_TRUE(nettest::PollUntil([] { SocketMgr::GetInstance().GetIOService().poll(); },
                                   [&] { return client->GetRecvQueueLength() == 1; }));
    ASSERT_TRUE(client->RegisterPyTimer("t", 1, "Where", "tick", 7, 1, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    client->SetPerFrameCallPY(true);
    host.ClearCalls();
    XProfilerMgr& profiler = XProfilerMgr::GetInstance();
    profiler.EnableProfileMgr(true);
    client->MainLoop();
    profiler.EnableProfileMgr(false);
    client->SetPerFrameCallPY(false);
    const XProfilerMgr::ProfilerNode* loop = Child(profiler.Root(), "main_loop");
    ASSERT_NE(loop, nullptr);
    for (const char* section : {"network", "timeaxis", "perFrameCallPy"}) ASSERT_NE(Child(*loop, section), nullptr) << section;
    EXPECT_TRUE(Under(*Child(*loop, "network"), "packet"));
    EXPECT_TRUE(Under(*Child(*loop, "timeaxis"), "tick"));
    EXPECT_TRUE(Under(*Child(*loop, "perFrameCallPy"), "PerFrameCallPy"));
    const std::vector<std::string> calls = host.Calls();
    EXPECT_EQ(Count(calls, "('packet', '" + main + "'"), 1u);
    EXPECT_EQ(Count(calls, "('tick', '" + main + "', 7"), 1u);
    EXPECT_EQ(Count(calls, "('PerFrameCallPy', '" + main + "')"), 1u);
    EXPECT_EQ(calls.size(), 3u);

    // A call queued after the last frame goes with the client; the exit is heard on the
    // main thread.
    host.ClearCalls();
    std::thread([] { ScriptCallbacks::NotifySDKMessage("late", "", ""); }).join();
    EXPECT_EQ(ScriptCallbacks::QueuedCount(), 1u);
    client->Exit();
    EXPECT_FALSE(Client::HasInstance());
    EXPECT_EQ(ScriptCallbacks::QueuedCount(), 0u);
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{Where("OnGameExit", main)}));
    std::remove(cfgPath.c_str());
}

// The client ends while the update thread waits in a transfer that never gets a byte (and
// a stall limit far away): the exit cancels the transfer and joins the thread before it
// releases anything, at once; no stage 2 starts after it.
TEST_F(StartupClientTest, AnExitDuringAStalledTransferEndsAtOnce) {
    const std::string folder = nettest::TestTmp() + "/startup_exit_served";
    std::system(("mkdir -p '" + folder + "'").c_str());
    nettest::FaultyPeer peer(folder);
    ASSERT_TRUE(peer.Fault("/p.zip", "silent", 0));
    NetProtocolConfig net;
    net.stallSeconds = 300;
    SetNetProtocolConfig(net);
    std::atomic<bool> inFlow{false};
    systems->flow = [&] {
        inFlow = true;
        return UpdateUtility::GetInstance()->DownloadFile(peer.Base() + "/p.zip", folder + "/got/p.zip") == 0;
    };
    ASSERT_TRUE(Launch());
    ASSERT_TRUE(FramesUntil([&] { return inFlow.load(); }));
    ASSERT_TRUE(nettest::PollUntil([&] { client->MainLoop(); }, [&] { return peer.Count("/p.zip") > 0; }));
    const auto t0 = std::chrono::steady_clock::now();
    client->Exit();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
    EXPECT_FALSE(Client::HasInstance());
    EXPECT_EQ(Count(host.Calls(), "('GPLogInActivate'"), 0u);
    EXPECT_FALSE(UpdateUtility::GetInstance()->TransfersCancelled());
    SetNetProtocolConfig(NetProtocolConfig());
}

// OK on the start-up message box's error ends the client: the tap's handlers return
// through the box before the release takes the start-up screen and its box away.
TEST_F(StartupClientTest, OkOnTheErrorBoxEndsTheClientAfterTheTapReturns) {
    systems->updateError = "no patch server";
    ASSERT_TRUE(Launch());
    MiniMsgBox* box = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        StartupState* state = systems->startup ? systems->startup->GetState() : nullptr;
        box = state ? state->GetMsgBox() : nullptr;
        return box && box->IsVisible() && box->GetCurMsg() == "no patch server";
    }));
    const XRect r = box->GetButton(0)->GetWindowXRect();
    seMouseEvent tap;
    tap.touchId = 0;
    tap.position = XPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    tap.type = SE_TOUCH_DOWN;
    client->OnSystemEvent(&tap);
    ASSERT_TRUE(Client::HasInstance());
    tap.type = SE_TOUCH_UP;
    client->OnSystemEvent(&tap);
    EXPECT_FALSE(Client::HasInstance());
    EXPECT_EQ(systems->exitStatus, 0);
    EXPECT_EQ(std::count(systems->log.begin(), systems->log.end(), "end process 0"), 1);
}
