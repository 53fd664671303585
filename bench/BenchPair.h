#pragma once
// A benchmark pair in one run: each iteration times the baseline and the subject in
// turn, so both see the same machine state. Counters: "ratio" = baseline time over
// subject time (1 is the floor, higher is faster), and the two times per iteration.
// Run with --benchmark_repetitions=N for the median and spread of the ratio.
#include <benchmark/benchmark.h>

#include <chrono>

template <class Baseline, class Subject>
void RunPair(benchmark::State& state, Baseline&& baseline, Subject&& subject) {
    using Clock = std::chrono::steady_clock;
    double base = 0, subj = 0;
    bool first = true;
    for (auto _ : state) {
        // Alternate the order so neither side always runs on a warm cache.
        const auto t0 = Clock::now();
        if (first) baseline(); else subject();
        const auto t1 = Clock::now();
        if (first) subject(); else baseline();
        const auto t2 = Clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        const double b = std::chrono::duration<double>(t2 - t1).count();
        base += first ? a : b;
        subj += first ? b : a;
        state.SetIterationTime(first ? b : a);
        first = !first;
    }
    const double n = double(state.iterations());
    state.counters["ratio"] = subj > 0 ? base / subj : 0;
    state.counters["baseline_us"] = base / n * 1e6;
    state.counters["subject_us"] = subj / n * 1e6;
}

// Setup of a pair: manual time (the subject's) and repetitions for the median and spread.
// Use as BENCHMARK(f)->Apply(PairSetup).
inline void PairSetup(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
}
