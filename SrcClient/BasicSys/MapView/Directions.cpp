/*
 * Classifies the vector between two points by comparing its slope with fixed tangents, or takes
 * its angle through the arctangent. A zero dx or dy that would be a divisor is answered before the
 * division. The tile forms convert to world points first, so their result is a direction in world
 * space and not along the tile grid.
 */
#include "MapView/Directions.h"

#include <cmath>

#include "IMapView.h"

namespace {

// Tangents of 67.5 and 22.5 degrees, the edges between neighbouring 45-degree sectors.
const float kSteep8 = 2.414f;
const float kFlat8 = 0.414f;
// Tangents of 84.375 down to 5.625 degrees in steps of 11.25.
const float kSteps32[8] = {10.15317f, 3.29656f, 1.87087f, 1.2185f, 0.82068f, 0.53451f, 0.30335f, 0.09849f};

// Index of the first threshold the slope reaches, 8 below the last one.
int Step32(float m, bool strictFirst) {
    // The thresholds fall, so the first one reached names the sector: a slope of 1 misses 1.2185,
    // reaches 0.82068 and gives 4.
    for (int i = 0; i < 8; ++i) {
        const bool reached = (i == 0 && strictFirst) ? m > kSteps32[i] : m >= kSteps32[i];
        if (reached) return i;
    }
    return 8;
}

float AngleOf(float r) {
    const float a = std::atan(r);
    return float(double(a * 180.0f) / 3.1415926);
}

}  // namespace

int GetDirection(const XPoint& from, const XPoint& to) {
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    if (dx == 0 && dy == 0) return 8;
    if (dx == 0) return dy < 0 ? 0 : 4;
    const float k = float(dy) / float(dx);
    // As y grows down, a positive slope means down-right or up-left, and the sign of dx tells
    // which: (10, 10) gives 3, (-10, -10) gives 7.
    if (k >= 0) {
        if (dx > 0) return k >= kSteep8 ? 4 : k >= kFlat8 ? 3 : 2;
        return k >= kSteep8 ? 0 : k >= kFlat8 ? 7 : 6;
    }
    const float m = -k;
    if (dx > 0) return m >= kSteep8 ? 0 : m >= kFlat8 ? 1 : 2;
    return m >= kSteep8 ? 4 : m >= kFlat8 ? 5 : 6;
}

int GetDirection32(const XPoint& from, const XPoint& to) {
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    if (dx == 0) return dy < 0 ? 0 : 16;
    if (dy == 0) return dx > 0 ? 8 : 24;
    const float k = float(dy) / float(dx);
    if (k >= 0) {
        if (dx > 0) return 16 - Step32(k, false);  // down and right: 16 .. 8
        // Strict only here: a slope exactly on the first threshold gives 31, not 0.
        const int s = Step32(k, true);             // up and left: 0, 31 .. 24
        return s == 0 ? 0 : 32 - s;
    }
    const int s = Step32(-k, false);
    return dx > 0 ? s : 16 + s;  // up and right 0 .. 8, down and left 16 .. 24
}

float GetRotation(const XPoint& from, const XPoint& to) {
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    if (dx == 0) return dy < 0 ? 0.0f : 180.0f;
    if (dy == 0) return dx > 0 ? 90.0f : 270.0f;
    // dx over dy measures the angle from the vertical. For (10, 10) it is 45, giving 135; for
    // (-10, -10) the result is -45, not 315.
    const float r = float(dx) / float(dy);
    if (r >= 0) {
        const float a = AngleOf(r);
        return dx > 0 ? 180.0f - a : -a;
    }
    const float a = AngleOf(-r);
    return dx > 0 ? a : a + 180.0f;
}

int RightDirectionOf32(int d) {
    // Each answer covers eight of the 32 steps, and an exact diagonal goes to the lower side: 4
    // gives 0, 12 gives 2.
    if (d <= 4 || d > 28) return 0;
    if (d <= 12) return 2;
    if (d <= 20) return 4;
    return 6;
}

int GetDirectionByTile(IMapView* view, const XPoint& fromTile, const XPoint& toTile) {
    if (!view) return 8;
    XPoint a, b;
    view->TileToWorld(fromTile, a);
    view->TileToWorld(toTile, b);
    return GetDirection(a, b);
}

int GetRightDirection(IMapView* view, const XPoint& fromTile, const XPoint& toTile) {
    if (!view) return 8;
    XPoint a, b;
    view->TileToWorld(fromTile, a);
    view->TileToWorld(toTile, b);
    // Equal tiles give 16 and therefore 4 here, whereas GetDirectionByTile answers 8 for them.
    return RightDirectionOf32(GetDirection32(a, b));
}
