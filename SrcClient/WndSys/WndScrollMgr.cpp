/*
 * Scrolls a group of windows by dragging and then eases it back into place. Mouse moves go
 * straight to ScrollMoveWindow without any limit, so content may leave the view during a drag.
 * Release or exit starts the timer, and each tick asks GetNeedAutoMove for the remaining distance
 * and moves part of it. A new press stops the timer.
 */
#include "WndScrollMgr.h"

#include <algorithm>
#include <climits>

#include "WndSystem.h"
#include "script/IResScript.h"

WndScrollMgr::~WndScrollMgr() {
    // The time axis was given this object as its timer sink, so no timer may outlive it.
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
}

bool WndScrollMgr::Create(XWindow* parent, IResObject* obj, int id) {
    if (!XWindow::Create(parent, obj, id)) return false;
    const int count = obj->GetSubObjectCount();
    for (int i = 0; i < count; ++i) {
        IResObject* sub = obj->GetSubObjectByIndex(i, false);
        // A missing sub-object fails the whole creation, while a child that could not be made is
        // just left out of the group.
        if (!sub) return false;
        XWindowPtr child = WndSystem::GetInstance()->CreateXWindow(this, sub, std::string(), nullptr, false);
        if (child) m_managed.push_back(child.get());
    }
    return true;
}

bool WndScrollMgr::RefreshConfig(IResObject* obj) {
    if (!XWindow::RefreshConfig(obj)) return false;
    long v = 0;
    obj->GetPropertyLong("locktype", v, 0);
    m_lockType = int32_t(v);
    obj->GetPropertyLong("movechild", v, 0);
    m_moveChild = v != 0;
    return true;
}

void WndScrollMgr::RestartEasing(const char* name) {
    if (!g_pTimeAxis) return;
    g_pTimeAxis->KillTimer(0, this);
    g_pTimeAxis->SetTimer(0, this, 30, name, false);
}

int WndScrollMgr::OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) {
    XWindow::OnMouseDown(button, flags, pt);
    m_dragPoint = pt;
    // Otherwise easing would pull the content against the finger.
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
    return 0;
}

int WndScrollMgr::OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) {
    XWindow::OnMouseMove(button, flags, pt);
    // (0, 0) stands for no known last point, so the first move after a release only records its
    // position. Later moves scroll by the difference: (100, 200) to (104, 190) gives dx 4, dy -10.
    if (!(m_dragPoint == XPoint(0, 0))) ScrollMoveWindow(pt.x - m_dragPoint.x, pt.y - m_dragPoint.y);
    m_dragPoint = pt;
    return 0;
}

int WndScrollMgr::OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) {
    XWindow::OnMouseUp(button, flags, pt);
    m_dragPoint = XPoint(0, 0);
    RestartEasing("virtual uint32 WndScrollMgr::OnMouseUp(uint32, uint32, XPoint) WndScrollMgr timer");
    return 0;
}

void WndScrollMgr::OnMouseExit() {
    m_dragPoint = XPoint(0, 0);
    RestartEasing("virtual void WndScrollMgr::OnMouseExit() WndScrollMgr timer");
}

void WndScrollMgr::ScrollMoveWindow(long dx, long dy) {
    // The lock names the one axis that stays free: LOCK_VERTICAL lets only dy through.
    if (m_lockType == LOCK_VERTICAL) dx = 0;
    if (m_lockType == LOCK_HORIZONTAL) dy = 0;
    if (m_lockType == LOCK_ALL) return;
    if ((dx == 0 && dy == 0) || m_managed.empty()) return;
    for (XWindow* w : m_managed) {
        // With m_moveChild the managed windows stay where they are and their children move inside
        // them.
        if (m_moveChild) {
            ChildList children = w->GetChildWindowList();
            for (auto& c : children) c->MoveWindow(int(dx), int(dy));
        } else {
            w->MoveWindow(int(dx), int(dy));
        }
    }
}

void WndScrollMgr::OnTimer(unsigned long) {
    long dx = 0, dy = 0;
    if (!GetNeedAutoMove(dx, dy, 0, 0)) return;
    // Reached when the first child rests exactly 5 past the view start; the easing is done.
    if (dx == 0 && dy == 0) {
        if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
        return;
    }
    // Moves a third of the way plus one, so every tick makes progress and none overshoots: 30 goes
    // in steps of 11, 7, 5, 3, 2, 1, 1.
    auto ease = [](long c) -> long {
        if (c > 0) return long(float(c) / 3 + 1);
        if (c < 0) return long(float(c) / 3 - 1);
        return 0;
    };
    ScrollMoveWindow(ease(dx), ease(dy));
}

// Measures the visible children of the managed windows against the view along the free axis. A
// positive gap is empty space at that end; a start gap is handled before an end gap.
bool WndScrollMgr::GetNeedAutoMove(long& dx, long& dy, long marginX, long marginY) {
    dx = dy = 0;
    if (m_lockType != LOCK_VERTICAL && m_lockType != LOCK_HORIZONTAL) return false;
    const bool vertical = m_lockType == LOCK_VERTICAL;
    XRect view = m_rect;
    long viewStart, viewEnd;
    if (vertical) {
        viewStart = view.top + marginY;
        viewEnd = view.bottom - marginY;
    } else {
        viewStart = view.left + marginX;
        viewEnd = view.right - marginX;
    }
    if (!(view.left < view.right && view.top < view.bottom) || viewStart >= viewEnd) return false;
    bool startCovered = false, endCovered = false;
    long minStartGap = LONG_MAX, minEndGap = LONG_MAX, contentStart = LONG_MAX;
    for (XWindow* w : m_managed) {
        for (auto& c : w->GetChildWindowList()) {
            if (!c->IsVisible()) continue;
            const XRect r = c->GetWindowXRect();
            const long cStart = vertical ? r.top : r.left, cEnd = vertical ? r.bottom : r.right;
            if (viewStart >= cStart) startCovered = true;
            minStartGap = std::min(minStartGap, cStart - viewStart);
            contentStart = std::min(contentStart, cStart);
            if (viewEnd <= cEnd) endCovered = true;
            minEndGap = std::min(minEndGap, viewEnd - cEnd);
            // Stopping early leaves the minimum gaps incomplete, but they are read only when an
            // end is uncovered, and then this break was never taken.
            if (startCovered && endCovered) break;
        }
    }
    long& d = vertical ? dy : dx;
    if (!startCovered) {
        // No visible child at all leaves nothing to ease.
        if (minStartGap == LONG_MAX) return false;
        // A first child 35 past the view start gives -30, which leaves it 5 past the start.
        d = 5 - minStartGap;
        return true;
    }
    if (!endCovered) {
        // If closing the end gap would bring the start to or past the view start, the content is
        // too short and its start is aligned instead. For a view of 0 to 300, content from -40 to
        // 200 gets 45 and starts at 5; content from -400 to 260 also gets 45, and ends at 305.
        d = contentStart + minEndGap >= viewStart ? viewStart - contentStart + 5 : minEndGap + 5;
        return true;
    }
    return false;
}
