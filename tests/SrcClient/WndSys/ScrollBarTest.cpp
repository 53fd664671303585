// The scroll bar's settling timer on a stepped clock: bounce back past the far end,
// fling speed from the release, snapping to item boundaries; its layout and strip.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "SrcClient/WndSys/ControlsTestSupport.h"
#include "XScrollBar.h"

namespace {

class ScrollBarTest : public ::testing::Test {
protected:
    ScrollBarTest() : bar(new XScrollBar()) {
        bar->SetStyle(XScrollBar::STYLE_VERT);
        bar->SetWindowRect(XRect(0, 0, 12, 200));
        bar->SetScrollRange(0, 1000, false);
        bar->SetPageHeight(300);  // far end at 300 - 1000 = -700
    }

    // Ticks until the bar stops its timer; the moves of each tick.
    std::vector<int> Settle(int limit = 2000) {
        std::vector<int> moves;
        while (axis.Has(bar.get(), 0) && int(moves.size()) < limit) {
            const int before = bar->GetScrollPos();
            axis.Fire(bar.get(), 0);
            moves.push_back(bar->GetScrollPos() - before);
        }
        return moves;
    }

    // A press at `from` and a release at `to` `ms` later.
    void Gesture(XPoint from, XPoint to, int64_t ms) {
        bar->OnMouseDown(1, 0, from);
        clock.Advance(ms);
        bar->OnMouseUp(1, 0, to);
    }

    SteppedTimeAxis axis;
    SteppedClock clock;
    boost::shared_ptr<XScrollBar> bar;
};

}  // namespace

TEST_F(ScrollBarTest, PulledPastTheFarEndEasesBackInShrinkingStepsAndStops) {
    bar->SetScrollPos(-750, true);
    bar->CreateTimer();
    std::vector<int> expect = {3, 3};
    expect.insert(expect.end(), 8, 2);
    expect.insert(expect.end(), 28, 1);
    EXPECT_EQ(expect, Settle());
    EXPECT_EQ(-700, bar->GetScrollPos());
    EXPECT_FALSE(axis.Has(bar.get(), 0));

    bar->SetScrollPos(-1000, true);
    bar->CreateTimer();
    const std::vector<int> far = Settle();
    ASSERT_GE(far.size(), 6u);
    EXPECT_EQ(std::vector<int>(6, 15), std::vector<int>(far.begin(), far.begin() + 6));
    EXPECT_EQ(-700, bar->GetScrollPos());
}

TEST_F(ScrollBarTest, InsetsAndContentThatFitsRestAtTheirEnds) {
    bar->SetScrollOffset(10, 20);
    bar->SetScrollPos(-750, true);
    bar->CreateTimer();
    Settle();
    EXPECT_EQ(-720, bar->GetScrollPos());  // far end less the end inset

    bar->SetScrollPos(40, true);  // above 0: back to the start inset
    bar->CreateTimer();
    Settle();
    EXPECT_EQ(10, bar->GetScrollPos());

    bar->SetPageHeight(2000);  // content fits: below 0 goes back to minus the end inset
    bar->SetScrollPos(-100, true);
    bar->CreateTimer();
    Settle();
    EXPECT_EQ(-20, bar->GetScrollPos());
}

TEST_F(ScrollBarTest, ReleaseSpeedDrivesAFlingThatDecays) {
    bar->SetScrollPos(-100, true);
    Gesture(XPoint(5, 150), XPoint(5, 100), 100);  // 50 px upwards in 100 ms
    EXPECT_FLOAT_EQ(0.5f, bar->GetSpeed());
    EXPECT_EQ(2, bar->GetDirection());
    ASSERT_TRUE(axis.Has(bar.get(), 0));
    EXPECT_EQ(5u, axis.Find(bar.get(), 0)->interval);
    axis.Fire(bar.get(), 0);
    EXPECT_EQ(-104, bar->GetScrollPos());
    EXPECT_FLOAT_EQ(0.4875f, bar->GetSpeed());

    Gesture(XPoint(5, 150), XPoint(5, 120), 100);  // 0.3 px/ms is below 0.4
    EXPECT_EQ(0.0f, bar->GetSpeed());
    EXPECT_EQ(2, bar->GetDirection());
}

TEST_F(ScrollBarTest, ReleaseInThePressMillisecondCountsAsOneMillisecond) {
    struct Case {
        XPoint to;
        float speed;
    } cases[] = {
        {XPoint(5, 160), 10.0f},    // 10 px in the press's millisecond
        {XPoint(5, 2150), 2000.0f}, // farther than the distance table reaches
    };
    for (const Case& c : cases) {
        bar->SetScrollPos(-300, true);
        Gesture(XPoint(5, 150), c.to, 0);
        EXPECT_TRUE(std::isfinite(bar->GetSpeed()));
        EXPECT_FLOAT_EQ(c.speed, bar->GetSpeed());
        EXPECT_EQ(3, bar->GetDirection());
        axis.Fire(bar.get(), 0);  // the fling step stays inside the int range
        EXPECT_EQ(int(-300 + c.speed * 8), bar->GetScrollPos());
        // Past the near end it comes back to the start.
        const std::vector<int> moves = Settle(200000);
        EXPECT_EQ(0, bar->GetScrollPos());
        EXPECT_FALSE(axis.Has(bar.get(), 0));
    }
}

TEST_F(ScrollBarTest, SnapsToTheItemBoundaryByTheReleaseDirection) {
    struct Case {
        XPoint to;  // release point for a press at (5, 150)
        int from;
        int target;
    } cases[] = {
        {XPoint(5, 140), -130, -100},  // upwards, 30 < 100 / 3: back to the passed boundary
        {XPoint(5, 140), -140, -200},  // upwards, 40: on to the next
        {XPoint(5, 160), -160, -100},  // downwards, 60 < 200 / 3
        {XPoint(5, 160), -170, -200},
    };
    bar->SetItemWidth(100);
    for (const Case& c : cases) {
        Gesture(XPoint(5, 150), c.to, 100);  // too slow to fling
        ASSERT_EQ(0.0f, bar->GetSpeed());
        bar->SetScrollPos(c.from, true);
        axis.Fire(bar.get(), 0);
        EXPECT_EQ(c.target, bar->GetTarget()) << "from " << c.from;
        EXPECT_EQ(c.from, bar->GetScrollPos());
        Settle();
        EXPECT_EQ(c.target, bar->GetScrollPos()) << "from " << c.from;
        EXPECT_EQ(INT_MAX, bar->GetTarget());
    }
}

TEST_F(ScrollBarTest, DragMovesByThePointerAndAPressStopsSettling) {
    bar->SetScrollPos(-100, true);
    bar->OnMouseDown(1, 0, XPoint(5, 100));
    bar->OnMouseMove(1, 0, XPoint(5, 90));
    bar->OnMouseMove(1, 0, XPoint(5, 70));
    EXPECT_EQ(-130, bar->GetScrollPos());
    bar->OnMouseMove(0, 0, XPoint(5, 10));  // not the pressed pointer
    EXPECT_EQ(-130, bar->GetScrollPos());
    clock.Advance(200);
    bar->OnMouseUp(1, 0, XPoint(5, 70));
    ASSERT_TRUE(axis.Has(bar.get(), 0));
    bar->OnMouseDown(1, 0, XPoint(5, 70));
    EXPECT_FALSE(axis.Has(bar.get(), 0));

    bar->SetEnabled(false);
    bar->OnMouseMove(1, 0, XPoint(5, 0));
    EXPECT_EQ(-130, bar->GetScrollPos());
}

TEST_F(ScrollBarTest, LayoutAndStrip) {
    bar->GetContext().button = XSize(12, 16);
    bar->SetScrollRange(0, 100, false);
    bar->SetVisibleCount(10);
    bar->SetScrollPos(0, true);
    EXPECT_EQ("0,16,12,41", RectText(bar->GetBlockRect()));  // max(168 * 10 / 110, 16, 25) = 25

    XScrollBar::SXScrollBarContext& m = bar->GetContext();
    m.trackCap = XSize(12, 4);
    m.trackTile = XSize(12, 50);
    m.blockCap = XSize(12, 4);
    m.blockTile = XSize(12, 10);
    bar->SetBitmap(MakePic("strip", 144, 60), nullptr);
    RecordingCanvas canvas;
    XRect clip(0, 0, 12, 200);
    bar->OnDraw(&canvas, clip);
    const std::vector<std::string> expect = {
        "pic strip 0,3 12x16 clip=0,0,0,0",     // before-button, frame 0
        "pic strip -1,16 12x4 clip=0,0,0,0",    // track: top cap
        "pic strip -1,20 12x50 clip=0,0,0,0",   // three whole tiles of 50 in 168 - 8
        "pic strip -1,70 12x50 clip=0,0,0,0",
        "pic strip -1,120 12x50 clip=0,0,0,0",
        "pic strip -1,170 12x10 clip=0,0,0,0",  // the rest of 10 above the bottom cap
        "pic strip -1,180 12x4 clip=0,0,0,0",   // bottom cap
        "pic strip -1,16 12x4 clip=0,0,0,0",    // block: caps and one tile of 10, rest 7
        "pic strip -1,20 12x10 clip=0,0,0,0",
        "pic strip -1,30 12x7 clip=0,0,0,0",
        "pic strip -1,37 12x4 clip=0,0,0,0",
        "pic strip -1,180 12x16 clip=0,0,0,0",  // after-button
    };
    EXPECT_EQ(expect, canvas.draws);

    canvas.draws.clear();
    bar->SetStyle(XScrollBar::STYLE_HORZ);
    bar->OnDraw(&canvas, clip);
    EXPECT_TRUE(canvas.draws.empty());
}
