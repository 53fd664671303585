#pragma once
#include <string>

#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"

// True when the trace recorded exactly this line at this level.
inline bool HasTrace(RecordingTrace& trace, int level, const std::string& text) {
    for (const auto& l : trace.Lines())
        if (l.first == level && l.second == text) return true;
    return false;
}
