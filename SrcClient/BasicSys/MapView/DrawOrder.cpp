/*
 * Orders two views by their sort segments. Sort points have y growing down, so the comparator
 * negates y before the geometry test; the segment that then lies higher is further back and is
 * drawn first.
 */
#include "MapView/DrawOrder.h"

#include "MapItem/MapItem.h"

bool PointAboveLine(const XPoint& p, const XPoint& l1, const XPoint& l2) {
    if (l1.x == l2.x) return p.y > l1.y && p.y > l2.y;
    const float slope = float(l2.y - l1.y) / float(l2.x - l1.x);
    const float y = float(p.x - l2.x) * slope + float(l2.y);
    return double(p.y) > double(y) + 0.0001;
}

bool LineAboveLine(const XPoint& a1, const XPoint& a2, const XPoint& b1, const XPoint& b2) {
    const int minA = a1.y < a2.y ? a1.y : a2.y, maxA = a1.y < a2.y ? a2.y : a1.y;
    const int minB = b1.y < b2.y ? b1.y : b2.y, maxB = b1.y < b2.y ? b2.y : b1.y;
    // Both tests are strict, so ranges that merely touch go on to the line test.
    if (minA > maxB) return true;
    if (maxA < minB) return false;
    // For a (0, 10)-(10, 10) and b (0, 0)-(10, 20) only a1 is above b's line, so the answer is
    // false.
    return PointAboveLine(a1, b1, b2) && PointAboveLine(a2, b1, b2);
}

namespace {
XPoint Mirrored(XPoint p) { return XPoint(p.x, -p.y); }
}  // namespace

bool RenderObjectComparator::operator()(const IMapItemView* a, const IMapItemView* b) const {
    return LineAboveLine(Mirrored(a->GetSortPoint1()), Mirrored(a->GetSortPoint2()), Mirrored(b->GetSortPoint1()),
                         Mirrored(b->GetSortPoint2()));
}

bool RenderObjectSharedPtrComparator::operator()(const boost::shared_ptr<IMapItemView>& a,
                                                 const boost::shared_ptr<IMapItemView>& b) const {
    return RenderObjectComparator()(a.get(), b.get());
}
