#pragma once
// Integer grid distances from a precomputed table, and the path finder's neighbour steps.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "XGeometry.h"

// Distances for offsets up to W x H cells of SX x SY units: cell (j, i) holds the integer
// part of the Euclidean length of (j * SX, i * SY).
template <int W, int H, int SX, int SY>
class AccountSpace {
public:
    enum : int32_t { OUT_OF_RANGE = 0x7FFFFFFF };

    AccountSpace() : m_table(new int32_t[size_t(W + 1) * (H + 1)]()) {
        for (int i = 0; i <= H; ++i) {
            for (int j = 0; j <= W; ++j) {
                const uint64_t dx = uint64_t(j) * SX, dy = uint64_t(i) * SY;
                m_table[size_t(i) * (W + 1) + j] = IntSqrt(dx * dx + dy * dy);
            }
        }
    }
    virtual ~AccountSpace() = default;
    AccountSpace(const AccountSpace&) = delete;
    AccountSpace& operator=(const AccountSpace&) = delete;

    int32_t Distance(const XPoint& a, const XPoint& b) const { return Distance(a.x, a.y, b.x, b.y); }
    int32_t Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
        const int64_t c = std::llabs(int64_t(x1) - x2) / SX;
        const int64_t r = std::llabs(int64_t(y1) - y2) / SY;
        if (c > W || r > H)
            return OUT_OF_RANGE;
        return m_table[size_t(r) * (W + 1) + size_t(c)];
    }

private:
    static int32_t IntSqrt(uint64_t n) {
        uint64_t s = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
        while (s * s > n)
            --s;
        while ((s + 1) * (s + 1) <= n)
            ++s;
        return static_cast<int32_t>(s);
    }

    std::unique_ptr<int32_t[]> m_table;
};

class DistanceService {
public:
    // The integer part of the Euclidean distance; 2147483647 when |dx| or |dy| exceeds 1024.
    static int32_t Distance(const XPoint& a, const XPoint& b);
    static int32_t Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

private:
    static AccountSpace<1024, 1024, 1, 1> m_ass;
};

namespace pf {

typedef void (*GetPointFunc)(const XPoint& from, XPoint& to, int step);

// to = from moved by step cells in one of eight directions (y grows downward).
void GetRPoint(const XPoint& from, XPoint& to, int step);
void GetRBPoint(const XPoint& from, XPoint& to, int step);
void GetBPoint(const XPoint& from, XPoint& to, int step);
void GetLBPoint(const XPoint& from, XPoint& to, int step);
void GetLPoint(const XPoint& from, XPoint& to, int step);
void GetLTPoint(const XPoint& from, XPoint& to, int step);
void GetTPoint(const XPoint& from, XPoint& to, int step);
void GetRTPoint(const XPoint& from, XPoint& to, int step);

// The eight in walking order: right, then clockwise on the screen.
extern const GetPointFunc NeighbourFuncs[8];

}  // namespace pf
