#include <benchmark/benchmark.h>

#include "TSwitchList.h"

// Push and drain through the double-buffered list on one thread.
static void BM_SwitchListPushDrain(benchmark::State& state) {
    TSwitchList<int> l;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) l.Push(i);
        l.Switch();
        benchmark::DoNotOptimize(l.OutList().size());
        l.OutList().clear();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SwitchListPushDrain);
