#pragma once
// The viewport of the map: the rectangle of world pixels the screen shows, kept inside
// the map rectangle (0, 0, map width, map height).
#include "XGeometry.h"

class ScrollMgr {
public:
    bool Create(long width, long height, XRect* viewport);
    void Release() {}
    // Clamped at the map's edges; false when nothing moves.
    bool ScrollViewport(long dx, long dy);
    // Moves the top-left corner to (x, y) as far as the clamping allows; always true.
    bool MoveViewportTo(long x, long y);
    // Keeps the old centre, or centres on the given world point; false for a 0 size.
    bool NotifyViewportSizeChanged(long w, long h, const XPoint* centre);
    void AdjustViewportPos(XRect& rect);

    long GetViewTopX() const { return m_viewport.left; }
    long GetViewTopY() const { return m_viewport.top; }
    long GetViewportWidth() const { return m_viewport.Width(); }
    long GetViewportHeight() const { return m_viewport.Height(); }
    XRect GetViewportRect() const { return m_viewport; }
    XRect GetMapRect() const { return m_map; }

private:
    XRect m_viewport;
    XRect m_map;
};
