/*
 * Checks a picture viewer that scrolls, drags and fades its picture, and a flip window whose page
 * buttons show one bound window at a time. The viewer tests set a picture, move it and compare
 * offsets, margins and recorded draws. The flip tests load two page windows first, build the flip
 * window from form text, bind buttons to window ids and then call the press handler directly.
 * Where the page lands follows from the flip window's rectangle together with its direction or
 * location setting.
 */
#include <gtest/gtest.h>

#include "FlipWnd.h"
#include "SrcClient/WndSys/ControlsTestSupport.h"
#include "SrcClient/WndSys/SimpleControlsTestSupport.h"
#include "XButton.h"
#include "XControl.h"
#include "XPicViewer.h"
#include "script/IResScript.h"

namespace {

class PicViewerTest : public ::testing::Test {
protected:
    boost::shared_ptr<XPicViewer> Make(const char* rect) {
        boost::shared_ptr<XPicViewer> v(new XPicViewer());
        EXPECT_TRUE(v->Create(sys.desktop, book.Make("View", {{"rect", rect}}), 4));
        return v;
    }
    std::vector<std::string> Erase(XWindow* w, XRect clip) {
        TextCanvas canvas;
        w->OnEraseBkgnd(&canvas, clip);
        return canvas.draws;
    }

    WndSysFixture sys;
    DescBook book;
};

std::string P(const XPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

}  // namespace

TEST_F(PicViewerTest, LargePictureIsCentredAndScrollsWithinItsLimits) {
    auto v = Make("0,0,100,100");
    v->ScrollImage(5, 5);  // no picture: nothing
    EXPECT_EQ("0,0", P(v->GetImageOffset()));
    v->SetBitmap(MakePic("map", 300, 200), false, 0);
    // A picture larger than the view starts at half the excess: (300 - 100) / 2 = 100 and (200 -
    // 100) / 2 = 50.
    EXPECT_EQ("100,50", P(v->GetImageOffset()));
    EXPECT_EQ("0,0", P(v->GetMargin()));
    // Offsets run from 0 to the excess, 200 across and 100 down, so 100 + 500 stops at 200 and 50
    // - 500 at 0.
    v->ScrollImage(500, -500);
    EXPECT_EQ("200,0", P(v->GetImageOffset()));
    // The given picture point goes to the middle of the view: 150 - 50 = 100 and 100 - 50 = 50.
    v->ScrollToCenter(150, 100);
    EXPECT_EQ("100,50", P(v->GetImageOffset()));
    v->ScrollToCenter(0, 0);
    EXPECT_EQ("0,0", P(v->GetImageOffset()));

    // A drag step from (50, 50) to (40, 45) scrolls by (10, 5): the picture follows the finger.
    v->CenterImage();
    Down(sys.desktop, 50, 50);
    EXPECT_TRUE(v->IsDragging());
    Move(sys.desktop, 40, 45);
    EXPECT_EQ("110,55", P(v->GetImageOffset()));
    Up(sys.desktop, 40, 45);
    EXPECT_FALSE(v->IsDragging());
    Move(sys.desktop, 10, 10);
    EXPECT_EQ("110,55", P(v->GetImageOffset()));

    EXPECT_EQ((std::vector<std::string>{"box  10,20 30x40 clip=0,0,0,0", "part map 10,20 30x40 from=110,55"}),
              Erase(v.get(), XRect(10, 20, 40, 60)));
}

TEST_F(PicViewerTest, SmallPictureSitsAtItsMarginsAndPointsConvertBothWays) {
    auto v = Make("50,40,100,100");
    v->SetBitmap(MakePic("icon", 80, 60), false, 0);
    EXPECT_EQ("0,0", P(v->GetImageOffset()));
    EXPECT_EQ("10,20", P(v->GetMargin()));
    v->ScrollImage(30, 30);
    EXPECT_EQ("0,0", P(v->GetImageOffset()));
    // The window's corner plus the margin: 50 + 10 = 60 and 40 + 20 = 60. The way back subtracts
    // the same sums.
    EXPECT_EQ("60,60", P(v->ImageToScreen(XPoint(0, 0))));
    EXPECT_EQ("5,7", P(v->ScreenToImage(XPoint(65, 67))));

    // Large picture scrolled: the conversions undo each other.
    auto big = Make("50,40,100,100");
    big->SetBitmap(MakePic("map", 300, 200), false, 0);
    // Here the scroll offset counts instead of a margin: 120 - 100 + 50 = 70 and 70 - 50 + 40 =
    // 60.
    const XPoint on = big->ImageToScreen(XPoint(120, 70));
    EXPECT_EQ("70,60", P(on));
    EXPECT_EQ("120,70", P(big->ScreenToImage(on)));

    // Text at a picture point, cut to the clip; nothing when it misses.
    FixedFont font(5);
    TextCanvas canvas;
    // Four characters of 5 pixels reach from 70 to 90 and the clip cuts them at 80. The second
    // clip ends at 60, left of the text, so that call draws nothing.
    big->DrawString(&canvas, &font, XRect(0, 0, 80, 200), XPoint(120, 70), "abcd", WPixel(1, 1, 1), WPixel(2, 2, 2));
    big->DrawString(&canvas, &font, XRect(0, 0, 60, 60), XPoint(120, 70), "abcd", WPixel(1, 1, 1), WPixel(2, 2, 2));
    EXPECT_EQ(std::vector<std::string>{"text 'abcd' 70,60 1,1,1 clip=70,60,80,70"}, canvas.Texts());
}

TEST_F(PicViewerTest, PreviousPictureFadesOutOverTheDuration) {
    // The clock is in place before the fade starts, since the fade's progress is read from it.
    SteppedClock clock;
    auto v = Make("0,0,100,100");
    v->SetBitmap(MakePic("old", 100, 100), false, 0);
    v->SetBitmap(MakePic("new", 100, 100), true, 1000);
    ASSERT_TRUE(v->GetPreviousPicture());
    clock.Advance(500);
    // The new picture is drawn at full strength and the old one over it; halfway through the 1000
    // ms the old one has about half its alpha left.
    EXPECT_EQ((std::vector<std::string>{"box  0,0 100x100 clip=0,0,0,0", "part new 0,0 100x100 from=0,0",
                                        "part old 0,0 100x100 from=0,0 alpha=128"}),
              Erase(v.get(), XRect(0, 0, 100, 100)));
    clock.Advance(500);
    EXPECT_EQ(2u, Erase(v.get(), XRect(0, 0, 100, 100)).size());
    EXPECT_FALSE(v->GetPreviousPicture());

    // A fade of 0 ms (or less) shows the new picture at once instead of dividing by zero.
    v->SetBitmap(MakePic("next", 100, 100), true, 0);
    EXPECT_FALSE(v->GetPreviousPicture());
    v->SetBitmap(MakePic("last", 100, 100), true, -5);
    EXPECT_FALSE(v->GetPreviousPicture());
    EXPECT_EQ(2u, Erase(v.get(), XRect(0, 0, 100, 100)).size());
}

namespace {

const char* const kFlipForm =
    "Object Flip:window = 20\n{\nrect = 100,300,100,30\nShowDir = 2\n"
    "Object Pages:FlipPage = 0\n{\nrect = 100,300,100,30\n"
    "Object P1:button = 1\n{\nrect = 100,300,50,30\n}\n"
    "Object P2:button = 2\n{\nrect = 150,300,50,30\n}\n"
    "Object P3:button = 3\n{\nrect = 150,300,50,30\n}\n}\n}\n";

class FlipWndTest : public ::testing::Test {
protected:
    // The pages must exist before a button is bound, because binding names a window by its id: 31
    // is 80 wide, 32 is 90.
    void SetUp() override {
        page1 = sys.Load("Data\\Forms\\Page1.scp", "Object Page1:window = 31\n{\nrect = 0,0,80,120\n}\n");
        page2 = sys.Load("Data\\Forms\\Page2.scp", "Object Page2:window = 32\n{\nrect = 0,0,90,120\n}\n");
        ASSERT_TRUE(page1 && page2);
    }
    boost::shared_ptr<FlipWnd> MakeFlip(const std::string& text) {
        sys.provider.scripts.files["Data\\Forms\\Flip.scp"] = text;
        // The script is kept in a member because obj is a plain pointer into it, which has to stay
        // valid while Create reads it.
        script = sys.provider.scripts.LoadResScript("Data\\Forms\\Flip.scp", false, false, false, false);
        boost::shared_ptr<FlipWnd> flip(new FlipWnd());
        IResObject* obj = script ? script->GetResObjectRoot()->GetSubObjectByIndex(0, false) : nullptr;
        EXPECT_TRUE(flip->Create(WndSystem::GetInstance(), sys.desktop, obj, 20));
        return flip;
    }

    WndSysFixture sys;
    boost::shared_ptr<IResScript> script;
    XWindowPtr page1, page2;
};

// The press handler identifies the button by its address, passed as a number.
unsigned long Btn(XButton* b) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(b)); }

}  // namespace

TEST_F(FlipWndTest, PressedPageButtonSwitchesThePageWindows) {
    boost::shared_ptr<FlipWnd> flip = MakeFlip(kFlipForm);
    EXPECT_FALSE(flip->IsVisible());
    EXPECT_EQ(E_SHOW_FLIP_PAGE_DIR_UP, flip->GetShowDir());
    XFlipPage* pages = flip->GetFlipPage();
    ASSERT_TRUE(pages);
    ASSERT_EQ(3u, pages->GetPageCount());
    pages->BtnxBindWnd(0, 31);
    pages->BtnxBindWnd(1, 32);
    // A binding to an unknown id is accepted here; its effect shows when the button is pressed.
    pages->BtnxBindWnd(2, 99);  // no window has it
    EXPECT_EQ(pages->GetPageBtnx(0), pages->GetCurPageBtnx());
    EXPECT_TRUE(page1->IsVisible());

    // The current button and a button bound to a missing window change nothing.
    flip->OnBtnxPageClickDown(Btn(pages->GetPageBtnx(0)), 0, 0, 0);
    flip->OnBtnxPageClickDown(Btn(pages->GetPageBtnx(2)), 0, 0, 0);
    flip->OnBtnxPageClickDown(0, 0, 0, 0);
    EXPECT_TRUE(page1->IsVisible());
    EXPECT_EQ("0,0,90,120", RectText(page2->GetWindowXRect()));

    // Above the flip window: a page 120 high over a flip window at top 300 lands at 180.
    flip->OnBtnxPageClickDown(Btn(pages->GetPageBtnx(1)), 0, 0, 0);
    EXPECT_FALSE(page1->IsVisible());
    EXPECT_TRUE(page2->IsVisible());
    EXPECT_EQ("100,180,190,300", RectText(page2->GetWindowXRect()));

    flip->TurnPage(1);
    EXPECT_EQ(pages->GetPageBtnx(1), pages->GetCurPageBtnx());
    const struct {
        E_SHOW_FLIP_PAGE_DIR dir;
        const char* rect;
    } places[] = {
        {E_SHOW_FLIP_PAGE_DIR_DOWN, "100,330,180,450"},
        {E_SHOW_FLIP_PAGE_DIR_RIGHT, "200,300,280,420"},
        {E_SHOW_FLIP_PAGE_DIR_LEFT, "20,300,100,420"},
    };
    // page1 is 80 by 120 and the flip window 100 by 30 at (100, 300): below starts at 300 + 30,
    // right at 100 + 100, left at 100 - 80. From the second case on button 0 is already current,
    // yet page1 must still take its new place.
    for (const auto& p : places) {
        flip->SetShowDir(p.dir);
        flip->OnBtnxPageClickDown(Btn(pages->GetPageBtnx(0)), 0, 0, 0);
        EXPECT_EQ(p.rect, RectText(page1->GetWindowXRect())) << p.dir;
        EXPECT_TRUE(page1->IsVisible());
        EXPECT_FALSE(page2->IsVisible());
    }

    // Hit testing is the flip page's: only its buttons are solid.
    XPoint onButton(120, 310), beside(120, 340);
    // The first button covers 100 to 150 by 300 to 330, so y = 310 hits it and y = 340 lies below.
    EXPECT_FALSE(flip->IsTransparent(onButton));
    EXPECT_TRUE(flip->IsTransparent(beside));
    flip->SetVisible(true);
    EXPECT_TRUE(flip->IsVisible());
}

TEST_F(FlipWndTest, ShowLocationNeedsTwoNumbers) {
    const struct {
        const char* loc;
        const char* rect;
    } cases[] = {{"ShowLoc = 7\n", "100,300,180,420"}, {"ShowLoc = 10,-20\n", "90,320,170,440"}};
    for (const auto& c : cases) {
        std::string text = kFlipForm;
        // The 12 characters replaced are the whole ShowDir line, so the location stands without a
        // direction.
        text.replace(text.find("ShowDir = 2\n"), 12, c.loc);
        boost::shared_ptr<FlipWnd> flip = MakeFlip(text);
        XFlipPage* pages = flip->GetFlipPage();
        ASSERT_TRUE(pages);
        pages->BtnxBindWnd(0, 32);
        pages->BtnxBindWnd(1, 31);
        // A single number leaves the page at the flip window's own corner (100, 300). With two,
        // the location is subtracted: 100 - 10 = 90 and 300 + 20 = 320.
        flip->OnBtnxPageClickDown(Btn(pages->GetPageBtnx(1)), 0, 0, 0);
        EXPECT_EQ(c.rect, RectText(page1->GetWindowXRect())) << c.loc;
        // The next case creates a flip window with the same id, so this one leaves the desktop
        // first.
        sys.desktop->RemoveWindow(flip.get());
    }

    FlipWnd bare;
    // Create refuses a missing window system as well as a missing resource object.
    EXPECT_FALSE(bare.Create(nullptr, sys.desktop, nullptr, 1));
    EXPECT_FALSE(bare.Create(WndSystem::GetInstance(), sys.desktop, nullptr, 1));
}
