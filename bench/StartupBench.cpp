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

const int kRepetitions = 9;  // PairSetup's

struct Launch {
    ScriptTestHost host;
    bool hostStarted = false;
    bool failureShown = false;
    int frames = 0;
    // Launch to the first running frame; false when the client did not come up.
    bool Run(bool withStartup) {
        StartupSystems systems(&host);
        systems.withStartup = withStartup;
        systems.startTestHost = !hostStarted;
        hostStarted = true;
        Client::SetSystems(&systems);
        Client* client = Client::GetInstance();
        bool ok = client->CreateStage1("1.0.0.0");
        if (ok && !withStartup) {
            ok = client->RunStage2();
            if (ok) client->UpdateAndInitFinish();
        }
        frames = 0;
        while (ok && Client::HasInstance() && client->GetCurStage() != eGameInit_Running && frames < 100000) {
            client->MainLoop();
            ++frames;
        }
        ok = ok && Client::HasInstance() && client->GetCurStage() == eGameInit_Running;
        if (ok) client->MainLoop();  // the first running frame
        if (Client::HasInstance()) client->Exit();
        if (!ok && systems.hub.trace && !failureShown) {  // once: why
            failureShown = true;
            for (auto& l : systems.hub.trace->Lines())
                if (l.first == TL_ERROR) std::fprintf(stderr, "error line: %s\n", l.second.c_str());
        }
        Client::SetSystems(nullptr);
        return ok;
    }
};

void BM_LaunchToFirstRunningFrame(benchmark::State& state) {
    // One script folder for every repetition; released after the last one, while the
    // singletons it uses still stand.
    static std::unique_ptr<Launch> launch(new Launch());
    static int repetitions = 0;
    bool ok = launch->Run(false) && launch->Run(true);  // the scripts start once, outside the timing
    // Both sides give whether the client came up.
    RunPair(
        state, [&] { return ok &= launch->Run(false); }, [&] { return ok &= launch->Run(true); });
    if (!ok) state.SkipWithError("the client did not come up");
    launch->Run(true);
    state.counters["startup_frames"] = launch->frames;
    if (++repetitions == kRepetitions) launch.reset();
}

}  // namespace

BENCHMARK(BM_LaunchToFirstRunningFrame)->Apply(PairSetup)->Iterations(20)->Unit(benchmark::kMillisecond);
