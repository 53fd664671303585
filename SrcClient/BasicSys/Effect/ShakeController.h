#pragma once
// Screen shake: a decaying amplitude stepped by a timer, applied to the viewport as a jump
// out and back on successive drawn frames.
#include "Display/DisplayConfig.h"
#include "ITimeAxis.h"
#include "XGeometry.h"

class IMapView;

class ShakeController : public ITimerSink {
public:
    static constexpr unsigned long kTimer = 1;

    ShakeController();
    ~ShakeController() override;

    // Starts a shake unless one runs; true in both cases.
    bool Start(const ScreenShakeConfig& config);
    void Stop();
    // One decay tick.
    void OnTimer(unsigned long id) override;
    // Jumps the viewport out by the amplitude, or back by exactly what the last jump moved
    // it (a jump clamped at a map edge is undone as far as it went, so the camera never
    // drifts). An offset still out when the shake ends is taken back on the next call.
    void Shake(IMapView* view);

    bool IsRunning() const { return m_count > 0; }
    const ScreenShakeConfig& GetConfig() const { return m_config; }
    XPoint GetApplied() const { return m_applied; }
    // The toggle shared by every controller (true: the next jump goes out).
    static bool& Toggle();

private:
    int32_t m_count;
    ScreenShakeConfig m_config;
    XPoint m_applied;  // viewport displacement still out
};
