/*
 * Checks the viewport arithmetic of ScrollMgr on plain numbers. Most tests build a manager with
 * MakeScroll, make one or more calls and compare the resulting rectangle. With a 400 x 300
 * viewport on the 2000 x 1000 map, the left edge may run from 0 to 1600 and the top from 0 to 700,
 * which is where most expected values come from. One test also installs a GL view, because its
 * visible origin narrows that range.
 */
#include <gtest/gtest.h>

#include "Engine/Director.h"
#include "Engine/Ref.h"
#include "MapView/ScrollMgr.h"

namespace {

// A 2000 x 1000 map with a 400 x 300 viewport at (l, t).
ScrollMgr MakeScroll(int l, int t, int w = 400, int h = 300) {
    ScrollMgr s;
    XRect v(l, t, l + w, t + h);
    s.Create(2000, 1000, &v);
    return s;
}

// The answer tells whether the viewport really moved after clamping, not whether the full distance
// fitted. From left 1590 a scroll by 50 asks for 1640, stops at 1600 and still answers true; from
// 1600 a scroll by 10 ends where it began and answers false.
TEST(ScrollMgr, ScrollClampsAtEveryEdge) {
    struct Case {
        const char* name;
        XPoint start;
        long dx, dy;
        bool moved;
        XPoint end;
    };
    const Case cases[] = {
        {"left from 0", {0, 100}, -10, 0, false, {0, 100}},
        {"left past 0", {30, 100}, -50, 0, true, {0, 100}},
        {"right at edge", {1600, 100}, 10, 0, false, {1600, 100}},
        {"right past edge", {1590, 100}, 50, 0, true, {1600, 100}},
        {"up from 0", {100, 0}, 0, -5, false, {100, 0}},
        {"up past 0", {100, 20}, 0, -50, true, {100, 0}},
        {"down at edge", {100, 700}, 0, 1, false, {100, 700}},
        {"down past edge", {100, 690}, 0, 99, true, {100, 700}},
        {"corner both clamped", {10, 10}, -99, -99, true, {0, 0}},
        {"free move", {100, 100}, 25, -40, true, {125, 60}},
        {"one axis clamped to 0, other moves", {0, 100}, -10, 10, true, {0, 110}},
    };
    for (const Case& c : cases) {
        ScrollMgr s = MakeScroll(c.start.x, c.start.y);
        EXPECT_EQ(c.moved, s.ScrollViewport(c.dx, c.dy)) << c.name;
        const XRect v = s.GetViewportRect();
        EXPECT_EQ(c.end.x, v.left) << c.name;
        EXPECT_EQ(c.end.y, v.top) << c.name;
        // Clamping must shift the viewport, never shrink it, as long as it fits the map.
        EXPECT_EQ(400, v.Width()) << c.name;
        EXPECT_EQ(300, v.Height()) << c.name;
    }
}

TEST(ScrollMgr, ViewportWiderThanMapEndsOnTheRightEdge) {
    ScrollMgr s;
    XRect v(0, 0, 2400, 300);
    s.Create(2000, 1000, &v);
    // Create's adjustment leaves left at 0 and the viewport cut to the map.
    EXPECT_EQ(0, s.GetViewTopX());
    XRect wide(0, 0, 2400, 300);
    s.AdjustViewportPos(wide);
    EXPECT_EQ(0, wide.left);
    EXPECT_EQ(2000, wide.right);
}

TEST(ScrollMgr, AdjustMovesARectangleBackInside) {
    ScrollMgr s = MakeScroll(0, 0);
    struct Case {
        XRect in, out;
    };
    // A rectangle that fits is shifted with its size kept: 1700 to 2100 sticks out by 100 and
    // becomes 1600 to 2000.
    const Case cases[] = {
        {{-50, -20, 350, 280}, {0, 0, 400, 300}},
        {{1700, 800, 2100, 1100}, {1600, 700, 2000, 1000}},
        {{100, 100, 500, 400}, {100, 100, 500, 400}},
        {{-10, 0, 2100, 300}, {0, 0, 2000, 300}},  // wider than the map: cut at the left
    };
    for (const Case& c : cases) {
        XRect r = c.in;
        s.AdjustViewportPos(r);
        EXPECT_EQ(c.out.left, r.left);
        EXPECT_EQ(c.out.top, r.top);
        EXPECT_EQ(c.out.right, r.right);
        EXPECT_EQ(c.out.bottom, r.bottom);
    }
}

TEST(ScrollMgr, VisibleOriginPullsTheFarEdgesIn) {
    engine::AutoreleaseScope scope;
    // A 100 x 100 frame showing the middle of a 200 x 100 design: origin (50, 0).
    engine::GLView* view = engine::GLView::create("scroll");
    view->setFrameSize(100, 100);
    view->setDesignResolutionSize(200, 100, engine::ResolutionPolicy::NoBorder);
    engine::Director::getInstance()->setOpenGLView(view);
    // Made only after the view is set, so that the origin counts. The right limit drops from 2000
    // to 1950, which moves left from 1600 to 1550; the origin's y is 0, so top stays at 700.
    ScrollMgr s = MakeScroll(1600, 700);
    const XRect v = s.GetViewportRect();
    // The director is shared by the whole program, so the view is taken out again before the
    // checks.
    engine::Director::getInstance()->setOpenGLView(nullptr);
    EXPECT_EQ(1550, v.left);
    EXPECT_EQ(1950, v.right);
    EXPECT_EQ(700, v.top);
    EXPECT_EQ(1000, v.bottom);
}

TEST(ScrollMgr, SizeChangeKeepsOrSetsTheCentre) {
    ScrollMgr s = MakeScroll(800, 400);
    // A zero width or height is refused and must leave position and size as they were.
    EXPECT_FALSE(s.NotifyViewportSizeChanged(0, 600, nullptr));
    EXPECT_FALSE(s.NotifyViewportSizeChanged(600, 0, nullptr));
    EXPECT_EQ(800, s.GetViewTopX());
    EXPECT_EQ(400, s.GetViewportWidth());

    // The old centre (1000, 550) is kept.
    EXPECT_TRUE(s.NotifyViewportSizeChanged(200, 100, nullptr));
    EXPECT_EQ(XRect(900, 500, 1100, 600).left, s.GetViewportRect().left);
    EXPECT_EQ(500, s.GetViewTopY());
    EXPECT_EQ(XPoint(1000, 550), s.GetViewportRect().GetCenterPoint());

    // Centred on a point, then pushed inside the map.
    const XPoint centre(1900, 50);
    // Centring gives 1700 to 2100 across and -100 to 200 down; the clamp then shifts this to 1600
    // to 2000 and 0 to 300.
    EXPECT_TRUE(s.NotifyViewportSizeChanged(400, 300, &centre));
    const XRect v = s.GetViewportRect();
    EXPECT_EQ(1600, v.left);
    EXPECT_EQ(0, v.top);
    EXPECT_EQ(2000, v.right);
    EXPECT_EQ(300, v.bottom);
}

// Unlike ScrollViewport, the answer says nothing about movement, so the position has to be checked
// separately.
TEST(ScrollMgr, MoveToAnswersTrueAlsoWhenNothingMoves) {
    ScrollMgr s = MakeScroll(0, 0);
    EXPECT_TRUE(s.MoveViewportTo(0, 0));
    EXPECT_TRUE(s.MoveViewportTo(-40, -40));
    EXPECT_EQ(0, s.GetViewTopX());
    EXPECT_TRUE(s.MoveViewportTo(5000, 250));
    EXPECT_EQ(1600, s.GetViewTopX());
    EXPECT_EQ(250, s.GetViewTopY());
}

}  // namespace
