// Launch to the first running frame without GL and without an update to fetch: the client
// through the start-up screen (the logo at full speed, stage 2 on the update thread, the
// hand-over one frame after the finish), next to stage 2 run directly on the main thread
// as a host without the start-up screen does. Both start the same services and the same
// script host; frames run back to back (no 60 fps pacing). Ratio = direct / start-up.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchPair.h"
#include "SrcClient/Update/StartupClientSupport.h"

namespace {

struct Launch {
    ScriptTestHost host;
    int frames = 0;
    // Launch to the first running frame; false when the client did not come up.
    bool Run(bool withStartup) {
        StartupSystems systems(&host);
        systems.withStartup = withStartup;
        Client::SetSystems(&systems);
        Client* client = Client::GetInstance();
        bool ok = client->CreateStage1("1.0.0.0");
        if (ok && !withStartup) {
            ok = client->RunStage2();
            if (ok) client->UpdateAndInitFinish();
        }
        frames = 0;
        while (ok && client->GetCurStage() != eGameInit_Running && frames < 1000000) {
            client->MainLoop();
            ++frames;
        }
        if (ok) client->MainLoop();  // the first running frame
        ok = ok && client->GetCurStage() == eGameInit_Running;
        if (Client::HasInstance()) client->Exit();
        Client::SetSystems(nullptr);
        return ok;
    }
};

void BM_LaunchToFirstRunningFrame(benchmark::State& state) {
    static Launch launch;
    bool ok = launch.Run(true) && launch.Run(false);  // the interpreter starts once, outside the timing
    RunPair(state, [&] { ok &= launch.Run(false); }, [&] { ok &= launch.Run(true); });
    if (!ok) state.SkipWithError("the client did not come up");
    launch.Run(true);
    state.counters["startup_frames"] = launch.frames;
}

}  // namespace

BENCHMARK(BM_LaunchToFirstRunningFrame)->Apply(PairSetup)->Iterations(20)->Unit(benchmark::kMillisecond);
