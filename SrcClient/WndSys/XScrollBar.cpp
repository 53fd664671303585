/*
 * Keeps the position model of the scroll bar and turns it into three rectangles: two end buttons
 * and the slide block between them. Create loads the properties without laying out and calls
 * Refresh once at the end; later changes of the window's place, or of the position with the
 * refresh flag set, lay out again. The position is not clamped to the range, because drags may
 * carry it past an end and the settling timer brings it back.
 */
#include "XScrollBar.h"

#include <algorithm>
#include <climits>

#include "script/IResScript.h"

XScrollBar::XScrollBar() { InitBar(); }

XScrollBar::XScrollBar(XWindow* parent) : XWindow(parent) { InitBar(); }

XScrollBar::~XScrollBar() {
    // The bar is registered with the axis as a raw sink, so its timers must go before the object
    // does.
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
}

void XScrollBar::InitBar() {
    m_style = STYLE_HORZ;
    m_min = 0;
    m_max = 100;
    m_pos = -1;
    m_pageExtent = 0;
    m_state = 0;
    m_attached = nullptr;
    m_visibleCount = 0;
    m_lineStep = 1;
    m_context = SXScrollBarContext();
    m_endInset = 0;
    m_startInset = 0;
    // INT_MAX stands for no target; OnTimer tests for it before stepping.
    m_target = INT_MAX;
    m_direction = 0;
    m_itemWidth = 0;
    m_pressTick = 0;
    m_speed = 0;
    m_autoSpeed = true;
}

bool XScrollBar::Create(XWindow* parent, IResObject* obj, int id) {
    if (!XWindow::Create(parent, obj, id)) return false;
    long v = 0;
    obj->GetPropertyLong("style", v, 0);
    SetStyle(static_cast<STYLE>(v));
    long range[2] = {0, 99};
    if (obj->GetArrayLong("range", range, 2) == 0) {
        range[0] = 0;
        range[1] = 99;
    }
    // Layout waits for the final Refresh, since the position and visible count are still to come.
    SetScrollRange(int(range[0]), int(range[1]), false);
    obj->GetPropertyLong("pos", v, 0);
    SetScrollPos(int(v), false);
    obj->GetPropertyLong("visiblecount", v, 0);
    SetVisibleCount(int(v));
    Refresh();
    return true;
}

bool XScrollBar::IsTransparent(XPoint&) { return IsEditorMode(); }

void XScrollBar::SetWindowRect(const XRect& rect) {
    XWindow::SetWindowRect(rect);
    Refresh();
}

void XScrollBar::MoveWindow(int dx, int dy) {
    XWindow::MoveWindow(dx, dy);
    Refresh();
}

void XScrollBar::SetScrollRange(int min, int max, bool refresh) {
    m_min = min;
    // A maximum below the minimum collapses the range: 10 and 5 give 10 to 10, which counts as
    // nothing to scroll.
    m_max = std::max(min, max);
    if (refresh) Refresh();
}

void XScrollBar::SetScrollPos(int pos, bool refresh) {
    // A range of one value accepts that value alone and drops others.
    if (m_min == m_max) {
        if (pos == m_min) m_pos = pos;
        return;
    }
    m_pos = pos;
    if (refresh) Refresh();
}

// A page keeps an eighth of the old view: 40 visible gives a step of 35. Below 8 the eighth is 0
// and the step is the full count.
int XScrollBar::PageStep() const {
    const int eighth = m_visibleCount >> 3;
    return eighth > 0 ? m_visibleCount - eighth : m_visibleCount;
}

void XScrollBar::Refresh() {
    // Equal ends would make span 0, and the block's position is divided by it.
    if (m_min == m_max) return;
    const XRect r = GetWindowXRect();
    // Widened first, since the difference of two ints can exceed an int.
    const long long span = (long long)m_max - m_min;
    if (m_style == STYLE_VERT) {
        // With height 200, buttons of 16, 50 visible and range 0 to 100, the track is 168 and the
        // block 168 * 50 / 150 = 56. At position 50 its top is 16 + (168 - 56) * 50 / 100 = 72
        // below the bar's top.
        const int b = m_context.button.height, h = r.Height();
        m_before = XRect(r.left, r.top, r.right, r.top + b);
        m_after = XRect(r.left, r.bottom - b, r.right, r.bottom);
        const long long den = m_visibleCount + span;
        long long n = den ? (long long)(h - 2 * b) * m_visibleCount / den : 0;
        n = std::max<long long>(std::max<long long>(n, b), 25);
        const long long top = r.top + b + (h - 2 * b - n) * ((long long)m_pos - m_min) / span;
        m_block = XRect(r.left, int(top), r.right, int(top + n));
    } else if (m_style == STYLE_HORZ) {
        const int b = m_context.button.width, w = r.Width();
        m_before = XRect(r.left, r.top, r.left + b, r.bottom);
        m_after = XRect(r.right - b, r.top, r.right, r.bottom);
        const long long den = m_visibleCount + span;
        long long n = den ? (long long)(w - 2 * b) * m_visibleCount / den : 0;
        // The block stays at least as long as a button and at least 25 pixels, however long the
        // range.
        n = std::max<long long>(std::max<long long>(n, b), 25);
        const long long left = r.left + b + (w - 2 * b - n) * ((long long)m_pos - m_min) / span;
        m_block = XRect(int(left), r.top, int(left + n), r.bottom);
    }
}
