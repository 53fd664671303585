#include <benchmark/benchmark.h>

#include <Python.h>

#include <chrono>
#include <memory>
#include <string>

#include "BenchPair.h"
#include "Engine/Director.h"
#include "Gl/GlContext.h"
#include "SrcClient/Game/ClientTestSupport.h"
#include "SrcKernel/Bcl/network/NetTestUtil.h"
#include "network/IClientSocket.h"
#include "network/NetProtocolConfig.h"
#include "support/ScriptTestHost.h"

// Two pairs (BenchPair.h: ratio = baseline / subject, alternating, spread printed): packets
// of the loopback peer through the socket, the receive queue and a Python handler, drained
// within a 4 ms frame budget (baseline) and handed over one per frame (the client's rule);
// and the engine stand-in's bare frame (baseline) next to the client's main-loop frame
// with an empty scene.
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

// The messages the script handler has counted so far.
long Handled() {
    ScriptGil gil;
    PyObject* module = PyImport_ImportModule("Count");
    PyObject* count = module ? PyObject_GetAttrString(module, "count") : nullptr;
    const long n = count && PyList_Check(count) ? PyLong_AsLong(PyList_GET_ITEM(count, 0)) : -1;
    Py_XDECREF(count);
    Py_XDECREF(module);
    return n;
}

// A burst drained within a 4 ms frame budget (the baseline) next to one message per frame
// (the client's rule), each after the same fill; both give the messages their handler saw.
void BM_PacketsOnePerFrameVersusFrameBudget(benchmark::State& state) {
    LinkRig& rig = Rig();
    long long onePerFrameFrames = 0, budgetFrames = 0;
    RunPair(
        state,
        [&] {
            rig.Fill();
            const long before = Handled();
            while (rig.client->GetRecvQueueLength() > 0) {
                const auto frameEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(4);
                while (rig.client->GetRecvQueueLength() > 0 && std::chrono::steady_clock::now() < frameEnd)
                    rig.client->ProcNetRecvPack();
                ++budgetFrames;
            }
            return Handled() - before;
        },
        [&] {
            rig.Fill();
            const long before = Handled();
            while (rig.client->GetRecvQueueLength() > 0) {
                rig.client->ProcNetRecvPack();
                ++onePerFrameFrames;
            }
            return Handled() - before;
        });
    const double messages = double(state.iterations()) * kBurst;
    // At 60 frames per second, frames are what bounds the rate.
    state.counters["one_per_frame_msgs_per_s_at_60fps"] = messages / (double(onePerFrameFrames) / 60.0);
    state.counters["budget_msgs_per_s_at_60fps"] = messages / (double(budgetFrames) / 60.0);
}
BENCHMARK(BM_PacketsOnePerFrameVersusFrameBudget)->Unit(benchmark::kMillisecond)->Apply(PairSetup);

// The engine stand-in's bare frames (the baseline) next to the client's main-loop frames
// with an empty scene; both give the frames the director drew.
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
    auto frames = [director] {
        const unsigned before = director->getTotalFrames();
        for (int i = 0; i < kFrames; ++i) {
            director->beginFrame();
            director->mainLoop();
            director->endFrame();
        }
        return director->getTotalFrames() - before;
    };
    RunPair(
        state,
        [&] {
            director->setMainLoopHook(nullptr);
            return frames();
        },
        [&] {
            director->setMainLoopHook([&rig] { rig.client->MainLoop(); });
            return frames();
        });
    director->setMainLoopHook(nullptr);
}
BENCHMARK(BM_MainLoopFrameVersusBareFrame)->Unit(benchmark::kMillisecond)->Apply(PairSetup);

}  // namespace
