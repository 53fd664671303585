// A long session of the real client on a stepped clock (16 ms a frame), driven by a script
// that churns every frame: a form made from a form file and deleted, an NPC created and
// destroyed, a process effect created and removed, a one-shot timer that runs out, a packet
// to a loopback peer that echoes it, and every tenth frame an HTTP request of a local peer.
// 20,000 frames, then 1,000 quiet frames (16 s) with nothing made. Counters: the heap in use
// (MB) at the start (after 200 warm-up frames), at the steady point (frame 10,000), at frame
// 20,000 and after the quiet; its growth over the second 10,000 frames; and what is left
// after the quiet against the start.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <boost/filesystem.hpp>

#include "Magic/FlyMagicObject.h"
#include "SrcClient/Game/ClientTestSupport.h"
#include "SrcClient/Game/ShellTestSupport.h"
#include "SrcKernel/Bcl/network/NetTestUtil.h"
#include "XDesktop.h"
#include "network/HttpRequestThread.h"
#include "network/NetProtocolConfig.h"
#include "support/ScriptTestHost.h"

namespace {

size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The shell's display with a one-frame "spark" effect; keeps no record of what it made.
class SoakDisplay : public ShellDisplay {
public:
    SoakDisplay() {
        MagicObjectConfig& row = magics["spark"];
        row.id = "spark";
        row.aniPath = "Data/Effect/spark.plist";
        row.frameInterval = 100;
        boost::shared_ptr<creaturetest::TestAniGroup> g(new creaturetest::TestAniGroup("spark", nullptr));
        g->AddFrames("stand_peace", "s", 2, 20, 20);
        g->Ready();
        spark = g;
    }
    MagicObjectConfig* GetMagicConfig(const std::string& id) override {
        auto it = magics.find(id);
        return it == magics.end() ? nullptr : &it->second;
    }
    boost::shared_ptr<IAnimationView> CreateMagicObject(const std::string& id, long loops) override {
        return MakeMagicObject(id, loops);
    }
    boost::shared_ptr<AniGroup> RequestEffect(const std::string& id, bool) override {
        return id == "spark" ? spark : boost::shared_ptr<AniGroup>();
    }
    std::map<std::string, MagicObjectConfig> magics;
    boost::shared_ptr<AniGroup> spark;
};

// The real window system, HTTP thread and deferred deletions; no drawing, no call log.
class SoakSystems : public TestSystems {
public:
    void CheckDelete() override { IClientSystems::CheckDelete(); }
    std::string TakeHttpResponse() override { return IClientSystems::TakeHttpResponse(); }
    void UpdateCamera(CameraControl&) override {}
    void DrawMapView(IMapView*, ICanvas*, ITTFont*) override {}
    void RenderUI(ICanvas*) override {}
    void DrawFullScreen(IDisplayMgr*, ICanvas*) override {}
    void DrawTrails(BladeList&, float) override {}
    void PruneTrails(BladeList& trails) override { IClientSystems::PruneTrails(trails); }
    void CheckCreate() override {}
    void UpdateStartup() override {}
};

// Soak.frame(i) churns one frame's objects; the counts say what came back.
const char* kSoak =
    "import _IPY_GAMEGUI as G, _IPY_GAMEOBJ as O, _IPY_GAMEPROCESS as P, _IPY_COMM as C,\\\n"
    "    _IPY_NET as N, _IPY_GAMEWORLD as W\n"
    "gui = G.new_IPY_GAMEGUI()\n"
    "o = O.new_IPY_GAMEOBJ()\n"
    "p = P.new_IPY_GAMEPROCESS()\n"
    "comm = C.new_IPY_COMM()\n"
    "net = N.new_IPY_NET()\n"
    "w = W.new_IPY_GAMEWORLD()\n"
    "n = {'made': 0, 'fired': 0, 'sent': 0, 'echoed': 0, 'asked': 0, 'answered': 0, 'connected': 0}\n"
    "base = ''\n"
    "def connect_ok():\n"
    "    n['connected'] += 1\n"
    "def fired(param, tick):\n"
    "    n['fired'] += 1\n"
    "def echoed(data):\n"
    "    n['echoed'] += 1\n"
    "def answered(text):\n"
    "    n['answered'] += 1\n"
    "def frame(i):\n"
    "    form = G.IPY_GAMEGUI_NewGameForm(gui, '')\n"
    "    G.IPY_GAMEGUI_CreateGameForm(gui, form, 'Soak')\n"
    "    made = G.IPY_GAMEGUI_GetWndMark(gui, form, 'Line') != 0\n"
    "    G.IPY_GAMEGUI_DeleteGameForm(gui, form)\n"
    "    npc = O.IPY_GAMEOBJ_CreateNpc(o, 1000 + i % 7, 'wolf', 4 + i % 20, 4 + i % 11, '')\n"
    "    O.IPY_GAMEOBJ_DestoryObj(o, 2, 1000 + i % 7)\n"
    "    e = P.IPY_GAMEPROCESS_CreateProcessEffectObj(p, 'spark', 16 + i % 17, 16 + i % 13)\n"
    "    P.IPY_GAMEPROCESS_RemoveProcessEffectObj(p, e)\n"
    "    if made and npc and e: n['made'] += 1\n"
    "    C.IPY_COMM_RegisterPyTimer(comm, 'once%d' % (i % 64), 16, 'Soak', 'fired', i, 1)\n"
    "    body = b'echo:\\x0a\\x01' + b'%08d' % i\n"
    "    N.IPY_NET_PackSend(net, body, len(body))\n"
    "    n['sent'] += 1\n"
    "    if i % 10 == 0:\n"
    "        W.IPY_GAMEWORLD_SentHttpRequest(w, base + '/echo', 'f=%d' % i)\n"
    "        n['asked'] += 1\n";

struct SoakRig {
    std::atomic<int64_t> clock{4102444800000LL};
    std::string cfg;
    std::unique_ptr<nettest::PeerProcess> framePeer, httpPeer;
    ScriptTestHost host;
    SoakDisplay display;
    SoakSystems systems;
    Client* client = nullptr;
    std::string failure;

    bool Fail(const std::string& why) {
        failure = why;
        return false;
    }
    bool Start() {
        XSetTestClock(&clock);
        setenv("BRISK_SOURCE_DIR", BRISK_BENCH_SOURCE_DIR, 0);  // where the peers' scripts are
        cfg = nettest::WriteConfigJson(GetNetProtocolConfig(),
                                       nettest::TestTmp() + "/long_session_cfg_" + std::to_string(getpid()) + ".json");
        framePeer.reset(new nettest::PeerProcess({nettest::PeerScript("frame_peer.py"), cfg}));
        httpPeer.reset(new nettest::PeerProcess({nettest::PeerScript("http_fixture.py"), "600"}));
        if (framePeer->Port() == 0 || httpPeer->Port() == 0) return Fail("a peer did not start");
        host.AddScript("Soak.py", kSoak);
        host.AddFunction("ConnectOK", "Soak.py", "connect_ok");
        host.AddFunction("HttpRecv", "Soak.py", "answered");
        if (!host.Start()) return Fail("the script host did not start");
        boost::filesystem::create_directories(host.WritableDir() + "Data/Forms");
        std::ofstream(host.WritableDir() + "Data/Forms/Soak.scp", std::ios::binary)
            << "Object Soak:window = 1\n{\nrect = 0,0,400,300\n"
               "Object Line:edit = 2\n{\nerect = 0,0,300,20\n}\n"
               "Object Box:window = 3\n{\nerect = 0,30,300,50\n}\n}\n";
        systems.script = &host.Host();
        systems.displayMgr = &display;
        systems.realWndSys = true;
        systems.realHttp = true;
        Client::SetSystems(&systems);
        client = Client::GetInstance();
        if (!client->CreateStage1("1.0.0.0") || !client->CreateStage2()) return Fail("the client did not start");
        client->UpdateAndInitFinish();
        XDesktop::PeekInstance()->OnClientRectChanged(XRect(0, 0, 960, 640));
        client->ChangeScene("soak.map", XPoint(1000, 500), "", 0, false);
        if (!client->GetMapView()) return Fail("no map");
        const std::string run = "import Soak\nSoak.base = 'http://127.0.0.1:" + std::to_string(httpPeer->Port()) +
                                "'\nSoak.N.IPY_NET_Connect(Soak.net, '127.0.0.1', " +
                                std::to_string(framePeer->Port()) + ")\n";
        if (!host.Host().RunString(run.c_str())) return Fail("the soak script did not load");
        if (!client->RegisterPythonNetEvent(0x0A01, const_cast<char*>("Soak"), const_cast<char*>("echoed"), false))
            return Fail("the echo handler was refused");
        for (int k = 0; k < 500 && Count("connected") == 0; ++k) {
            Frame(-1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (Count("connected") == 0) return Fail("the loopback peer did not answer");
        return true;
    }
    long Count(const char* what) { return std::stol(host.Eval(std::string("Soak.n['") + what + "']")); }
    // One frame: the script's churn (i >= 0), the client's main loop, 16 ms on.
    void Frame(int i) {
        if (i >= 0) host.Host().RunString(("Soak.frame(" + std::to_string(i) + ")").c_str());
        client->MainLoop();
        clock += 16;
        systems.log.clear();  // the fixture's own records, not the client's
        display.records.clear();
        if (systems.hub.trace) systems.hub.trace->Clear();
    }
    // Frames without churn, sleeping a little, until the echoes and answers are all back.
    bool Drain() {
        for (int k = 0; k < 2000; ++k) {
            if (Count("echoed") >= Count("sent") && Count("answered") >= Count("asked")) return true;
            Frame(-1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

void BM_ScriptedLongSessionSoak(benchmark::State& state) {
    static SoakRig* rig = nullptr;
    if (!rig) {
        rig = new SoakRig();  // lives to the end of the process; its peers stop with it
        std::atexit([] {
            rig->framePeer.reset();
            rig->httpPeer.reset();
        });
        rig->Start();
    }
    if (!rig->failure.empty()) {
        state.SkipWithError(rig->failure.c_str());
        return;
    }
    double start = 0, steady = 0, end = 0, quiet = 0, echoes = 0, answers = 0;
    for (auto _ : state) {
        const long made0 = rig->Count("made"), fired0 = rig->Count("fired");
        const long echoed0 = rig->Count("echoed"), answered0 = rig->Count("answered");
        for (int i = 0; i < 200; ++i) rig->Frame(i);
        rig->Drain();
        start = double(HeapInUse());
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 200; i < 20200; ++i) {
            if (i == 10200) steady = double(HeapInUse());
            rig->Frame(i);
        }
        end = double(HeapInUse());
        const bool drained = rig->Drain();
        for (int i = 0; i < 1000; ++i) rig->Frame(-1);
        quiet = double(HeapInUse());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (!drained) state.SkipWithError("echoes or HTTP answers did not all come back");
        if (rig->Count("made") - made0 != 20200) state.SkipWithError("a form, creature or effect was not made");
        if (rig->Count("fired") - fired0 != 20200) state.SkipWithError("a timer did not run out");
        echoes = double(rig->Count("echoed") - echoed0);
        answers = double(rig->Count("answered") - answered0);
    }
    state.counters["heap_mb_start"] = start / 1e6;
    state.counters["heap_mb_steady"] = steady / 1e6;
    state.counters["heap_mb_at_20000"] = end / 1e6;
    state.counters["heap_mb_after_quiet"] = quiet / 1e6;
    state.counters["heap_mb_per_10000_frames"] = (end - steady) / 1e6;
    state.counters["heap_mb_after_quiet_vs_start"] = (quiet - start) / 1e6;
    state.counters["echoes"] = echoes;
    state.counters["http_answers"] = answers;
}
BENCHMARK(BM_ScriptedLongSessionSoak)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond);

}  // namespace
