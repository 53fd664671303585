/*
 * Reads wall time in milliseconds or microseconds, preferring an installed test counter, and
 * derives ticks by subtracting a load time that is taken from the system clock even under test.
 */
#include "TTick.h"

#include <chrono>

namespace {

std::atomic<std::atomic<int64_t>*> s_testClock{nullptr};

int64_t RealSystemMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Function-local static, so a tick requested during another file's static initialisation still
// finds its base set.
int64_t LoadMs() {
    static const int64_t loadMs = RealSystemMs();
    return loadMs;
}

// Takes the time point when the library is loaded.
const int64_t s_loadAtStart = LoadMs();

}  // namespace

int64_t XSystemClockMs() {
    if (std::atomic<int64_t>* test = s_testClock.load(std::memory_order_acquire))
        return test->load(std::memory_order_relaxed);
    return RealSystemMs();
}

int64_t XSystemClockUs() {
    if (std::atomic<int64_t>* test = s_testClock.load(std::memory_order_acquire))
        return test->load(std::memory_order_relaxed) * 1000;
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

TTick XGetTickCount() { return TTick(XSystemClockMs() - LoadMs()); }

void XSetTestClock(std::atomic<int64_t>* msSince1970) {
    (void)s_loadAtStart;
    // Pairs with the acquire loads: a reader that sees the pointer also sees what was stored in
    // the counter beforehand.
    s_testClock.store(msSince1970, std::memory_order_release);
}
