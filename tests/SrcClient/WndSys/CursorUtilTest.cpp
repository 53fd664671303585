// The drag cursor (frames, timer, item drawing) and the window drawing helpers.
#include <gtest/gtest.h>

#include <algorithm>

#include "SrcClient/WndSys/ControlsTestSupport.h"
#include "XCursor.h"
#include "XWinUtil.h"

namespace {

// A bitmap whose parts are bitmaps of their own size.
class CuttableBitmap : public FakeBitmap {
public:
    using FakeBitmap::FakeBitmap;
    // The x of the cut goes into the part's name and the requested size becomes its size, so a
    // test can see which piece was taken and how large it is.
    boost::shared_ptr<IBitmap> SubBitmap(int x, int, int w, int h) override {
        return boost::shared_ptr<IBitmap>(new FakeBitmap(name + "@" + std::to_string(x), w, h));
    }
};

// Release only counts and deletes nothing, so tests can keep items on the stack.
class Item : public ICursorItem {
public:
    boost::shared_ptr<IBitmap> picture;
    XPoint offset{-1, -1};
    bool drawSelf = false;
    int releases = 0;
    std::vector<XPoint> drawnAt;
    boost::shared_ptr<IBitmap> GetCursorBitmap(XPoint& o) override {
        // An offset of (-1, -1) leaves the caller's value untouched, which is how the item asks to
        // be centred.
        if (offset.x != -1 || offset.y != -1) o = offset;
        return picture;
    }
    void Release() override { ++releases; }
    bool IsDrawSelf() override { return drawSelf; }
    void DrawAt(ICanvas*, const XPoint& pt) override { drawnAt.push_back(pt); }
};

class CursorTest : public ::testing::Test {
protected:
    // The destructor body runs before the members are destroyed, so the item is cleared while sys
    // and axis still exist. Items local to a test are already gone by then, so such a test has to
    // clear the cursor item in its own body.
    ~CursorTest() override { XCursor::SetCursorItem(nullptr); }
    SteppedTimeAxis axis;
    WndSysFixture sys;
};

}  // namespace

TEST_F(CursorTest, FramesCycleOnTheTimerAndAZeroFrameCountIsOneFrame) {
    XCursor* cursor = new XCursor();
    // Without a bitmap Create fails and the id stays -1; SetBitmap has to come first.
    EXPECT_FALSE(cursor->Create(3, "c", 0, true, 5, 50, XPoint(), true));
    EXPECT_EQ(-1, cursor->GetCursorID());
    cursor->SetBitmap(boost::shared_ptr<IBitmap>(new CuttableBitmap("strip", 100, 20)));
    ASSERT_TRUE(cursor->Create(3, "c", 0, true, 5, 50, XPoint(), true));
    cursor->PlayAnimate(true);
    cursor->PlayAnimate(true);
    ASSERT_TRUE(axis.Has(cursor, 0));
    EXPECT_EQ("void XCursor::PlayAnimate(bool)", axis.Find(cursor, 0)->name);
    // Two calls to PlayAnimate(true) leave a single "set" entry, so playing again does not restart
    // a running timer.
    EXPECT_EQ(1, std::count(axis.log.begin(), axis.log.end(), "set 0 50"));
    std::vector<int> frames;
    for (int i = 0; i < 6; ++i) {
        axis.Fire(cursor, 0);
        frames.push_back(cursor->GetCurFrame());
    }
    // Each firing advances one frame from 0, and the fifth wraps from 4 back to 0.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 0, 1}), frames);
    EXPECT_EQ(5u, cursor->GetFrameCount());
    // Hiding also stops the animation and rewinds it, here from frame 1 to 0.
    cursor->Show(false);
    EXPECT_FALSE(cursor->IsPlaying());
    EXPECT_EQ(0, cursor->GetCurFrame());
    cursor->PlayAnimate(true);
    // Release must take the running timer off the axis, or the axis would go on calling a released
    // sink. After this the pointer serves only as a key for the lookup.
    cursor->Release();
    EXPECT_FALSE(axis.Has(cursor, 0));

    XCursor none;
    none.SetBitmap(boost::shared_ptr<IBitmap>(new CuttableBitmap("one", 30, 20)));
    ASSERT_TRUE(none.Create(1, "c", 0, true, 0, 50, XPoint(), true));
    RecordingCanvas canvas;
    none.OnDraw(&canvas);  // cuts the picture as one frame instead of dividing by zero
    EXPECT_EQ(1u, none.GetFrameCount());
    EXPECT_EQ(30, none.GetMouseSize().width);
}

TEST_F(CursorTest, ItemPictureIsCentredOrPlacedByItsOffset) {
    // The press and the move put the mouse at (200, 150), the point the drawings below are
    // measured from.
    Down(sys.desktop, 100, 100);
    Move(sys.desktop, 200, 150);
    Item item;
    item.picture.reset(new FakeBitmap("item", 40, 20));
    XCursor::SetCursorItem(&item);
    XCursor cursor;
    RecordingCanvas canvas;
    cursor.OnDraw(&canvas);
    item.offset = XPoint(5, 6);
    cursor.OnDraw(&canvas);
    item.drawSelf = true;
    cursor.OnDraw(&canvas);
    // Centred, the 40x20 picture starts at 200 - 20 = 180 and 150 - 10 = 140. With the offset (5,
    // 6) it starts at 200 - 5 = 195 and 150 - 6 = 144. The third draw adds no entry, since an item
    // that draws itself gets DrawAt with the mouse point instead.
    EXPECT_EQ((std::vector<std::string>{"pic item 180,140 40x20 clip=0,0,0,0", "pic item 195,144 40x20 clip=0,0,0,0"}),
              canvas.draws);
    ASSERT_EQ(1u, item.drawnAt.size());
    EXPECT_EQ(200, item.drawnAt[0].x);

    Item next;
    // XCursor and WndSystem work on the same item: setting another one here releases the one set
    // through XCursor. Clearing it below releases next once and leaves the count of the first item
    // alone.
    WndSystem::GetInstance()->SetCursorItem(&next);
    EXPECT_EQ(1, item.releases);
    EXPECT_EQ(&next, WndSystem::GetInstance()->GetCursorItem());
    XCursor::SetCursorItem(nullptr);
    EXPECT_EQ(1, item.releases);
    EXPECT_EQ(1, next.releases);
    Up(sys.desktop, 200, 150);
}

TEST(WinUtilTest, AlignPlacesAgainstTheReference) {
    XWindowPtr ref(new XWindow()), w(new XWindow());
    // The window is 50x20, and the fraction is a share of the reference's size added to the
    // position. Align 7 puts bottom on bottom, 50 - 20 = 30, plus the offset 3 gives 33. Align 9
    // centres vertically at 15, plus 0.5 * 50 gives 40.
    struct Case {
        int align;
        long offset;
        float fraction;
        XRect refRect;
        XPoint expect;
    } cases[] = {
        {1, 0, 0, XRect(10, 10, 110, 60), XPoint(110, 5)},   // left edge on the right edge, top kept
        {8, 0, 0, XRect(0, 0, 101, 50), XPoint(25, 5)},      // 25.5 truncated
        {2, 0, -0.025f, XRect(0, 0, 100, 50), XPoint(-52, 5)},  // -52.5 toward zero
        {7, 3, 0, XRect(0, 0, 100, 50), XPoint(5, 33)},
        {9, 0, 0.5f, XRect(0, 0, 100, 50), XPoint(5, 40)},
        {10, 0, 0, XRect(0, 0, 100, 50), XPoint(5, 5)},      // places nothing
    };
    for (const Case& c : cases) {
        ref->SetWindowRect(c.refRect);
        // The window goes back to (5, 5) before each case, so a 5 in the expected point means that
        // axis was left alone.
        w->SetWindowRect(XRect(5, 5, 55, 25));
        XWinUtil::AlignWindow(ref.get(), w.get(), XWinUtil::enXUAlign(c.align), c.offset, c.fraction);
        EXPECT_EQ(c.expect.x, w->GetWindowXRect().left) << c.align;
        EXPECT_EQ(c.expect.y, w->GetWindowXRect().top) << c.align;
    }
    XPoint pivot(100, 100);
    w->SetWindowRect(XRect(110, 120, 150, 130));
    // Relative to the pivot, x and y change places and (1, 2) is added: left 10 and top 20 become
    // top 10 and left 20, then 12 and 21. The 40x10 window ends up 10x40.
    XWinUtil::TurnRAnglePos(w.get(), pivot, 1, 2);
    EXPECT_EQ("121,112,131,152", RectText(w->GetWindowXRect()));
}

TEST(WinUtilTest, ClippedBitmapsBoxesAndCentring) {
    boost::shared_ptr<IBitmap> b(new FakeBitmap("b", 20, 10));
    RecordingCanvas canvas;
    XWinUtil::DrawBitmap(&canvas, 10, 10, XRect(15, 0, 100, 100), b);  // 5 columns cut on the left
    // This clip does not touch the picture at all, so nothing is drawn and the list below has
    // three entries for four calls.
    XWinUtil::DrawBitmap(&canvas, 10, 10, XRect(200, 200, 300, 300), b);
    XWinUtil::DrawBitmap(&canvas, 0, 0, XRect(0, 0, 100, 100), b, XRect(2, 2, 8, 6));
    XWinUtil::DrawBox(&canvas, 0, 0, 50, 50, XRect(40, 40, 100, 100), WPixel(1, 2, 3), 128);
    EXPECT_EQ((std::vector<std::string>{"pic b 15,10 15x10 clip=0,0,0,0", "pic b 0,0 6x4 clip=0,0,0,0",
                                        "box  40,40 10x10 clip=0,0,0,0"}),
              canvas.draws);
    // A picture wider than the area gets a negative start, (10 - 20) / 2 = -5, so it overhangs
    // equally on both sides.
    const XPoint p = XWinUtil::CenterImage(XRect(0, 0, 10, 10), b);
    EXPECT_EQ(-5, p.x);
    EXPECT_EQ(0, p.y);
    XRect r(100, 100, 110, 120);
    // The centring distance is added to the rectangle's own position: (30 - 10) / 2 = 10 and (40 -
    // 20) / 2 = 10 move it from (100, 100) to (110, 110), its size unchanged.
    XWinUtil::CenterRect(r, XRect(0, 0, 30, 40));
    EXPECT_EQ("110,110,120,130", RectText(r));
}

namespace {
class LineCanvas : public RecordingCanvas {
public:
    std::vector<std::string> lines;
    bool DrawLine(const XPoint& a, const XPoint& b, WPixel c, unsigned long, int) override {
        // The mask drops the top byte of the colour, so the expected numbers hold just the three
        // colour channels: 9474192 is 144 in each and 6316128 is 96.
        lines.push_back(std::to_string(a.x) + "," + std::to_string(a.y) + "-" + std::to_string(b.x) + "," +
                        std::to_string(b.y) + " " + std::to_string(uint32_t(c) & 0xFFFFFF));
        return true;
    }
};
}  // namespace

TEST(WinUtilTest, ProgressBarFillsLinesWithShadedEdges) {
    // The fill starts at x = 1 and takes its share of the width less a pixel at each side: 50 % of
    // 98 is 49, so the line runs from 1 to 50. One line is drawn per inner row, height - 2 of
    // them, and edged darkens the first and last to two thirds, 144 to 96.
    struct Case {
        int width, height, percent;
        bool edged;
        std::vector<std::string> lines;
    } cases[] = {
        {100, 3, 1, false, {"1,1-5,1 9474192"}},   // 1 % is at least 4 pixels
        {100, 3, 0, false, {"1,1-1,1 9474192"}},   // 0 % stays 0
        {100, 5, 50, true, {"1,1-50,1 6316128", "1,2-50,2 9474192", "1,3-50,3 6316128"}},
    };
    for (const Case& c : cases) {
        LineCanvas canvas;
        XWinUtil::SDrawPB bar;
        bar.width = c.width;
        bar.height = c.height;
        bar.percent = c.percent;
        bar.barColor = WPixel(144, 144, 144);
        bar.edged = c.edged;
        // The default XRect cuts nothing off: the box is expected at full size and the lines at
        // full length.
        XWinUtil::DrawProgressBar(&canvas, 0, 0, XRect(), bar);
        EXPECT_EQ(c.lines, canvas.lines) << c.percent;
        EXPECT_EQ("box  0,0 " + std::to_string(c.width) + "x" + std::to_string(c.height) + " clip=0,0,0,0",
                  canvas.draws.at(0));
    }
}
