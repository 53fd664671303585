#pragma once
// A trace that keeps every queued line, published as g_pTrace for one test.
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
    long GetShowTraceLevel() override { return TL_NORMAL; }
    bool PutToTraceQueue(enTraceLevel level, const XStringData& text) override {
        lines.emplace_back(level, std::string(text.data(), text.size()));
        return true;
    }

    // True when some line at this level contains the text.
    bool Has(int level, const std::string& part) const {
        for (const auto& l : lines)
            if (l.first == level && l.second.find(part) != std::string::npos) return true;
        return false;
    }
    bool HasAnyLevel(const std::string& part) const {
        return Has(TL_DEBUG, part) || Has(TL_NORMAL, part) || Has(TL_ERROR, part);
    }

    std::vector<std::pair<int, std::string>> lines;

private:
    ITrace* m_previous;
};
