/*
 * Keeps a viewport rectangle within the bounds of a map. Scrolling trims the requested step on
 * each axis before it moves anything, while creation and resizing write the rectangle first and
 * let AdjustViewportPos push it back. Create has to run first, since the later clamps measure
 * against the map size it stores.
 */
#include "MapView/ScrollMgr.h"

#include "Engine/Director.h"

bool ScrollMgr::Create(long width, long height, XRect* viewport) {
    m_map.right = int(width);
    m_map.bottom = int(height);
    if (viewport) m_viewport = *viewport;
    AdjustViewportPos(m_viewport);
    return true;
}

bool ScrollMgr::ScrollViewport(long dx, long dy) {
    if (m_viewport.left + dx < 0) dx = -m_viewport.left;
    // With a map 1000 wide and the viewport at 700 to 900, a dx of 300 is cut to 100.
    if (m_viewport.right + dx > m_map.right) dx = m_map.right - m_viewport.right;
    if (m_viewport.top + dy < 0) dy = -m_viewport.top;
    if (m_viewport.bottom + dy > m_map.bottom) dy = m_map.bottom - m_viewport.bottom;
    if (dx == 0 && dy == 0) return false;
    m_viewport.OffsetRect(int(dx), int(dy));
    return true;
}

bool ScrollMgr::MoveViewportTo(long x, long y) {
    ScrollViewport(x - m_viewport.left, y - m_viewport.top);
    return true;
}

bool ScrollMgr::NotifyViewportSizeChanged(long w, long h, const XPoint* centre) {
    if (w == 0 || h == 0) return false;
    if (centre) {
        m_viewport.left = int(centre->x - (w >> 1));
        m_viewport.top = int(centre->y - (h >> 1));
    } else {
        // Half the size difference keeps the centre: left 100 and width 800 resized to 600 gives
        // 200 to 800, still centred on 500.
        m_viewport.left += int((m_viewport.Width() - w) >> 1);
        m_viewport.top += int((m_viewport.Height() - h) >> 1);
    }
    m_viewport.right = int(m_viewport.left + w);
    m_viewport.bottom = int(m_viewport.top + h);
    AdjustViewportPos(m_viewport);
    return true;
}

void ScrollMgr::AdjustViewportPos(XRect& rect) {
    int sx = 0, sy = 0;
    if (rect.left < 0)
        sx = -rect.left;
    else if (rect.right > m_map.right)
        sx = m_map.right - rect.right;
    if (rect.top < 0)
        sy = -rect.top;
    else if (rect.bottom > m_map.bottom)
        sy = m_map.bottom - rect.bottom;
    rect.OffsetRect(sx, sy);

    const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    const int rightLimit = int(float(m_map.right) - origin.x);
    const int bottomLimit = int(float(m_map.bottom) - origin.y);
    if (rect.right > rightLimit) rect.OffsetRect(rightLimit - rect.right, 0);
    if (rect.bottom > bottomLimit) rect.OffsetRect(0, bottomLimit - rect.bottom);
    // A viewport wider than the map is cut, not moved: 0 to 1200 on a map of 1000 shifts to -200
    // to 1000, then becomes 0 to 1000 when the visible origin is 0.
    if (rect.left < 0) rect.left = 0;
    if (rect.top < 0) rect.top = 0;
}
