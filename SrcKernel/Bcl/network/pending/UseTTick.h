/*
 * Gives millisecond ticks counted from the first XGetTickCount call in the process, so they mean
 * nothing across runs. Zero is the unset value for IsValid, and subtracting two ticks gives signed
 * milliseconds.
 */
#pragma once
#if __has_include("TTick.h")
#include "TTick.h"
#else
#include <chrono>
#include <cstdint>

// Minimal millisecond tick.
class TTick {
public:
    TTick() = default;
    TTick(int64_t ms) : m_ms(ms) {}  // NOLINT
    int64_t operator-(const TTick& o) const { return m_ms - o.m_ms; }
    bool IsValid() const { return m_ms != 0; }
    int64_t ToInt64() const { return m_ms; }

private:
    int64_t m_ms = 0;
};

inline TTick XGetTickCount() {
    static const auto start = std::chrono::system_clock::now();
    return TTick(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now() - start)
                     .count());
}
#endif
