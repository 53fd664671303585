/*
 * Pins down the arithmetic of the rectangle, point, size and colour types, where edge cases matter
 * more than the usual ones: exclusive edges, empty and inverted rectangles, rounding and overflow
 * of colour values. Rectangle operations that exist both as members and as free functions are run
 * on the same inputs, so the two forms must agree. Most tests walk a table of cases or change one
 * rectangle step by step, where each expected value builds on the step before.
 */
#include <gtest/gtest.h>

#include "XGeometry.h"

namespace {

::testing::AssertionResult SameRect(const XRect& r, int l, int t, int rt, int b) {
    if (r.left == l && r.top == t && r.right == rt && r.bottom == b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

// A rectangle from 10 to 20 covers 10 through 19 on each axis, so its width is plainly 20 - 10 =
// 10.
TEST(Rect, RightAndBottomAreExclusive) {
    const XRect r(10, 10, 20, 20);
    struct Case {
        XPoint pt;
        bool inside;
    } cases[] = {{XPoint(10, 10), true}, {XPoint(19, 19), true}, {XPoint(20, 15), false},
                 {XPoint(15, 20), false}, {XPoint(9, 15), false}};
    for (const Case& c : cases) {
        EXPECT_EQ(r.PtInRect(c.pt), c.inside) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(PtInRect(&r, c.pt), c.inside);
    }
    EXPECT_EQ(r.Width(), 10);
    // Right and bottom are position plus size: 3 + 5 = 8 and 4 + 6 = 10.
    const XRect fromSize(XPoint(3, 4), XSize(5, 6));
    EXPECT_TRUE(SameRect(fromSize, 3, 4, 8, 10));
}

TEST(Rect, EmptyUnlessLeftBelowRightAndTopBelowBottom) {
    struct Case {
        XRect r;
        bool empty;
    } cases[] = {{XRect(0, 0, 1, 1), false}, {XRect(5, 0, 5, 10), true}, {XRect(6, 0, 5, 10), true},
                 {XRect(0, 3, 10, 3), true}, {XRect(), true}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.r.IsRectEmpty(), c.empty);
        EXPECT_EQ(c.r.IsRectNull(), c.empty);
        EXPECT_EQ(IsRectEmpty(&c.r), c.empty);
    }
    // Width is not clamped for an inverted rectangle: 5 - 6 = -1. Callers that need a usable size
    // must test for emptiness first.
    EXPECT_EQ(XRect(6, 0, 5, 2).Width(), -1);
}

// Rectangles that merely share an edge do not intersect: in the first case the overlap would run
// from 10 to 10, which is empty.
TEST(Rect, IntersectionZeroesAnEmptyResult) {
    struct Case {
        XRect a, b;
        bool hit;
        XRect out;
    } cases[] = {
        {XRect(0, 0, 10, 10), XRect(10, 0, 20, 10), false, XRect(0, 0, 0, 0)},
        {XRect(0, 0, 10, 10), XRect(5, 5, 15, 15), true, XRect(5, 5, 10, 10)},
        {XRect(-5, -5, 5, 5), XRect(-2, -8, 2, 8), true, XRect(-2, -5, 2, 5)},
        {XRect(0, 0, 10, 10), XRect(20, 20, 30, 30), false, XRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        XRect inPlace = c.a;
        EXPECT_EQ(inPlace.IntersectRect(c.b), c.hit);
        EXPECT_TRUE(SameRect(inPlace, c.out.left, c.out.top, c.out.right, c.out.bottom));
        // Starts with non-zero values so that a miss must really write zeros rather than leave the
        // output alone.
        XRect out(1, 2, 3, 4);
        EXPECT_EQ(IntersectRect(&out, &c.a, &c.b), c.hit);
        EXPECT_TRUE(SameRect(out, c.out.left, c.out.top, c.out.right, c.out.bottom));
        XRect op = c.a;
        EXPECT_EQ(op &= c.b, c.hit);
    }
}

// An empty rectangle is not skipped. XRect() counts as the point 0,0, so it pulls the corner of
// 5,5,10,10 back to the origin.
TEST(Rect, UnionTakesEmptyRectanglesLikeAnyOther) {
    XRect r(5, 5, 10, 10);
    r.UnionRect(XRect());
    EXPECT_TRUE(SameRect(r, 0, 0, 10, 10));
    XRect s(0, 0, 2, 2);
    s |= XRect(-1, 1, 1, 8);
    EXPECT_TRUE(SameRect(s, -1, 0, 2, 8));
}

TEST(Rect, MovesCornersAndCentre) {
    XRect r(0, 0, 10, 10);
    r.OffsetRect(2, -3);
    EXPECT_TRUE(SameRect(r, 2, -3, 12, 7));
    // Inflating moves both opposite edges outwards, so the width grows by twice the amount: 2..12
    // becomes 1..13.
    r.InflateRect(1, 2);
    EXPECT_TRUE(SameRect(r, 1, -5, 13, 9));
    r.DeflateRect(1, 2);
    EXPECT_TRUE(SameRect(r, 2, -3, 12, 7));
    EXPECT_TRUE(OffsetRect(&r, -2, 3));
    InflateRect(&r, -1, -1);
    EXPECT_TRUE(SameRect(r, 1, 1, 9, 9));

    // TopLeft and BottomRight give access to the rectangle's own corners, so writing through them
    // changes it: 9,9 offset by 1,1 becomes 10,10.
    r.TopLeft() = XPoint(-4, -6);
    r.BottomRight().Offset(1, 1);
    EXPECT_TRUE(SameRect(r, -4, -6, 10, 10));
    EXPECT_TRUE(r.TopRight() == XPoint(10, -6));
    EXPECT_TRUE(r.BottomLeft() == XPoint(-4, 10));

    // Halves are cut towards zero: -1.5 gives -1, where an arithmetic shift would give -2.
    EXPECT_TRUE(XRect(-3, -3, 0, 0).GetCenterPoint() == XPoint(-1, -1));
    EXPECT_TRUE(XRect(0, 0, 5, 7).GetCenterPoint() == XPoint(2, 3));
}

// The step is a distance along the line and the result is cut to whole numbers. From 0,0 towards
// 3,4 a step of 1 gives 0.6,0.8, hence 0,0: no movement at all. A step longer than the distance
// overshoots the target, a negative one moves away from it, and equal points give that same point.
TEST(Points, NextPointAndDistance) {
    struct Case {
        XPoint from, to;
        float step;
        XPoint expected;
    } cases[] = {
        {XPoint(0, 0), XPoint(10, 0), 3, XPoint(3, 0)},  {XPoint(0, 0), XPoint(10, 0), 15, XPoint(15, 0)},
        {XPoint(0, 0), XPoint(3, 4), 1, XPoint(0, 0)},   {XPoint(0, 0), XPoint(-3, -4), 5, XPoint(-3, -4)},
        {XPoint(2, 2), XPoint(2, 2), 9, XPoint(2, 2)},   {XPoint(0, 0), XPoint(10, 0), -2, XPoint(-2, 0)},
    };
    for (const Case& c : cases) {
        const XPoint p = GetNextPoint(c.from, c.to, c.step);
        EXPECT_TRUE(p == c.expected) << p.x << "," << p.y;
    }
    // The distance is the sum along both axes, not the straight line: 3 + 4 = 7.
    EXPECT_EQ(RectDistance(XPoint(1, 2), XPoint(-2, 6)), 7);

    XPoint a(1, 2);
    a += XPoint(3, 4);
    EXPECT_TRUE(a == XPoint(4, 6));
    const XSize s = a;
    EXPECT_EQ(s.width, 4);
    EXPECT_EQ(s.height, 6);
}

TEST(Colour, PacksAsAARRGGBBAndIgnoresAlphaWhenComparing) {
    const WPixel fromWord(0x80FF1020u);
    EXPECT_EQ(fromWord.alpha, 0x80);
    EXPECT_EQ(fromWord.red, 0xFF);
    EXPECT_EQ(fromWord.green, 0x10);
    EXPECT_EQ(fromWord.blue, 0x20);
    EXPECT_EQ((uint32_t)fromWord, 0x80FF1020u);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&fromWord);
    EXPECT_EQ(bytes[0], 0x20) << "memory order blue, green, red, alpha";
    EXPECT_EQ(bytes[3], 0x80);

    const WPixel red(255, 0, 0);
    EXPECT_EQ((uint32_t)red, 0xFFFF0000u);
    // Differs in alpha alone, so the two compare as equal.
    EXPECT_FALSE(red != WPixel(255, 0, 0, 0));
    EXPECT_TRUE(red != WPixel(255, 1, 0));
    // The arguments run red, green, blue, alpha, while the word starts with alpha: 0x17F is cut to
    // 7F, 0x1FF and -1 to FF, 0x100 to 00.
    EXPECT_EQ((uint32_t)WPixel(0x1FF, -1, 0x100, 0x17F), 0x7FFFFF00u) << "each value cut to 8 bits";
    int r = 0, g = 0, b = 0;
    fromWord.GetRgb(r, g, b);
    EXPECT_EQ(r * 65536 + g * 256 + b, 0xFF1020);
}

}  // namespace
