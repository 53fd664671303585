/*
 * Provides the value types that carry positions, areas and colours, with their arithmetic inline.
 * Points and sizes feed rectangles, which are changed in place by offset, inflate, intersect and
 * union; the free functions near the end wrap the same methods for callers that hold pointers.
 * Nothing here checks for integer overflow or puts swapped edges in order, so callers keep
 * coordinates in range and test for emptiness.
 */
#pragma once
// Integer points, sizes and rectangles in pixels, a float point, and a 32-bit colour.
// Rectangles exclude right and bottom, and are empty unless left < right and top < bottom.
#include <cmath>
#include <cstdint>
#include <cstdlib>

// Bare data without constructors. XPoint adds only functions, so both have the same two-integer
// layout.
struct XPOINT {
    int32_t x;
    int32_t y;
};

struct XSize {
    int32_t width;
    int32_t height;

    XSize() : width(0), height(0) {}
    XSize(int w, int h) : width(w), height(h) {}
    void SetSize(int w, int h) {
        width = w;
        height = h;
    }
};

struct XPoint : public XPOINT {
    XPoint() { x = y = 0; }
    XPoint(int px, int py) {
        x = px;
        y = py;
    }
    void SetPoint(int px, int py) {
        x = px;
        y = py;
    }
    bool operator==(XPoint o) const { return x == o.x && y == o.y; }
    bool operator!=(XPoint o) const { return !(*this == o); }
    XPoint& operator+=(XPoint o) {
        Offset(o);
        return *this;
    }
    void Offset(XPoint o) { Offset(o.x, o.y); }
    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    // Implicit, so a point is accepted wherever a size is expected. XRect(XPoint(10, 10),
    // XPoint(30, 30)) therefore takes the second point as a size and ends at 40, while SetRect
    // with the same points ends at 30.
    operator XSize() const { return XSize(x, y); }
};

struct XRect {
    // Keep this order: TopLeft and BottomRight view left/top and right/bottom as an XPoint, so
    // each pair must stay adjacent with x first.
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;

    XRect() : left(0), top(0), right(0), bottom(0) {}
    XRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    XRect(XPoint pt, XSize sz) : left(pt.x), top(pt.y), right(pt.x + sz.width), bottom(pt.y + sz.height) {}

    void SetRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRect(XPoint topLeft, XPoint bottomRight) {
        SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }

    // Negative when the edges are swapped, so check IsRectEmpty before using it as a length.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsRectEmpty() const { return !(left < right && top < bottom); }
    bool IsRectNull() const { return IsRectEmpty(); }
    // With left 0 and right 10, x = 9 is inside and x = 10 is not, so rectangles that share an
    // edge never both contain a point.
    bool PtInRect(XPoint pt) const { return left <= pt.x && pt.x < right && top <= pt.y && pt.y < bottom; }

    void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Each side moves, so the width grows by twice dx: 10..20 inflated by 3 becomes 7..23.
    // Deflating by more than half the width crosses the edges: 10..20 by 6 gives 16..14, which
    // counts as empty.
    void InflateRect(int dx, int dy) {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }

    // In place; an empty result is set to all zeros and answers false.
    bool IntersectRect(const XRect& o) {
        // Keeps the larger left and top and the smaller right and bottom: 0..10 with 5..20 gives
        // 5..10, while 0..10 with 10..20 gives 10..10, which is empty.
        if (o.left > left) left = o.left;
        if (o.top > top) top = o.top;
        if (o.right < right) right = o.right;
        if (o.bottom < bottom) bottom = o.bottom;
        if (IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        return true;
    }
    // The first rectangle is copied in before the second is read, so this object may be a itself
    // but must not be b.
    bool IntersectRect(const XRect* a, const XRect* b) {
        *this = *a;
        return IntersectRect(*b);
    }
    bool operator&=(const XRect& o) { return IntersectRect(o); }

    // Empty rectangles take part like any other.
    void UnionRect(const XRect& o) {
        // A default rectangle pulls the origin in: 0..0 united with 5..10 gives 0..10. Start a
        // running union from the first real rectangle instead.
        if (o.left < left) left = o.left;
        if (o.top < top) top = o.top;
        if (o.right > right) right = o.right;
        if (o.bottom > bottom) bottom = o.bottom;
    }
    void operator|=(const XRect& o) { UnionRect(o); }

    // Halves truncate toward zero: 0..5 gives 2 and -5..0 gives -2.
    XPoint GetCenterPoint() const { return XPoint((left + right) / 2, (top + bottom) / 2); }

    // Corners as references into the rectangle: writing through them moves the corner.
    XPoint& TopLeft() { return *reinterpret_cast<XPoint*>(&left); }
    const XPoint& TopLeft() const { return *reinterpret_cast<const XPoint*>(&left); }
    XPoint& BottomRight() { return *reinterpret_cast<XPoint*>(&right); }
    const XPoint& BottomRight() const { return *reinterpret_cast<const XPoint*>(&right); }
    // Returned by value, so changing the result does not move the rectangle's corner.
    XPoint TopRight() const { return XPoint(right, top); }
    XPoint BottomLeft() const { return XPoint(left, bottom); }
};

struct FloatPoint {
    float x;
    float y;
    FloatPoint() : x(0), y(0) {}
};

// Colour bytes in memory order blue, green, red, alpha; the word is 0xAARRGGBB.
struct WPixel {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t alpha;

    // Leaves the bytes unset, so assign a colour before reading one.
    WPixel() {}
    // Opaque. Components keep only their low 8 bits and are not clamped: 256 becomes 0.
    WPixel(int r, int g, int b) : blue(uint8_t(b)), green(uint8_t(g)), red(uint8_t(r)), alpha(255) {}
    WPixel(int r, int g, int b, int a) : blue(uint8_t(b)), green(uint8_t(g)), red(uint8_t(r)), alpha(uint8_t(a)) {}
    // Alpha comes from the top byte, so 0x00FF0000 is red with alpha 0, unlike WPixel(255, 0, 0).
    WPixel(uint32_t word)
        : blue(uint8_t(word)), green(uint8_t(word >> 8)), red(uint8_t(word >> 16)), alpha(uint8_t(word >> 24)) {}
    // Also serves ==, which the struct does not define, so == compares alpha as well.
    operator uint32_t() const { return uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue; }
    void GetRgb(int& r, int& g, int& b) const {
        r = red;
        g = green;
        b = blue;
    }
    // Alpha is not compared.
    bool operator!=(const WPixel& o) const { return red != o.red || green != o.green || blue != o.blue; }
};

inline bool SetRect(XRect* rc, int left, int top, int right, int bottom) {
    rc->SetRect(left, top, right, bottom);
    return true;
}
inline bool OffsetRect(XRect* rc, long dx, long dy) {
    rc->OffsetRect(int(dx), int(dy));
    return true;
}
inline void InflateRect(XRect* rc, long dx, long dy) { rc->InflateRect(int(dx), int(dy)); }
inline bool IntersectRect(XRect* out, const XRect* a, const XRect* b) { return out->IntersectRect(a, b); }
inline bool IsRectEmpty(const XRect* rc) { return rc->IsRectEmpty(); }
inline bool PtInRect(const XRect* rc, XPoint pt) { return rc->PtInRect(pt); }

// City-block distance.
inline int RectDistance(const XPoint& a, const XPoint& b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

// The point `step` units from `from` toward `to`, not clamped; truncated toward zero.
inline XPoint GetNextPoint(XPoint from, XPoint to, float step) {
    // Equal points have length 0, and the division below would have no direction to work with.
    if (from == to) return from;
    const float dx = float(to.x - from.x);
    const float dy = float(to.y - from.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    // From (0, 0) to (3, 4) the length is 5, so a step of 10 gives (6, 8), beyond the target;
    // callers that must stop there compare distances first.
    return XPoint(int(float(from.x) + step * dx / length), int(float(from.y) + step * dy / length));
}
