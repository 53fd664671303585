#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "Engine/Director.h"
#include "Gl/GlContext.h"
#include "SrcClient/Game/ClientTestSupport.h"
#include "SrcKernel/Bcl/network/NetTestUtil.h"
#include "network/IClientSocket.h"
#include "network/NetProtocolConfig.h"
#include "support/ScriptTestHost.h"

// Packets of the loopback peer through the socket, the receive queue and a Python
// handler, handed over one per frame (the client's rule) and drained within a 4 ms frame
// budget, measured in the same run; and the client's main-loop frame with an empty scene
// next to the engine stand-in's bare frame.
namespace {

constexpr int kBurst = 200;

// Systems that do nothing, so the frame shows the client's own cost.
class QuietSystems : public TestSystems {
public:
    void CheckDelete() override {}
    std::string TakeHttpResponse() override { return std::string(); }
    void UpdateCamera(CameraControl&) override {}
    void RenderUI(ICanvas*) override {}
    void DrawFullScreen(IDisplayMgr*, ICanvas*) override {}
    void DrawTrails(BladeList&, float) override {}
    void CheckCreate() override {}
};

struct LinkRig {
    ScriptTestHost host;
    QuietSystems systems;
    std::string cfg;
    std::unique_ptr<nettest::PeerProcess> peer;
    Client* client = nullptr;
    int handled = 0;

    LinkRig() {
        host.AddScript("Count.py", "count = [0]\ndef on(data):\n    count[0] += 1\n");
        if (!host.Start()) std::abort();
        systems.script = &host.Host();
        Client::SetSystems(&systems);
        client = Client::GetInstance();
        if (!client->CreateStage1("1.0.0.0") || !client->CreateStage2()) std::abort();
        client->UpdateAndInitFinish();
        cfg = nettest::WriteConfigJson(GetNetProtocolConfig(), "/tmp/bench_client_link_cfg.json");
        peer = std::make_unique<nettest::PeerProcess>(
            std::vector<std::string>{nettest::PeerScript("frame_peer.py"), cfg});
        client->RegisterPythonNetEvent(0x0A01, const_cast<char*>("Count"), const_cast<char*>("on"), false);
        if (!client->Connect("127.0.0.1", peer->Port())) std::abort();
        while (!client->IsConnected()) client->MainLoop();
    }
    // Asks for a burst and waits until all of it is queued.
    void Fill() {
        const std::string ask = "multi:" + std::to_string(kBurst) + ":\x0a\x01";
        client->Send(ask.data(), long(ask.size()));
        while (client->GetRecvQueueLength() < size_t(kBurst)) SocketMgr::GetInstance().GetIOService().poll();
    }
};

LinkRig& Rig() {
    static LinkRig* rig = new LinkRig();
    return *rig;
}

void BM_PacketsOnePerFrameVersusFrameBudget(benchmark::State& state) {
    LinkRig& rig = Rig();
    double onePerFrameNs = 0, budgetNs = 0;
    long long onePerFrameFrames = 0, budgetFrames = 0;
    for (auto _ : state) {
        rig.Fill();
        auto t0 = std::chrono::steady_clock::now();
        while (rig.client->GetRecvQueueLength() > 0) {
            rig.client->ProcNetRecvPack();
            ++onePerFrameFrames;
        }
        auto t1 = std::chrono::steady_clock::now();
        onePerFrameNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        rig.Fill();
        t0 = std::chrono::steady_clock::now();
        while (rig.client->GetRecvQueueLength() > 0) {
            const auto frameEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(4);
            while (rig.client->GetRecvQueueLength() > 0 && std::chrono::steady_clock::now() < frameEnd)
                rig.client->ProcNetRecvPack();
            ++budgetFrames;
        }
        t1 = std::chrono::steady_clock::now();
        budgetNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    }
    const double messages = double(state.iterations()) * kBurst;
    // At 60 frames per second, frames are what bounds the rate.
    state.counters["one_per_frame_msgs_per_s_at_60fps"] = messages / (onePerFrameFrames / 60.0);
    state.counters["budget_msgs_per_s_at_60fps"] = messages / (budgetFrames / 60.0);
    state.counters["handler_msgs_per_s"] = messages / (onePerFrameNs / 1e9);
    state.counters["ratio_budget_to_one_per_frame"] = double(onePerFrameFrames) / double(budgetFrames);
    (void)budgetNs;
}
BENCHMARK(BM_PacketsOnePerFrameVersusFrameBudget)->Unit(benchmark::kMillisecond);

void BM_MainLoopFrameVersusBareFrame(benchmark::State& state) {
    static engine::GlContext gl;
    static bool haveGl = gl.Create();
    if (!haveGl) {
        state.SkipWithError("no GL context");
        return;
    }
    LinkRig& rig = Rig();
    engine::Director* director = engine::Director::getInstance();
    if (!director->getOpenGLView()) director->setOpenGLView(engine::GLView::create("bench"));
    director->getOpenGLView()->setFrameSize(960, 640);
    constexpr int kFrames = 200;
    double bareNs = 0, clientNs = 0;
    for (auto _ : state) {
        director->setMainLoopHook(nullptr);
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) {
            director->beginFrame();
            director->mainLoop();
            director->endFrame();
        }
        auto t1 = std::chrono::steady_clock::now();
        bareNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        director->setMainLoopHook([&rig] { rig.client->MainLoop(); });
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) {
            director->beginFrame();
            director->mainLoop();
            director->endFrame();
        }
        t1 = std::chrono::steady_clock::now();
        clientNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    }
    director->setMainLoopHook(nullptr);
    const double frames = double(state.iterations()) * kFrames;
    state.counters["bare_frame_us"] = bareNs / frames / 1000;
    state.counters["client_frame_us"] = clientNs / frames / 1000;
    state.counters["client_overhead_us"] = (clientNs - bareNs) / frames / 1000;
    state.counters["ratio_client_to_bare"] = clientNs / bareNs;
}
BENCHMARK(BM_MainLoopFrameVersusBareFrame)->Unit(benchmark::kMillisecond);

}  // namespace
