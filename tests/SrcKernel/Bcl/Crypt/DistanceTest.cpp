/*
 * Checks whole-number distances and grid steps against small hand-worked tables. The distance is
 * the Euclidean length with its fraction cut off, and 2147483647 stands for out of range. The
 * neighbour functions are called by index, so their order is part of what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Crypt/DistanceService.h"

namespace {

TEST(Distance, TableLookups) {
    struct Case {
        XPoint a, b;
        int32_t d;
    };
    // The limit holds per axis: 1024 on both axes still gives 1448, while 1025 on one gives
    // 2147483647. In the last row the difference does not fit 32 bits; wrapped, it would look like
    // a distance of 1.
    const Case cases[] = {
        {{0, 0}, {3, 4}, 5},
        {{0, 0}, {1, 1}, 1},
        {{0, 0}, {0, 0}, 0},
        {{0, 0}, {1024, 1024}, 1448},
        {{0, 0}, {1024, 0}, 1024},
        {{0, 0}, {1025, 0}, 2147483647},
        {{0, 0}, {0, -1025}, 2147483647},
        {{5, 5}, {2, 1}, 5},
        {{-600, 300}, {400, -200}, 1118},
        {{INT32_MIN, 0}, {INT32_MAX, 0}, 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DistanceService::Distance(c.a, c.b), c.d) << c.b.x << ',' << c.b.y;
        // The coordinate overload gets the points swapped, so this also checks symmetry.
        EXPECT_EQ(DistanceService::Distance(c.b.x, c.b.y, c.a.x, c.a.y), c.d);
    }
}

TEST(Distance, ScaledCells) {
    // Cells are 10 by 20, and offsets beyond 4 cells across or 2 down are out of range: 50 / 10 =
    // 5 and 60 / 20 = 3 both fail.
    AccountSpace<4, 2, 10, 20> space;
    EXPECT_EQ(space.Distance(0, 0, 35, 0), 30);   // 3 cells of 10
    EXPECT_EQ(space.Distance(0, 0, 10, 40), 41);  // (10, 40) -> 41.2
    EXPECT_EQ(space.Distance(0, 0, 50, 0), 2147483647);
    EXPECT_EQ(space.Distance(0, 0, 0, 60), 2147483647);
}

TEST(Neighbours, EightStepsInWalkingOrder) {
    const XPoint from(10, 20);
    const XPoint expected[8] = {{11, 20}, {11, 21}, {10, 21}, {9, 21}, {9, 20}, {9, 19}, {10, 19}, {11, 19}};
    for (int k = 0; k < 8; ++k) {
        XPoint to;
        pf::NeighbourFuncs[k](from, to, 1);
        EXPECT_EQ(to, expected[k]) << k;
        pf::NeighbourFuncs[k](from, to, 0);
        EXPECT_EQ(to, from) << k;
        XPoint there, back;
        pf::NeighbourFuncs[k](from, there, 3);
        // Index k + 4, modulo 8, must be the opposite direction, so three steps out and three back
        // end at the start.
        pf::NeighbourFuncs[(k + 4) % 8](there, back, 3);
        EXPECT_EQ(back, from) << k;
    }
}

}  // namespace
