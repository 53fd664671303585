/*
 * Answers distance queries from one static table and supplies eight step functions, which a path
 * finder can call by direction number through the array at the end.
 */
#include "Crypt/DistanceService.h"

// Holds 1025 x 1025 values, about 4 MB, filled during static initialization; static initializers
// in other files must not rely on it yet. Offset (3, 4) gives 5 and (1, 1) gives 1.
AccountSpace<1024, 1024, 1, 1> DistanceService::m_ass;

int32_t DistanceService::Distance(const XPoint& a, const XPoint& b) { return m_ass.Distance(a, b); }

int32_t DistanceService::Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return m_ass.Distance(x1, y1, x2, y2);
}

namespace pf {

namespace {

// Each coordinate is read before it is written, so from and to may be the same point.
inline void Move(const XPoint& from, XPoint& to, int dx, int dy) {
    to.x = from.x + dx;
    to.y = from.y + dy;
}

}  // namespace

void GetRPoint(const XPoint& from, XPoint& to, int step) { Move(from, to, step, 0); }
void GetRBPoint(const XPoint& from, XPoint& to, int step) { Move(from, to, step, step); }
void GetBPoint(const XPoint& from, XPoint& to, int step) { Move(from, to, 0, step); }
void GetLBPoint(const XPoint& from, XPoint& to, int step) { Move(from, to, -step, step); }
void GetLPoint(const XPoint& from, XPoint& to, int step) { Move(from, to, -step, 0); }
void GetLTPoint(const XPoint& from, XPoint& to, int step) { Move(from, to, -step, -step); }
void GetTPoint(const XPoint& from, XPoint& to, int step) { Move(from, to, 0, -step); }
void GetRTPoint(const XPoint& from, XPoint& to, int step) { Move(from, to, step, -step); }

// Entries k and (k + 4) % 8 are opposite directions, and odd indices are the diagonals.
const GetPointFunc NeighbourFuncs[8] = {GetRPoint, GetRBPoint, GetBPoint, GetLBPoint,
                                        GetLPoint, GetLTPoint, GetTPoint, GetRTPoint};

}  // namespace pf
