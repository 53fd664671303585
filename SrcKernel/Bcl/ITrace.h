#pragma once
// The trace log interface. Callers test g_pTrace for null before every call.
#include <mutex>
#include <string>

#include <boost/format.hpp>

#include "XStringData.h"

enum enTraceLevel {
    TL_DEBUG = 10,
    TL_NORMAL = 20,
    TL_ERROR = 30,
};

struct STraceInfo {
    int color = 255;   // carried to the trace sink only
    std::string text;  // the full, stamped line
};

class ITraceSink {
public:
    virtual void OnTraceLine(const STraceInfo& info) = 0;
};

class ITrace {
public:
    virtual void Release() = 0;
    virtual void SetTraceSink(ITraceSink* sink) = 0;
    virtual void SetShowTraceLevel(long level) = 0;
    virtual long GetShowTraceLevel() = 0;
    virtual bool PutToTraceQueue(enTraceLevel level, const XStringData& text) = 0;

    // Plain forms: the text is queued unchanged ('%' stays literal).
    void TraceDebugLn(const XStringData& text) { PutToTraceQueue(TL_DEBUG, text); }
    void TraceLn(const XStringData& text) { PutToTraceQueue(TL_NORMAL, text); }
    void TraceErrorLn(const XStringData& text) { PutToTraceQueue(TL_ERROR, text); }

    // Formatting forms over boost::format. A format error reaches the caller as
    // boost::format's exception and nothing is queued.
    template <class A1, class... A>
    void TraceLn(const XStringData& format, const A1& a1, const A&... rest) {
        PutFormatted(TL_NORMAL, format, a1, rest...);
    }
    template <class A1, class... A>
    void TraceErrorLn(const XStringData& format, const A1& a1, const A&... rest) {
        PutFormatted(TL_ERROR, format, a1, rest...);
    }
    template <class A1, class... A>
    void TraceDebugLn(const XStringData& format, const A1& a1, const A&... rest) {
        PutFormatted(TL_DEBUG, format, a1, rest...);
    }

private:
    template <class... A>
    void PutFormatted(enTraceLevel level, const XStringData& format, const A&... args) {
        static_assert(sizeof...(A) >= 1 && sizeof...(A) <= 6, "one to six trace arguments");
        std::string text;
        {
            // boost::format's parser fills the shared ctype<char> narrow cache of the
            // locale as it goes, unguarded: callers on several threads take turns.
            std::lock_guard<std::mutex> lock(FormatMutex());
            boost::format f{std::string(format.data())};
            (void)std::initializer_list<int>{((void)(f % args), 0)...};
            text = boost::str(f);
        }
        PutToTraceQueue(level, XStringData(text));
    }
    static std::mutex& FormatMutex();
};

// The published trace; null before the trace writer exists and after it is released.
extern ITrace* g_pTrace;
