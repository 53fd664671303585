#pragma once
// A benchmark pair in one run, under one convention for every pair: each iteration times
// the baseline and the subject in turn, alternating which goes first, so both see the same
// machine state. Counters: "ratio" = baseline time over subject time (higher is faster;
// 1 means the subject costs what the baseline does), and the two times per iteration.
// PairSetup runs 9 repetitions and prints the minimum, median and maximum of the
// per-repetition values (ratio_min, ratio_median, ratio_max).
//
// Each side returns what it did (row counts, sums, path lengths: any value with ==); every
// iteration compares the two, and a pair whose sides did different work reports an error
// in place of a ratio. Sides that return nothing are timed unchecked.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <type_traits>
#include <vector>

template <class Baseline, class Subject>
void RunPair(benchmark::State& state, Baseline&& baseline, Subject&& subject) {
    using Clock = std::chrono::steady_clock;
    using Work = decltype(baseline());
    constexpr bool checked = !std::is_void<Work>::value;
    static_assert(std::is_same<Work, decltype(subject())>::value, "both sides return the same kind of work");
    double base = 0, subj = 0;
    bool first = true, same = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if constexpr (checked) {
            const auto t0 = Clock::now();
            const Work w1 = first ? baseline() : subject();
            const auto t1 = Clock::now();
            const Work w2 = first ? subject() : baseline();
            const auto t2 = Clock::now();
            a = std::chrono::duration<double>(t1 - t0).count();
            b = std::chrono::duration<double>(t2 - t1).count();
            same = w1 == w2;
        } else {
            const auto t0 = Clock::now();
            if (first) baseline(); else subject();
            const auto t1 = Clock::now();
            if (first) subject(); else baseline();
            const auto t2 = Clock::now();
            a = std::chrono::duration<double>(t1 - t0).count();
            b = std::chrono::duration<double>(t2 - t1).count();
        }
        if (!same) {
            state.SkipWithError("the baseline and the subject did different work");
            break;
        }
        base += first ? a : b;
        subj += first ? b : a;
        state.SetIterationTime(first ? b : a);
        first = !first;
    }
    if (!same) return;
    const double n = double(state.iterations());
    state.counters["ratio"] = subj > 0 ? base / subj : 0;
    state.counters["baseline_us"] = base / n * 1e6;
    state.counters["subject_us"] = subj / n * 1e6;
    if constexpr (checked) state.counters["work_checked"] = 1;
}

// Setup of a pair: manual time (the subject's), 9 repetitions, and the minimum, median and
// maximum of every counter over them. Use as BENCHMARK(f)->Apply(PairSetup).
inline void PairSetup(benchmark::internal::Benchmark* b) {
    b->UseManualTime()
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}
