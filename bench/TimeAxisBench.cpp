// Cost of one timer-axis check with many live timers, and of firing many due timers.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <random>
#include <vector>

#include "BenchPair.h"
#include "TimeAxis.h"

namespace {

class CountingSink : public ITimerSink {
public:
    void OnTimer(unsigned long) override { ++calls; }
    long calls = 0;
};

struct AxisRig {
    explicit AxisRig(size_t sinks) : sinks(sinks) {
        XSetTestClock(&now);
        g_pTimeAxis = axis.get();
        axis->Create(7500, 10, true);
        axis->OnCheck();
    }
    ~AxisRig() {
        sinks.clear();
        axis.reset();
        XSetTestClock(nullptr);
    }
    void Tick() {
        XSetTestClock(&now);  // two rigs may take turns
        g_pTimeAxis = axis.get();
        now += 10;
        axis->OnCheck();
    }
    std::atomic<int64_t> now{1700000000000LL};
    std::unique_ptr<TimeAxis> axis = std::make_unique<TimeAxis>();
    std::vector<CountingSink> sinks;
};

// Live timers of 1 s to 74 s on the wheel and one in ten in the long set: few fire per check.
void BM_OnCheckMostlyIdle(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    AxisRig rig(n);
    std::mt19937 rng(7);
    std::uniform_int_distribution<unsigned long> shortMs(1000, 74000), longMs(80000, 600000);
    for (size_t i = 0; i < n; ++i)
        rig.axis->SetTimer(1, &rig.sinks[i], i % 10 == 0 ? longMs(rng) : shortMs(rng), "bench", false);
    for (auto _ : state) rig.Tick();
    long fired = 0;
    for (auto& s : rig.sinks) fired += s.calls;
    state.counters["fired_per_check"] = static_cast<double>(fired) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OnCheckMostlyIdle)->Arg(10000)->Arg(100000);

// Every timer is due on every check.
void BM_OnCheckAllDue(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    AxisRig rig(n);
    for (size_t i = 0; i < n; ++i) rig.axis->SetTimer(1, &rig.sinks[i], 10, "bench", false);
    rig.Tick();  // the first check after setting visits the empty slot
    for (auto _ : state) rig.Tick();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_OnCheckAllDue)->Arg(10000);

// Cost per fired timer with 1,000,000 live timers (one check fires them all) against
// 1,000 live timers (a thousand checks fire as many).
void BM_FireCostMillionVsThousand(benchmark::State& state) {
    const size_t big = 1000000, small = 1000;
    AxisRig few(small), many(big);
    for (size_t i = 0; i < small; ++i) few.axis->SetTimer(1, &few.sinks[i], 10, "bench", false);
    // Other allocations between the timers, as in a running game, scatter per-timer heap nodes.
    std::mt19937 rng(11);
    std::uniform_int_distribution<size_t> junkSize(16, 512);
    std::vector<std::unique_ptr<char[]>> junk;
    junk.reserve(big);
    for (size_t i = 0; i < big; ++i) {
        many.axis->SetTimer(1, &many.sinks[i], 10, "bench", false);
        junk.emplace_back(new char[junkSize(rng)]);
    }
    few.Tick();
    many.Tick();
    // Each side gives the timers it fired: a million both.
    auto fired = [](AxisRig& rig) {
        long n = 0;
        for (const CountingSink& s : rig.sinks) n += s.calls;
        return n;
    };
    RunPair(
        state,
        [&] {
            const long before = fired(few);
            for (size_t r = 0; r < big / small; ++r) few.Tick();
            return fired(few) - before;
        },
        [&] {
            const long before = fired(many);
            many.Tick();
            return fired(many) - before;
        });
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(big));
}
BENCHMARK(BM_FireCostMillionVsThousand)->Unit(benchmark::kMillisecond)->Apply(PairSetup);

}  // namespace
