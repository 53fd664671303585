/*
 * Shakes the viewport with an amplitude that OnTimer shrinks and Shake reads. Shake alternates
 * between a jump out and the matching jump back, with the displacement kept in m_applied between
 * the calls. Since that is separate from the amplitude, the view can still be put back after the
 * decay has ended.
 */
#include "Effect/ShakeController.h"

#include "IMapView.h"

ShakeController::ShakeController() : m_count(0) {}

ShakeController::~ShakeController() {
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
}

bool& ShakeController::Toggle() {
    static bool toggle = true;
    return toggle;
}

bool ShakeController::Start(const ScreenShakeConfig& config) {
    if (m_count++ != 0) return true;
    m_config = config;
    if (g_pTimeAxis) {
        g_pTimeAxis->KillTimer(kTimer, this);
        g_pTimeAxis->SetTimer(kTimer, this, unsigned(config.interval), "BasicSys!!ShakeController::Create", false);
    }
    return true;
}

void ShakeController::Stop() {
    if (m_count > 0 && --m_count == 0 && g_pTimeAxis) g_pTimeAxis->KillTimer(kTimer, this);
}

void ShakeController::OnTimer(unsigned long) {
    if (m_config.holdTicks > 0) {
        --m_config.holdTicks;
    } else {
        // The cast drops the fraction on each tick, so an amplitude of 10 with a decay of 2.5 runs
        // 7, 4, 1 and then -1, which is clamped to 0.
        m_config.amplitude.x = int(float(m_config.amplitude.x) - m_config.decayX);
        m_config.amplitude.y = int(float(m_config.amplitude.y) - m_config.decayY);
        if (m_config.amplitude.x < 0) m_config.amplitude.x = 0;
        if (m_config.amplitude.y < 0) m_config.amplitude.y = 0;
    }
    if (m_config.amplitude.x == 0 && m_config.amplitude.y == 0) {
        // Clearing the count ends all nested starts together, so the next Start takes its new
        // configuration.
        m_count = 0;
        if (g_pTimeAxis) g_pTimeAxis->KillTimer(kTimer, this);
    }
}

void ShakeController::Shake(IMapView* view) {
    if (!view) return;
    const bool still = m_config.amplitude.x < 1 && m_config.amplitude.y < 1;
    if (m_applied != XPoint(0, 0)) {
        // back by exactly what the last jump moved
        view->ScrollViewport(-m_applied.x, -m_applied.y);
        m_applied = XPoint(0, 0);
        if (!still) Toggle() = !Toggle();
        return;
    }
    if (still) return;
    bool& toggle = Toggle();
    const long sign = toggle ? 1 : -1;
    const long x0 = view->GetViewTopLeftX(), y0 = view->GetViewTopLeftY();
    view->ScrollViewport(sign * m_config.amplitude.x, sign * m_config.amplitude.y);
    // Measured, not assumed: if 3 of 8 pixels were possible, 3 is stored. If nothing moved, the
    // next call tries the opposite sign.
    m_applied = XPoint(int(view->GetViewTopLeftX() - x0), int(view->GetViewTopLeftY() - y0));
    toggle = !toggle;
}
