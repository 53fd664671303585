#include <gtest/gtest.h>

#include "MapView/Directions.h"

namespace {

struct DirCase {
    XPoint to;
    int dir;
};

TEST(Directions, EightWayFromOrigin) {
    const DirCase cases[] = {
        {{0, 0}, 8},    {{0, -5}, 0},   {{0, 5}, 4},    {{5, 0}, 2},     {{-5, 0}, 6},
        {{5, 5}, 3},    {{-5, -5}, 7},  {{5, -5}, 1},   {{-5, 5}, 5},
        // slopes near the thresholds; exactly on one goes to the steeper direction
        {{10, 24}, 3},  {{10, 25}, 4},  {{100, 41}, 2}, {{100, 42}, 3},  {{-10, -25}, 0},
        {{-100, -41}, 6}, {{10, -25}, 0}, {{100, -42}, 1}, {{-10, 25}, 4}, {{-100, 42}, 5},
        {{-100, 41}, 6},
    };
    for (const DirCase& c : cases)
        EXPECT_EQ(c.dir, GetDirection(XPoint(), c.to)) << c.to.x << "," << c.to.y;
    // Only the difference counts.
    EXPECT_EQ(3, GetDirection(XPoint(100, 200), XPoint(105, 205)));
}

TEST(Directions, ThirtyTwoWayFromOrigin) {
    const DirCase cases[] = {
        {{0, 0}, 16},     {{10, 0}, 8},     {{-10, 0}, 24},   {{0, -10}, 0},    {{10, 10}, 12},
        {{-10, -10}, 28}, {{10, -10}, 4},   {{-10, 10}, 20},
        // one step off each axis: slope 1/100 is below the last threshold
        {{100, 1}, 8},    {{100, -1}, 8},   {{-100, 1}, 24},  {{-100, -1}, 24},
        {{1, 100}, 16},   {{1, -100}, 0},   {{-1, 100}, 16},  {{-1, -100}, 0},
        // slope 2 lies between T3 (1.87087) and T2 (3.29656)
        {{10, 20}, 14},   {{-10, -20}, 30}, {{10, -20}, 2},   {{-10, 20}, 18},
        // slope 0.5 lies between T7 (0.30335) and T6 (0.53451)
        {{20, 10}, 10},   {{-20, -10}, 26}, {{20, -10}, 6},   {{-20, 10}, 22},
    };
    for (const DirCase& c : cases)
        EXPECT_EQ(c.dir, GetDirection32(XPoint(), c.to)) << c.to.x << "," << c.to.y;
}

TEST(Directions, ThirtyTwoWayThresholdsReachedAndMissed) {
    // dx = 100000 and dy = T * 100000 give the threshold's float slope exactly.
    const int tenThousandths[8] = {1015317, 329656, 187087, 121850, 82068, 53451, 30335, 9849};
    for (int i = 0; i < 8; ++i) {
        const int dy = tenThousandths[i];
        const XPoint o(0, 0);
        EXPECT_EQ(16 - i, GetDirection32(o, XPoint(100000, dy))) << i;
        EXPECT_EQ(i, GetDirection32(o, XPoint(100000, -dy))) << i;
        EXPECT_EQ(16 + i, GetDirection32(o, XPoint(-100000, dy))) << i;
        // up and left: the first test is strict, so a slope on T1 gives 31
        EXPECT_EQ(i == 0 ? 31 : 32 - i, GetDirection32(o, XPoint(-100000, -dy))) << i;
    }
}

TEST(Directions, RotationInDegreesClockwiseFromUp) {
    struct RotCase {
        XPoint to;
        float degrees;
    };
    const RotCase cases[] = {
        {{0, -10}, 0.0f},   {{0, 10}, 180.0f},    {{10, 0}, 90.0f},   {{-10, 0}, 270.0f},
        {{10, 10}, 135.0f}, {{-10, -10}, -45.0f}, {{10, -10}, 45.0f}, {{-10, 10}, 225.0f},
        {{-1, -1000}, -0.0573f}, {{-1000, -1}, -89.9427f},
    };
    for (const RotCase& c : cases)
        EXPECT_NEAR(c.degrees, GetRotation(XPoint(), c.to), 1e-3) << c.to.x << "," << c.to.y;
    EXPECT_EQ(180.0f, GetRotation(XPoint(3, 4), XPoint(3, 4)));
}

TEST(Directions, RightDirectionBands) {
    const int expect[32] = {0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 4,
                            4, 4, 4, 4, 4, 6, 6, 6, 6, 6, 6, 6, 6, 0, 0, 0};
    for (int d = 0; d < 32; ++d) EXPECT_EQ(expect[d], RightDirectionOf32(d)) << d;
}

TEST(Directions, TileFormsWithoutViewAnswerNone) {
    EXPECT_EQ(8, GetDirectionByTile(nullptr, XPoint(1, 1), XPoint(2, 2)));
    EXPECT_EQ(8, GetRightDirection(nullptr, XPoint(1, 1), XPoint(2, 2)));
}

}  // namespace
