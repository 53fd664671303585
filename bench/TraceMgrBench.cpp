// Lines per second through the trace writer from four producer threads, drain included.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "TraceMgr.h"

namespace {

FILE* OpenTemp(const std::string&) { return std::tmpfile(); }

void BM_TraceFourProducers(benchmark::State& state) {
    const int kThreads = 4;
    const int perThread = static_cast<int>(state.range(0));
    TraceMgr::SetLogFileOpener(OpenTemp);
    for (auto _ : state) {
        TraceMgr* t = new TraceMgr;
        t->Create("bench.log");
        std::vector<std::thread> producers;
        for (int p = 0; p < kThreads; ++p)
            producers.emplace_back([t, p, perThread] {
                for (int i = 0; i < perThread; ++i) t->TraceLn("producer %d line %d", p, i);
            });
        for (auto& th : producers) th.join();
        t->Release();  // returns once every line is written
    }
    TraceMgr::SetLogFileOpener(nullptr);
    state.SetItemsProcessed(state.iterations() * kThreads * perThread);
}
BENCHMARK(BM_TraceFourProducers)->Arg(25000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
