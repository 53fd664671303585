#pragma once
// Millisecond ticks and the process clock.
#include <atomic>
#include <cstdint>

class TTick {
public:
    TTick() = default;
    TTick(int64_t ms) : m_ms(ms) {}  // NOLINT: built from a count on purpose

    bool operator==(const TTick& o) const { return m_ms == o.m_ms; }
    bool operator!=(const TTick& o) const { return m_ms != o.m_ms; }
    bool operator<(const TTick& o) const { return m_ms < o.m_ms; }

    // The addend is a signed 32-bit count, sign-extended.
    TTick operator+(int32_t ms) const { return TTick(m_ms + ms); }
    TTick& operator+=(int32_t ms) {
        m_ms += ms;
        return *this;
    }
    int64_t operator-(const TTick& o) const { return m_ms - o.m_ms; }

    bool IsValid() const { return m_ms != 0; }
    int64_t ToInt64() const { return m_ms; }

private:
    int64_t m_ms = 0;
};

// Milliseconds since the library was loaded, read from the wall clock: it jumps when
// the device clock is changed.
TTick XGetTickCount();

// Milliseconds since 1970 by the wall clock (the test clock while one is set).
int64_t XSystemClockMs();
// Microseconds since 1970 by the wall clock (the test clock while one is set).
int64_t XSystemClockUs();

// Tests only: while set, the wall clock reads *msSince1970; null gives back the system
// clock. The tick stays relative to the real load time.
void XSetTestClock(std::atomic<int64_t>* msSince1970);
