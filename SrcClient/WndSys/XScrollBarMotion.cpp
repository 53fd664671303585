// The scroll bar's gestures and its settling timer: drag, release with fling speed,
// bounce back past the ends, stepping to a target and snapping to item boundaries.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "Crypt/DistanceService.h"
#include "TTick.h"
#include "XDesktop.h"
#include "XScrollBar.h"

namespace {

// The approach step for a distance: a fifteenth, at least 1 and at most 15.
int ApproachStep(long long d) { return int(std::min<long long>(std::max<long long>(d / 15, 1), 15)); }

// Converting a double outside the int range is undefined in C++, so the ends are tested before the
// cast.
int ClampToInt(double v) {
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

// The low 32 bits are enough for short intervals: unsigned subtraction stays right across a wrap,
// so 0xFFFFFFF0 to 0x10 gives 32.
uint32_t NowMs() { return uint32_t(XGetTickCount().ToInt64()); }

}  // namespace

// Clears the target along with the timers, so the next timer run does not resume an old move.
void XScrollBar::StopSettling() {
    m_target = INT_MAX;
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
}

void XScrollBar::CreateTimer() {
    if (!g_pTimeAxis) return;
    // Removing timer 0 first makes a repeated call restart settling instead of adding to it.
    g_pTimeAxis->KillTimer(0, this);
    g_pTimeAxis->SetTimer(0, this, 5, "void XScrollBar::CreateTimer() XScrollBar timer", false);
}

// A press stops settling at once, otherwise the timer would pull against the drag.
int XScrollBar::OnMouseDown(unsigned long, unsigned long, XPoint pt) {
    m_target = INT_MAX;
    m_pressPoint = pt;
    m_lastPoint = pt;
    m_pressTick = NowMs();
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
    return 0;
}

int XScrollBar::OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) {
    if (!IsEnabled()) return 0;
    // A drag adds the pointer's movement to the position one to one and without limits; after
    // release the timer brings an overshoot back.
    if (button == 1 && m_min != m_max) {
        if (m_style == STYLE_HORZ)
            SetScrollPos(m_pos + (pt.x - m_lastPoint.x), true);
        else if (m_style == STYLE_VERT)
            SetScrollPos(m_pos + (pt.y - m_lastPoint.y), true);
        // Must advance with each move, or the same movement would count again: 100, 104, 106 adds
        // 4 and then 2.
        m_lastPoint = pt;
    } else if (m_style == STYLE_HORZ && (m_before.PtInRect(pt) || m_after.PtInRect(pt))) {
        m_state = 6;
    }
    return XWindow::OnMouseMove(button, flags, pt);
}

int XScrollBar::OnMouseUp(unsigned long, unsigned long, XPoint pt) {
    // A zero tick and a point at 0, 0 both stand for no press, so the call from OnMouseExit
    // without a press measures no speed.
    if (m_pressTick != 0 && !(m_pressPoint == XPoint(0, 0)) && m_autoSpeed) {
        // A release within the press's millisecond counts as one millisecond.
        const uint32_t elapsed = std::max<uint32_t>(NowMs() - m_pressTick, 1);
        double distance = DistanceService::Distance(m_pressPoint, pt);
        if (distance >= double(INT_MAX))  // the table's answer for far points
            distance = std::hypot(double(pt.x - m_pressPoint.x), double(pt.y - m_pressPoint.y));
        // A distance of 120 in 200 ms gives 0.6 and flings; 30 in 100 ms gives 0.3, below the 0.4
        // limit, and becomes 0.
        m_speed = float(distance / double(elapsed));
        if (m_speed < 0.4f) m_speed = 0;
    }
    if (m_style == STYLE_HORZ)
        m_direction = (pt.x - m_pressPoint.x) < 0 ? 0 : 1;
    else if (m_style == STYLE_VERT)
        m_direction = (pt.y - m_pressPoint.y) < 0 ? 2 : 3;
    // Cleared after speed and direction are taken, since both are measured from the press point.
    m_pressPoint = XPoint(0, 0);
    m_lastPoint = XPoint(0, 0);
    m_pressTick = 0;
    if (g_pTimeAxis) {
        g_pTimeAxis->KillTimer(0, this);
        g_pTimeAxis->SetTimer(0, this, 5,
                              "virtual uint32 XScrollBar::OnMouseUp(uint32, uint32, XPoint) XScrollBar timer", false);
    }
    return 0;
}

// Leaving the bar counts as a release at the current mouse position, so a drag ends there and
// settling begins.
void XScrollBar::OnMouseExit() {
    if (IsEnabled()) m_state = 0;
    XDesktop* desktop = XDesktop::PeekInstance();
    OnMouseUp(0, 0, desktop ? desktop->GetMouseXY() : XPoint());
}

// The attached window does the scrolling for the wheel; without one the event returns 0.
int XScrollBar::OnMouseWheel(unsigned long button, unsigned long flags, short delta, XPoint pt) {
    return m_attached ? m_attached->OnMouseWheel(button, flags, delta, pt) : 0;
}

// Each tick takes the first case that applies: outside the ends, flinging, moving to a target,
// then snapping. Positions inside the ends run from extent - maximum, a negative number, up to 0.
void XScrollBar::OnTimer(unsigned long) {
    const long long pos = m_pos;
    const long long extent = m_pageExtent, maximum = m_max;
    // Past the near end (position above 0): back to the start inset.
    auto backToStart = [&]() {
        // The step shrinks near the end, and the clamp keeps it from passing the inset: from 45
        // with inset 0 the next position is 42.
        const int next = int(std::max<long long>(pos - ApproachStep(pos), m_startInset));
        SetScrollPos(next, true);
        if (next == m_startInset) StopSettling();
    };
    // Everything fits on one page, so both directions lead back to the start area and no fling or
    // snapping takes place.
    if (extent >= maximum) {
        if (pos < 0) {
            const int next = int(std::min<long long>(pos + ApproachStep(-pos), -(long long)m_endInset));
            SetScrollPos(next, true);
            if (next == -(long long)m_endInset) StopSettling();
        } else if (pos > 0) {
            backToStart();
        } else {
            StopSettling();
        }
        return;
    }
    const long long farEnd = extent - maximum;
    if (pos < farEnd) {
        const long long rest = farEnd - m_endInset;
        // With a far end of -200 and no inset, -260 is 60 too far, so the step is 4 and the next
        // position -256.
        const int next = int(std::min<long long>(pos + ApproachStep(farEnd - pos), rest));
        SetScrollPos(next, true);
        if (next == rest) StopSettling();
    } else if (pos > 0) {
        backToStart();
    } else if (m_speed > 0) {
        // Speed 1 moves 8 per tick, then loses 2.5 percent, so the next move is 7.8. Below 0.3 the
        // speed becomes 0 and later ticks reach the target and snapping cases.
        const double move = double(m_speed) * 8;
        double next = double(pos);
        if (m_direction == 0 || m_direction == 2)
            next -= move;
        else if (m_direction == 1 || m_direction == 3)
            next += move;
        SetScrollPos(ClampToInt(next), true);
        m_speed = m_speed - m_speed * 0.025f;
        if (m_speed < 0.3f) m_speed = 0;
    } else if (m_target != INT_MAX) {
        // Far targets are approached in larger steps: 150 away moves 10, 8 away moves 1.
        const long long d = std::llabs((long long)m_target - pos);
        const int next = int(m_target < pos ? pos - ApproachStep(d) : pos + ApproachStep(d));
        SetScrollPos(next, true);
        if (next == m_target) StopSettling();
    } else if (m_itemWidth != 0) {
        const long long w = std::llabs((long long)m_itemWidth);
        const long long r = std::llabs(pos) % w;
        if (r == 0) {
            StopSettling();
            return;
        }
        // A third of an item in the direction of the gesture is enough to carry on. With width 90
        // at -130 the remainder is 40: moving left or up the threshold is 30 and the target -180,
        // moving right or down it is 60 and the target -90.
        long long threshold;
        if (m_direction == 0 || m_direction == 2)
            threshold = w / 3;
        else if (m_direction == 1 || m_direction == 3)
            threshold = (2 * w) / 3;
        else
            return;
        // Sets the target only; the following ticks walk to it.
        AutoScrollAjust(long(r < threshold ? pos + r : pos + r - w));
    } else {
        StopSettling();
    }
}

// Ends a page run once the block has reached the pressed point: its leading edge in state 4, its
// trailing edge in state 5. It removes timer 1 alone, so settling on timer 0 goes on.
void XScrollBar::CheckPageScroll() {
    bool reached = false;
    const bool horz = m_style == STYLE_HORZ;
    if (m_state == 4)
        reached = horz ? m_pagePressPoint.x >= m_block.left : m_pagePressPoint.y >= m_block.top;
    else if (m_state == 5)
        reached = horz ? m_pagePressPoint.x < m_block.right : m_pagePressPoint.y < m_block.bottom;
    if (reached && g_pTimeAxis) g_pTimeAxis->KillTimer(1, this);
}
