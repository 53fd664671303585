#pragma once
// Shared by the runtime tests: a trace that records its lines and a settable clock.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ITrace.h"
#include "TTick.h"

class RecordingTrace : public ITrace {
public:
    RecordingTrace() { g_pTrace = this; }
    ~RecordingTrace() { g_pTrace = nullptr; }

    void Release() override {}
    void SetTraceSink(ITraceSink*) override {}
    void SetShowTraceLevel(long) override {}
    long GetShowTraceLevel() override { return TL_DEBUG; }
    bool PutToTraceQueue(enTraceLevel level, const XStringData& text) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.emplace_back(level, std::string(text.data()));
        return true;
    }

    std::vector<std::pair<int, std::string>> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (auto& l : Lines()) out.push_back(l.second);
        return out;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<int, std::string>> m_lines;
};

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
