#pragma once
// Back-to-front order of map items on one layer, from each item's sort segment (its two
// sort points, world pixels). The geometry helpers take points whose y grows upward.
#include <boost/shared_ptr.hpp>

#include "XGeometry.h"

class IMapItemView;

// Whether p lies above the line through l1 and l2 (by more than 0.0001); for a vertical
// line, above both of its points.
bool PointAboveLine(const XPoint& p, const XPoint& l1, const XPoint& l2);
// Whether segment a lies above segment b: wholly above, or, where their heights overlap,
// both of a's points above b's line.
bool LineAboveLine(const XPoint& a1, const XPoint& a2, const XPoint& b1, const XPoint& b2);

// True when a is drawn before b (a lies behind b). Crossing or equal segments compare
// as not-before both ways, so a stable sort keeps their list order.
struct RenderObjectComparator {
    bool operator()(const IMapItemView* a, const IMapItemView* b) const;
};

struct RenderObjectSharedPtrComparator {
    bool operator()(const boost::shared_ptr<IMapItemView>& a, const boost::shared_ptr<IMapItemView>& b) const;
};
