// Back-to-front order of two items from their sort segments.
#include <gtest/gtest.h>

#include "MapView/DrawOrder.h"

namespace {

TEST(DrawOrder, PointAboveLineWithYGrowingUp) {
    struct Case {
        XPoint p, l1, l2;
        bool above;
    };
    const Case cases[] = {
        {{0, 5}, {-10, 0}, {10, 0}, true},     // over a flat line
        {{0, -5}, {-10, 0}, {10, 0}, false},   // under it
        {{0, 0}, {-10, 0}, {10, 0}, false},    // on it: not above
        {{20, 11}, {0, 0}, {10, 5}, true},     // the line runs on past its points
        {{20, 10}, {0, 0}, {10, 5}, false},    // exactly on the extended line
        {{5, 3}, {0, 0}, {10, 5}, true},       // 0.5 above at x = 5
        {{3, 9}, {0, 0}, {0, 8}, true},        // vertical line: above both points
        {{3, 8}, {0, 0}, {0, 8}, false},       // level with the upper point
        {{-50, 100}, {0, -1}, {0, 8}, true},   // x does not count for a vertical line
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.above, PointAboveLine(c.p, c.l1, c.l2))
            << c.p.x << "," << c.p.y << " vs " << c.l1.x << "," << c.l1.y << "-" << c.l2.x << "," << c.l2.y;
}

TEST(DrawOrder, LineAboveLine) {
    struct Case {
        const char* name;
        XPoint a1, a2, b1, b2;
        bool aAbove, bAbove;
    };
    const Case cases[] = {
        {"a wholly higher", {0, 20}, {10, 30}, {0, 0}, {10, 10}, true, false},
        {"overlap, a above b's line", {0, 8}, {10, 14}, {0, 0}, {10, 10}, true, false},
        {"crossing segments", {0, 0}, {10, 10}, {0, 10}, {10, 0}, false, false},
        {"identical segments", {0, 0}, {10, 5}, {0, 0}, {10, 5}, false, false},
        {"one end above, one below", {0, 6}, {10, 4}, {0, 5}, {10, 5}, false, false},
        {"b vertical, a above both", {5, 9}, {7, 10}, {0, 0}, {0, 8}, true, false},
        {"b vertical, ranges overlap", {5, 4}, {7, 9}, {0, 0}, {0, 8}, false, true},
        {"b vertical, a level with b's top", {5, 8}, {7, 8}, {0, 0}, {0, 8}, false, false},
        {"ranges touching at one height", {0, 10}, {10, 20}, {0, 0}, {10, 10}, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.aAbove, LineAboveLine(c.a1, c.a2, c.b1, c.b2)) << c.name;
        EXPECT_EQ(c.bAbove, LineAboveLine(c.b1, c.b2, c.a1, c.a2)) << c.name << " (reversed)";
    }
}

}  // namespace
