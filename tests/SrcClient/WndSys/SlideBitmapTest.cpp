/*
 * Drives slide bars and static bitmaps on a test desktop and compares the draw calls, rectangles
 * and script events that result. Slide bars come from form text, get their pictures and are drawn
 * once, since values and drags need a finished layout. Static bitmaps scroll as their background
 * is erased, so the tests count erases to know the distance travelled. The event tests add a
 * script host that records calls, and the flight test moves time by hand with a stepped clock and
 * time axis.
 */
#include <gtest/gtest.h>

#include "ScriptMark.h"
#include "SrcClient/WndSys/ControlsTestSupport.h"
#include "SrcClient/WndSys/SimpleControlsTestSupport.h"
#include "XMainWnd.h"
#include "XSlideBar.h"
#include "XStaticBitmap.h"
#include "support/ScriptTestHost.h"

namespace {

PicResourceEx ReadyPic(const std::string& name, int w, int h) {
    PicResourceEx p(name + ".png");
    p.pic = MakePic(name, w, h);
    return p;
}

class SlideBarTest : public ::testing::Test {
protected:
    // Each call numbers its form file anew, so a load never meets the name of an earlier one. The
    // bar is held by form and handed out as a plain pointer, which is null when the loaded window
    // is not a slide bar.
    XSlideBar* LoadBar(const std::string& keys) {
        form = sys.Load("Data\\Forms\\Slide" + std::to_string(++forms) + ".scp",
                        "Object S:slidebar = 2\n{\nrect = 100,100,220,20\n" + keys + "}\n");
        return dynamic_cast<XSlideBar*>(form.get());
    }
    // The layout is made while drawing, so a test draws once after setting the pictures and before
    // it checks where the block is.
    void Draw(XWindow* w) {
        TextCanvas canvas;
        XRect clip(0, 0, 1024, 768);
        w->OnDraw(&canvas, clip);
    }

    WndSysFixture sys;
    XWindowPtr form;
    int forms = 0;
};

}  // namespace

TEST_F(SlideBarTest, FormMadeBarLaysItsBlockOutOnceBothPicturesKnowTheirSizes) {
    XSlideBar* bar = LoadBar("BarBitmap = Pic\\block.png\npos = 50\n");
    ASSERT_TRUE(bar);
    int lo = -1, hi = -1;
    bar->GetRange(lo, hi);
    EXPECT_EQ(0, lo);
    EXPECT_EQ(100, hi);

    // The track is still loading: no layout yet.
    boost::shared_ptr<PicResource> track(new PicResource("track", "track"));
    bar->SetBitmap(track, nullptr);
    bar->SetBlockBitmap(ReadyPic("block", 20, 30));
    Draw(bar);
    EXPECT_FALSE(bar->IsLaidOut());

    track->SetBitmap(boost::shared_ptr<IBitmap>(new FakeBitmap("track", 220, 10)));
    TextCanvas canvas;
    XRect clip(0, 0, 1024, 768);
    bar->OnDraw(&canvas, clip);
    EXPECT_TRUE(bar->IsLaidOut());
    EXPECT_EQ("100,100,320,130", RectText(bar->GetWindowXRect()));  // the taller block sets the height
    // The travel is 220 - 20 = 200, so value 50 gives 200 * 50 / 100 = 100. The rectangle is
    // relative to the bar, hence the block's draw at x = 200.
    EXPECT_EQ("100,0,120,30", RectText(bar->GetBlockRect()));        // value 50 of 0..100
    EXPECT_EQ(std::vector<std::string>{"part block 200,100 20x30 from=0,0"}, canvas.draws);
    // The track is centred vertically and cut to the clip.
    TextCanvas back;
    XRect part(150, 100, 200, 130);
    // The bar is now 30 high and the track 10, so the track starts (30 - 10) / 2 = 10 lower, at y
    // = 110. A clip starting at x = 150 reads from 50 pixels into it.
    bar->OnEraseBkgnd(&back, part);
    EXPECT_EQ(std::vector<std::string>{"part track 150,110 50x30 from=50,0"}, back.draws);
}

TEST_F(SlideBarTest, ValuesFollowSetPosAndDrags) {
    XSlideBar* bar = LoadBar("range = 0,100\n");
    bar->SetBitmap(MakePic("track", 220, 20), nullptr);
    bar->SetBlockBitmap(ReadyPic("block", 20, 20));
    Draw(bar);
    bar->SetPos(50);
    EXPECT_EQ(100, bar->GetBlockRect().left);
    bar->SetPos(150);
    EXPECT_EQ(100, bar->GetPos());
    EXPECT_EQ(200, bar->GetBlockRect().left);

    // The next SetPos counts from the new low end: 10 is the start of 10..20, so the block goes
    // back to 0.
    bar->SetRange(10, 20, false);  // moves nothing by itself
    EXPECT_EQ(200, bar->GetBlockRect().left);
    bar->SetPos(10);
    EXPECT_EQ(0, bar->GetBlockRect().left);

    // A press on the block, then the block's edge dragged to x = 100: 10 + 100 * 10 / 200.
    Down(sys.desktop, 105, 110);
    EXPECT_EQ(1, bar->GetDragState());
    Move(sys.desktop, 200, 110);
    EXPECT_EQ(15, bar->GetPos());
    EXPECT_EQ(100, bar->GetBlockRect().left);
    // The pointer is 219 right of the bar's left edge, past the 200 of travel, so the value stops
    // at 20 while the drag goes on.
    Move(sys.desktop, 319, 110);  // clamped
    EXPECT_EQ(20, bar->GetPos());
    EXPECT_EQ(1, bar->GetDragState());
    Up(sys.desktop, 319, 110);
    EXPECT_EQ(0, bar->GetDragState());

    // A press that misses the block drags nothing.
    Down(sys.desktop, 150, 110);
    Move(sys.desktop, 110, 110);
    EXPECT_EQ(20, bar->GetPos());
    Up(sys.desktop, 110, 110);

    // An empty range keeps the value.
    bar->SetRange(5, 5, false);
    bar->SetPos(1);
    EXPECT_EQ(20, bar->GetPos());
}

TEST_F(SlideBarTest, BarNotLongerThanItsBlockNeitherDividesByZeroNorMoves) {
    XSlideBar* bar = LoadBar("");
    // Bar and block are both 20 wide, which leaves a travel of 0, the divisor when a drag becomes
    // a value. The value can still be set, but the block has nowhere to go.
    bar->SetWindowRect(XRect(100, 100, 120, 120));
    bar->SetBlockBitmap(ReadyPic("block", 20, 20));
    Draw(bar);  // no track: the bar keeps its own size
    EXPECT_EQ("100,100,120,120", RectText(bar->GetWindowXRect()));
    bar->SetPos(70);
    EXPECT_EQ(70, bar->GetPos());
    EXPECT_EQ(0, bar->GetBlockRect().left);
    Down(sys.desktop, 105, 110);
    Move(sys.desktop, 118, 110);
    Up(sys.desktop, 118, 110);
    EXPECT_EQ(70, bar->GetPos());
    EXPECT_EQ(0, bar->GetBlockRect().left);
}

namespace {

class StaticBitmapTest : public ::testing::Test {
protected:
    boost::shared_ptr<XStaticBitmap> Make(const std::vector<std::pair<std::string, std::string>>& keys) {
        boost::shared_ptr<XStaticBitmap> w(new XStaticBitmap());
        EXPECT_TRUE(w->Create(sys.desktop, book.Make("Bmp", keys), 8));
        return w;
    }
    // One erase is one scroll step: the distance advances by the speed before the picture is
    // drawn, so the first erase already shows a shift.
    std::vector<std::string> Erase(XWindow* w) {
        TextCanvas canvas;
        XRect clip(0, 0, 1024, 768);
        w->OnEraseBkgnd(&canvas, clip);
        return canvas.draws;
    }

    WndSysFixture sys;
    DescBook book;
};

}  // namespace

TEST_F(StaticBitmapTest, ScrollKeysSetFlagsAndSpeeds) {
    // An xscroll key without a speed gives speed 1, yet its value 0 leaves the flag off. A speed
    // of 2 turns the flag on even against xscroll 0, and an explicit speed of 0 is kept beside
    // xscroll 1.
    const struct {
        std::vector<std::pair<std::string, std::string>> keys;
        bool x;
        float speed;
    } cases[] = {
        {{}, false, 0},
        {{{"xscroll", "0"}}, false, 1},
        {{{"xscroll", "0"}, {"xscrollspeed", "2"}}, true, 2},
        {{{"xscroll", "1"}, {"xscrollspeed", "0"}}, true, 0},
    };
    for (const auto& c : cases) {
        auto b = Make(c.keys);
        EXPECT_EQ(c.x, b->IsXScroll());
        EXPECT_EQ(c.speed, b->GetXSpeed());
        sys.desktop->RemoveWindow(b.get());
    }
}

TEST_F(StaticBitmapTest, ScrollingDrawsOneOrTwoPiecesAndWraps) {
    auto b = Make({{"rect", "10,10,60,40"}});  // 60 by 40
    b->SetBitmap(MakePic("sky", 100, 40), nullptr);
    // Still, centred, then at the start offset.
    EXPECT_EQ(std::vector<std::string>{"part sky -10,10 100x40 from=0,0"}, Erase(b.get()));
    b->SetImageStartXPos(7);
    EXPECT_EQ(std::vector<std::string>{"part sky 10,10 100x40 from=7,0"}, Erase(b.get()));
    b->SetImageStartXPos(0);

    b->SetXScrollSpeed(3);
    std::vector<std::string> last;
    for (int i = 1; i <= 13; ++i) last = Erase(b.get());  // distance 39, offset 39
    EXPECT_EQ(std::vector<std::string>{"part sky 10,10 60x40 from=39,0"}, last);
    // At offset 42 the picture has 100 - 42 = 58 columns left, so the last 2 of the window's 60
    // come from its start.
    EXPECT_EQ((std::vector<std::string>{"part sky 10,10 58x40 from=42,0", "part sky 68,10 2x40 from=0,0"}),
              Erase(b.get()));
    // These 19 erases make 33 in all, and the next is the 34th: 34 * 3 = 102. The distance stays
    // 102 while the read offset wraps to 2.
    for (int i = 15; i < 34; ++i) Erase(b.get());
    EXPECT_EQ(std::vector<std::string>{"part sky 10,10 60x40 from=2,0"}, Erase(b.get()));  // distance 102
    EXPECT_FLOAT_EQ(102, b->GetScrollXDistance());

    // Centred variant: the distance itself wraps.
    auto c = Make({{"rect", "0,0,60,40"}, {"xscrollspeed", "3"}});
    c->SetBitmap(MakePic("sea", 100, 40), nullptr);
    for (int i = 0; i < 33; ++i) Erase(c.get());  // 99
    EXPECT_FLOAT_EQ(99, c->GetScrollXDistance());
    Erase(c.get());
    EXPECT_FLOAT_EQ(1, c->GetScrollXDistance());  // 3 less the 2 beyond the width
    auto d = Make({{"rect", "0,0,60,40"}, {"xscrollspeed", "-3"}});
    d->SetBitmap(MakePic("sea", 100, 40), nullptr);
    for (int i = 0; i < 10; ++i) Erase(d.get());  // 30: the picture runs the other way
    EXPECT_EQ(std::vector<std::string>{"part sea 0,0 60x40 from=67,0"}, Erase(d.get()));
    for (int i = 0; i < 3; ++i) Erase(d.get());  // 42
    // The fifteenth erase has moved 45, so reading starts at 100 - 45 = 55; 45 columns remain
    // there and the other 15 wrap round.
    EXPECT_EQ((std::vector<std::string>{"part sea 0,0 45x40 from=55,0", "part sea 45,0 15x40 from=0,0"}),
              Erase(d.get()));
}

TEST_F(StaticBitmapTest, PictureGroupRequestsOnePicturePerCharacterAndAlignsTheRow) {
    auto b = Make({{"rect", "0,0,100,30"}});
    b->SetBmpGroupInfo("1 2 3", "num/", ASX_CENTER);
    ASSERT_EQ(3u, b->GetGroupSize());
    EXPECT_EQ("num/1.png", b->GroupPicture(0).path);
    EXPECT_EQ("num/2.png", b->GroupPicture(1).path);
    EXPECT_EQ("num/3.png", b->GroupPicture(2).path);
    b->GroupPicture(0).pic = MakePic("one", 10, 20);
    b->GroupPicture(1).pic = MakePic("two", 12, 16);
    b->GroupPicture(2).pic = MakePic("three", 8, 20);
    // The widths 10 + 12 + 8 = 30 in a window of 100 start the row at 35. Heights are centred on
    // the tallest picture, so the one 16 high sits (20 - 16) / 2 = 2 lower.
    const std::vector<std::string> row{"pic one 35,0 10x20 clip=0,0,1024,768", "pic two 45,2 12x16 clip=0,0,1024,768",
                                       "pic three 57,0 8x20 clip=0,0,1024,768"};
    EXPECT_EQ(row, Erase(b.get()));
    // Measured once: a picture that changes size later does not move the row.
    b->GroupPicture(0).pic = MakePic("one", 30, 20);
    // The row still starts at 35 and the second picture follows the first one's present width: 35
    // + 30 = 65. Measuring again would give (100 - 50) / 2 + 30 = 55.
    EXPECT_EQ("pic two 65,2 12x16 clip=0,0,1024,768", Erase(b.get())[1]);

    b->SetBmpGroupInfo("45", "n", ASX_RIGHT);
    b->GroupPicture(0).pic = MakePic("four", 10, 10);
    b->GroupPicture(1).pic = MakePic("five", 10, 10);
    EXPECT_EQ("pic four 78,0 10x10 clip=0,0,1024,768", Erase(b.get())[0]);
}

namespace {

class StaticBitmapEventTest : public ::testing::Test {
protected:
    // The host must be running before the form takes a recorder from it. The bitmap is a child of
    // that form, and calls recorded during creation are cleared so that each test counts just its
    // own.
    void SetUp() override {
        ASSERT_TRUE(host.Start());
        sys.provider.script = &host.Host();
        form.reset(new XMainWnd("Bag", host.NewRecorder()));
        ASSERT_TRUE(form->Create(sys.desktop, book.Make("Bag", {{"rect", "0,0,400,400"}}), 10));
        bitmap.reset(new XStaticBitmap());
        ASSERT_TRUE(bitmap->Create(form.get(), book.Make("Star", {{"rect", "0,0,60,40"}}), 11));
        bitmap->SetBitmap(MakePic("star", 100, 40), nullptr);
        bitmap->SetIsShowImageCenter(false);
        host.ClearCalls();
    }
    // The window handles are dropped before the window system closes. The host is declared first
    // and so destroyed last, after the objects that use it.
    void TearDown() override {
        bitmap.reset();
        form.reset();
        WndSystem::CloseWndSys();
    }
    void Erase() {
        TextCanvas canvas;
        XRect clip(0, 0, 1024, 768);
        bitmap->OnEraseBkgnd(&canvas, clip);
    }
    std::string Event(const char* name) {
        return std::string("('") + name + "', " + std::to_string(MakeMark(bitmap.get())) + ", 'Star')";
    }

    ScriptTestHost host;
    WndSysFixture sys;
    DescBook book;
    XWindowPtr form;
    boost::shared_ptr<XStaticBitmap> bitmap;
};

}  // namespace

TEST_F(StaticBitmapEventTest, DistanceMoveEndsAtItsTargetInEitherDirection) {
    // Ten erases of 5 reach 50: nine stop at 45 without an event, the tenth raises it and sets the
    // speed to 0, so it is not raised twice.
    EXPECT_FLOAT_EQ(50, bitmap->MoveScrollXDistance(5, 50));
    for (int i = 0; i < 9; ++i) Erase();
    EXPECT_TRUE(host.Calls().empty());
    Erase();
    EXPECT_EQ(std::vector<std::string>{Event("ScrollDistance_MoveEnd")}, host.Calls());
    EXPECT_FALSE(bitmap->IsDistanceMoving());
    EXPECT_EQ(0, bitmap->GetXSpeed());
    Erase();
    EXPECT_EQ(1u, host.Calls().size());

    // Backward from 50 by 20 ends at 30.
    host.ClearCalls();
    EXPECT_FLOAT_EQ(30, bitmap->MoveScrollXDistance(-4, 20));
    for (int i = 0; i < 4; ++i) Erase();
    EXPECT_TRUE(host.Calls().empty());
    Erase();
    EXPECT_FLOAT_EQ(30, bitmap->GetScrollXDistance());
    EXPECT_EQ(std::vector<std::string>{Event("ScrollDistance_MoveEnd")}, host.Calls());

    // Backward beyond the start: the distance stops at 0 and the move ends there.
    host.ClearCalls();
    // The returned target is 30 - 70 = -40, but the distance is already 0 after 30 / 2 = 15
    // erases.
    EXPECT_FLOAT_EQ(-40, bitmap->MoveScrollXDistance(-2, 70));
    for (int i = 0; i < 14; ++i) Erase();
    EXPECT_TRUE(host.Calls().empty());
    Erase();
    EXPECT_FLOAT_EQ(0, bitmap->GetScrollXDistance());
    EXPECT_EQ(std::vector<std::string>{Event("ScrollDistance_MoveEnd")}, host.Calls());
    EXPECT_FALSE(bitmap->IsDistanceMoving());

    // A new speed ends a distance move without an event.
    host.ClearCalls();
    bitmap->MoveScrollXDistance(1, 10);
    bitmap->SetXScrollSpeed(1);
    for (int i = 0; i < 20; ++i) Erase();
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(StaticBitmapEventTest, FlightMovesRestsAndEndsWithItsEvent) {
    // Both exist before the flight starts: the clock decides when a rest is over, and the axis
    // holds the flight's timer until the test fires it.
    SteppedClock clock;
    SteppedTimeAxis axis;
    std::vector<tagWndImageEffect> stops(2);
    stops[0].posX = 0;
    stops[0].posY = 0;
    stops[0].flySpeed = 30;
    stops[0].pointAlpha = 100;
    stops[0].alphaSpeed = 50;
    stops[0].pointScal = 0.5f;
    stops[0].scalSpeed = 0.3f;
    stops[1].posX = 60;
    stops[1].posY = 80;  // 100 away
    stops[1].pointAlpha = 255;
    stops[1].pointScal = 1;
    stops[1].pointRotation = 90;
    stops[1].pointStayTime = 500;

    bitmap->SetFlyImgEffectInfo({stops[0]});  // one stop is stored but never starts
    EXPECT_FALSE(bitmap->IsFlying());

    bitmap->SetFlyImgEffectInfo(stops);
    ASSERT_TRUE(axis.Has(bitmap.get(), 0));
    EXPECT_EQ("fly bmp timer", axis.Find(bitmap.get(), 0)->name);
    EXPECT_EQ(60u, axis.Find(bitmap.get(), 0)->interval);
    EXPECT_EQ(100, bitmap->GetDrawCxt().alpha);

    axis.Fire(bitmap.get(), 0);
    // The target is 100 away, so a step of 30 moves 30 * 0.6 = 18 across and 30 * 0.8 = 24 down.
    // Alpha gains 50 and the scale 0.3 in the same tick.
    EXPECT_EQ("18,24,78,64", RectText(bitmap->GetWindowXRect()));
    EXPECT_EQ(150, bitmap->GetDrawCxt().alpha);
    EXPECT_FLOAT_EQ(0.8f, bitmap->GetDrawCxt().scaleX);
    axis.Fire(bitmap.get(), 0);
    EXPECT_EQ("36,48,96,88", RectText(bitmap->GetWindowXRect()));
    EXPECT_EQ(200, bitmap->GetDrawCxt().alpha);
    EXPECT_FLOAT_EQ(1, bitmap->GetDrawCxt().scaleY);  // kept at the stop's scale
    axis.Fire(bitmap.get(), 0);  // 90 of 100 done, the rest is under one step: arrives
    EXPECT_EQ("60,80,120,120", RectText(bitmap->GetWindowXRect()));
    EXPECT_EQ(255, bitmap->GetDrawCxt().alpha);
    EXPECT_FLOAT_EQ(90, bitmap->GetDrawCxt().rotation);

    // The rest has to be exceeded: 500 ms is not enough, 501 is.
    clock.Advance(500);
    axis.Fire(bitmap.get(), 0);
    EXPECT_TRUE(host.Calls().empty());
    clock.Advance(1);
    axis.Fire(bitmap.get(), 0);
    EXPECT_EQ(std::vector<std::string>{Event("StaticBitmap_FlyEnd")}, host.Calls());
    // Non-negative closing speeds: the next tick ends the flight and its timer.
    axis.Fire(bitmap.get(), 0);
    EXPECT_FALSE(bitmap->IsFlying());
    EXPECT_FALSE(axis.Has(bitmap.get(), 0));
    EXPECT_EQ(1u, host.Calls().size());
}
