// Lines per second through the trace writer from four producer threads, drain included.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include <boost/filesystem.hpp>

#include "Engine/FileUtils.h"
#include "TraceMgr.h"

namespace {

void BM_TraceFourProducers(benchmark::State& state) {
    const int kThreads = 4;
    const int perThread = static_cast<int>(state.range(0));
    const boost::filesystem::path dir = boost::filesystem::temp_directory_path() / "brisk_bench_trace";
    boost::filesystem::create_directories(dir);
    engine::FileUtils::getInstance()->setWritablePath(dir.string());
    for (auto _ : state) {
        TraceMgr* t = new TraceMgr;
        t->Create("bench.log");
        std::vector<std::thread> producers;
        for (int p = 0; p < kThreads; ++p)
            producers.emplace_back([t, p, perThread] {
                for (int i = 0; i < perThread; ++i) t->TraceLn("producer %d line %d", p, i);
            });
        // The producers hold the raw pointer t, so all four must have finished before Release is
        // called on it.
        for (auto& th : producers) th.join();
        t->Release();  // returns once every line is written
    }
    boost::system::error_code ec;
    boost::filesystem::remove_all(dir, ec);
    // With the argument 25000, one iteration counts 4 * 25000 = 100,000 lines.
    state.SetItemsProcessed(state.iterations() * kThreads * perThread);
}
// The producers run on threads of their own, so the benchmark thread's CPU time would miss their
// work. UseRealTime bases the rate on wall-clock time, which also covers starting the threads and
// the wait in Release.
BENCHMARK(BM_TraceFourProducers)->Arg(25000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
