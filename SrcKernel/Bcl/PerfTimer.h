/*
 * Measures elapsed time on steady_clock, which changes to the system time do not affect. The
 * getters truncate: 1,999,999 ns reads as 1 ms or 1,999 microseconds.
 */
#pragma once
// A monotonic stopwatch.
#include <chrono>
#include <cstdint>

class PerfTimer {
public:
    PerfTimer() : m_start(std::chrono::steady_clock::now()) {}
    void Reset() { m_start = std::chrono::steady_clock::now(); }

    int64_t GetMilliseconds() const { return Elapsed().count() / 1000000; }
    int64_t GetMicroseconds() const { return Elapsed().count() / 1000; }

private:
    std::chrono::nanoseconds Elapsed() const {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_start);
    }
    std::chrono::steady_clock::time_point m_start;
};
