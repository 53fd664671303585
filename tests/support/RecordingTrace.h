#pragma once
// A trace that keeps every queued line, published as g_pTrace while it lives.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ITrace.h"

class RecordingTrace : public ITrace {
public:
    RecordingTrace() : m_previous(g_pTrace) { g_pTrace = this; }
    ~RecordingTrace() { g_pTrace = m_previous; }

    void Release() override {}
    void SetTraceSink(ITraceSink*) override {}
    void SetShowTraceLevel(long) override {}
    long GetShowTraceLevel() override { return TL_DEBUG; }
    bool PutToTraceQueue(enTraceLevel level, const XStringData& text) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        lines.emplace_back(level, std::string(text.data(), text.size()));
        return true;
    }

    // Copies under the lock, for tests whose lines come from other threads.
    std::vector<std::pair<int, std::string>> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return lines;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (auto& l : Lines()) out.push_back(l.second);
        return out;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        lines.clear();
    }

    // True when some line at this level contains the text.
    bool Has(int level, const std::string& part) {
        for (const auto& l : Lines())
            if (l.first == level && l.second.find(part) != std::string::npos) return true;
        return false;
    }
    bool HasAnyLevel(const std::string& part) {
        return Has(TL_DEBUG, part) || Has(TL_NORMAL, part) || Has(TL_ERROR, part);
    }

    // Read directly only by single-threaded tests.
    std::vector<std::pair<int, std::string>> lines;

private:
    std::mutex m_mutex;
    ITrace* m_previous;
};
