#pragma once
// Shared by the runtime tests: a trace that records its lines and a settable clock.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/RecordingTrace.h"
#include "TTick.h"

// The wall clock of the process, held still until the test moves it.
class FakeClock {
public:
    explicit FakeClock(int64_t msSince1970 = 1700000000000LL) : m_ms(msSince1970) { XSetTestClock(&m_ms); }
    ~FakeClock() { XSetTestClock(nullptr); }
    void Advance(int64_t ms) { m_ms += ms; }
    void Set(int64_t msSince1970) { m_ms = msSince1970; }

private:
    std::atomic<int64_t> m_ms;
};
