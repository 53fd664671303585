#pragma once
// For the control tests: a timer axis that only records and fires when a test steps
// it, a settable millisecond clock, and off-screen canvases whose picture is named.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "ITimeAxis.h"
#include "SrcClient/WndSys/WndTestSupport.h"
#include "TTick.h"

class SteppedTimeAxis : public ITimeAxis {
public:
    struct Timer {
        ITimerSink* sink;
        unsigned long id;
        unsigned long interval;
        std::string name;
    };
    std::vector<Timer> timers;
    std::vector<std::string> log;

    SteppedTimeAxis() : m_previous(g_pTimeAxis) { g_pTimeAxis = this; }
    ~SteppedTimeAxis() { g_pTimeAxis = m_previous; }

    void Release() override {}
    void OnCheck() override {}
    bool SetTimer(unsigned long id, ITimerSink* sink, unsigned long interval, const char* desc, bool) override {
        if (Has(sink, id)) {
            log.push_back("refused " + std::to_string(id));
            return false;
        }
        timers.push_back(Timer{sink, id, interval, desc ? desc : ""});
        log.push_back("set " + std::to_string(id) + " " + std::to_string(interval));
        return true;
    }
    void KillTimer(unsigned long id, ITimerSink* sink) override {
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [&](const Timer& t) { return t.sink == sink && t.id == id; }),
                     timers.end());
    }
    void KillAllTimer(ITimerSink* sink) override {
        timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.sink == sink; }),
                     timers.end());
    }
    void SetNeedSlowDownTimers(long) override {}
    long GetSlowDownTimers() override { return 0; }

    bool Has(ITimerSink* sink, unsigned long id) const { return Find(sink, id) != nullptr; }
    const Timer* Find(ITimerSink* sink, unsigned long id) const {
        for (const Timer& t : timers)
            if (t.sink == sink && t.id == id) return &t;
        return nullptr;
    }
    // One firing of the timer, when it is set.
    bool Fire(ITimerSink* sink, unsigned long id) {
        if (!Has(sink, id)) return false;
        sink->OnTimer(id);
        return true;
    }

private:
    ITimeAxis* m_previous;
};

// The first window of the subtree with the name, depth first.
inline XWindow* FindDeep(XWindow* root, const std::string& name) {
    for (auto& c : root->GetChildWindowList()) {
        if (name == c->GetWindowName()) return c.get();
        if (XWindow* w = FindDeep(c.get(), name)) return w;
    }
    return nullptr;
}

// The wall clock held still until a test moves it; it starts a second ahead, so the tick
// is never 0 ("no press") even in the millisecond the library was loaded.
class SteppedClock {
public:
    SteppedClock() : m_ms(XSystemClockMs() + 1000) { XSetTestClock(&m_ms); }
    ~SteppedClock() { XSetTestClock(nullptr); }
    void Advance(int64_t ms) { m_ms += ms; }

private:
    std::atomic<int64_t> m_ms;
};

// An off-screen canvas whose picture is a fake bitmap named after the canvas.
class OffscreenCanvas final : public RecordingCanvas {
public:
    OffscreenCanvas(const std::string& name, int w, int h)
        : m_picture(new FakeBitmap(name, w, h)), m_width(w), m_height(h) {}
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    bool BeginDraw(WPixel) override {
        ++begins;
        return true;
    }
    bool EndDraw() override {
        ++ends;
        return true;
    }
    boost::shared_ptr<IBitmap> GetBitmap() override { return m_picture; }
    int begins = 0, ends = 0;

private:
    boost::shared_ptr<IBitmap> m_picture;
    int m_width, m_height;
};
