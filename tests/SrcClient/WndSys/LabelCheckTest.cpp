/*
 * Checks the small text controls: labels with alignment and flashing, a marquee, link text, check
 * boxes and radio groups. A control is painted onto a canvas that records its draws as lines,
 * which are compared down to position, colour and clip. The fixed font makes a character 5 wide
 * and 10 high, so the coordinates can be worked out by hand. Controls come from Make() or from a
 * form script loaded through the fixture, and change state through pointer events on the desktop
 * or direct calls.
 */
#include <gtest/gtest.h>

#include "SrcClient/WndSys/ControlsTestSupport.h"
#include "SrcClient/WndSys/SimpleControlsTestSupport.h"
#include "XCheckBox.h"
#include "XLabel.h"

namespace {

class LabelCheckTest : public ::testing::Test {
protected:
    template <class T>
    boost::shared_ptr<T> Make(const std::vector<std::pair<std::string, std::string>>& keys, const char* text = "") {
        boost::shared_ptr<T> w(new T());
        EXPECT_TRUE(w->Create(sys.desktop, book.Make("w", keys), 5));
        w->SetFont(MakeFixedFont());
        w->SetWindowTextX(text);
        return w;
    }
    // The canvas is new on each call, so the result holds the lines of that one paint.
    std::vector<std::string> Paint(XWindow* w, XRect clip = XRect(0, 0, 1024, 768)) {
        TextCanvas canvas;
        w->OnDraw(&canvas, clip);
        return canvas.draws;
    }

    WndSysFixture sys;
    DescBook book;
};

}  // namespace

TEST_F(LabelCheckTest, LabelPlacesItsTextByAlignmentAndCentresItVertically) {
    auto label = Make<XLabel>({{"rect", "10,20,100,20"}}, "abc");  // text 15 by 10
    EXPECT_FALSE(label->IsMovable());
    EXPECT_EQ(2, label->GetMargin());
    // The window spans 10 to 110 and 20 to 40. Centred text starts at 10 + (100 - 15) / 2 = 52,
    // rounded down, and right-aligned text at 110 - 15 = 95; the margin of 2 is not applied. The
    // last text is 25 characters, 125 wide, so it starts at 110 - 125 = -15. The top is 20 + (20 -
    // 10) / 2 = 25 even with ASY_TOP.
    const struct {
        AlignStyle_X align;
        const char* text;
        const char* draw;
    } cases[] = {
        {ASX_LEFT, "abc", "text 'abc' 10,25 255,255,255 clip=10,25,25,35"},
        {ASX_CENTER, "abc", "text 'abc' 52,25 255,255,255 clip=52,25,67,35"},
        {ASX_RIGHT, "abc", "text 'abc' 95,25 255,255,255 clip=95,25,110,35"},
        // Wider than the window: it starts left of the window, cut only by the paint clip.
        {ASX_RIGHT, "abcdefghijklmnopqrstuvwxy", "text 'abcdefghijklmnopqrstuvwxy' -15,25 255,255,255 clip=0,25,110,35"},
    };
    label->SetForeColor(WPixel(255, 255, 255));
    for (const auto& c : cases) {
        label->SetAlign(c.align, ASY_TOP);
        label->SetWindowTextX(c.text);
        EXPECT_EQ(std::vector<std::string>{c.draw}, Paint(label.get(), XRect(0, 0, 1024, 768))) << c.align;
    }
}

TEST_F(LabelCheckTest, LabelFlashAlternatesTextAndColourEveryHalfPeriod) {
    SteppedClock clock;
    clock.Advance(1000);
    auto label = Make<XLabel>({{"rect", "0,0,100,20"}}, "gold");
    label->SetForeColor(WPixel(1, 2, 3));
    // Three phases of half the 200 period each, after which the end text and the end colour stay.
    label->SetTextFlash("NEW", "done", long(uint32_t(WPixel(200, 0, 0))), long(uint32_t(WPixel(0, 0, 200))), 3, 200);
    std::vector<std::string> seen;
    // The paints fall at 0, 100, 200, 300 and 400 after the start: flash text, own text, flash
    // text, then the end text twice.
    for (int i = 0; i < 5; ++i) {
        const auto draws = Paint(label.get());
        ASSERT_EQ(1u, draws.size());
        // The clip is cut off because it varies with the width of the text shown.
        seen.push_back(draws[0].substr(0, draws[0].find(" clip")));
        clock.Advance(100);
    }
    EXPECT_EQ((std::vector<std::string>{"text 'NEW' 0,5 200,0,0", "text 'gold' 0,5 1,2,3", "text 'NEW' 0,5 200,0,0",
                                        "text 'done' 0,5 0,0,200", "text 'done' 0,5 0,0,200"}),
              seen);

    // Empty text: nothing drawn and the flash does not start.
    auto empty = Make<XLabel>({{"rect", "0,0,100,20"}});
    empty->SetTextFlash("NEW", "done", 0, 0, 3, 200);
    EXPECT_TRUE(Paint(empty.get()).empty());
    // The count is still 3 after a paint, so no phase was used up, and the end text has not
    // replaced the empty one.
    EXPECT_EQ(3, empty->GetTextFlash().count);
    EXPECT_STREQ("", empty->GetWindowTextX());
}

TEST_F(LabelCheckTest, MarqueeMovesEachPaintAndWrapsOnceTheTextHasLeft) {
    // An offset grows by its step on each paint and wraps once the text is wholly outside. With
    // -2, paint 19 is at -38; the next would be -40, the full text width, so it restarts at 100,
    // the window width. With 30, the offset 120 is past 100 and restarts at -40, giving a cycle of
    // five paints, so paint 19 is at -40 again.
    struct Case {
        const char* moveX;
        const char* moveY;
        std::vector<int> xs, ys;  // drawn offsets from paint 19 on
    } cases[] = {
        {"-2", "0", {-38, 100, 98}, {0, 0, 0}},
        {"30", "0", {-40, -10, 20}, {0, 0, 0}},  // 0,30,60,90,-40,-10,...
        {"0", "4", {0, 0, 0}, {14, 18, -10}},  // window 20 high, text 10: wraps to -10
        {"0", "0", {0, 0, 0}, {0, 0, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        XWindowPtr w = sys.Load("Data\\Forms\\Marquee" + std::to_string(++n) + ".scp",
                               std::string("Object M:ScrollLabelOL = 3\n{\nrect = 10,10,100,20\nMoveX = ") + c.moveX +
                                   "\nMoveY = " + c.moveY + "\n}\n");
        // A borrowed pointer: w keeps the window alive until the end of the pass.
        CScrollLabelOL* m = dynamic_cast<CScrollLabelOL*>(w.get());
        ASSERT_TRUE(m);
        m->SetFont(MakeFixedFont());
        m->SetWindowTextX("abcdefgh");  // 40 by 10
        std::vector<int> xs, ys;
        for (int i = 0; i < 22; ++i) {
            TextCanvas canvas;
            XRect clip(0, 0, 1024, 768);
            m->OnDraw(&canvas, clip);
            ASSERT_EQ(1u, canvas.draws.size());
            int x = 0, y = 0;
            sscanf(canvas.draws[0].c_str(), "text 'abcdefgh' %d,%d", &x, &y);
            // The earlier paints only bring the text up to its wrap.
            if (i >= 19) {
                // Takes off the window origin (10, 10), leaving the offset alone.
                xs.push_back(x - 10);
                ys.push_back(y - 10);
            }
        }
        EXPECT_EQ(c.xs, xs) << c.moveX << "," << c.moveY;
        EXPECT_EQ(c.ys, ys) << c.moveX << "," << c.moveY;
        // Hidden and removed so that one case's marquee is not left on the desktop for the next.
        w->SetVisible(false);
        sys.desktop->RemoveWindow(w.get());
    }
}

TEST_F(LabelCheckTest, LinkTextColoursFollowHoverAndClick) {
    // The visitedcolor here has only two numbers, so it is ignored and the visited link further
    // down shows the default 128,0,128.
    XWindowPtr w = sys.Load("Data\\Forms\\Link.scp",
                           "Object L:linktext = 4\n{\nrect = 10,10,100,20\nurl = http://x\nvisitedcolor = 1,2\n}\n");
    XLinkText* link = dynamic_cast<XLinkText*>(w.get());
    ASSERT_TRUE(link);
    EXPECT_EQ("http://x", link->GetURL());
    link->SetFont(MakeFixedFont());
    link->SetWindowTextX("go");
    // The text starts at 10 plus a margin of 2, and 5 down to centre 10 in 20.
    EXPECT_EQ(std::vector<std::string>{"text 'go' 12,15 0,0,255 clip=0,0,1024,768"}, Paint(link));
    Move(sys.desktop, 20, 20);
    EXPECT_EQ(std::vector<std::string>{"text 'go' 12,15 255,0,0 clip=0,0,1024,768"}, Paint(link));
    Down(sys.desktop, 20, 20);
    Up(sys.desktop, 20, 20);
    EXPECT_TRUE(link->IsVisited());
    EXPECT_EQ(WPixel(255, 0, 0), link->GetCurrentColor());  // until the pointer leaves
    Move(sys.desktop, 300, 300);
    EXPECT_EQ(std::vector<std::string>{"text 'go' 12,15 128,0,128 clip=0,0,1024,768"}, Paint(link));

    // A release without the capture does not visit; colour keys need three numbers.
    XWindowPtr w2 = sys.Load("Data\\Forms\\Link2.scp",
                            "Object L2:linktext = 6\n{\nrect = 0,100,50,20\nrollovercolor = 9,8,7\n}\n");
    XLinkText* other = static_cast<XLinkText*>(w2.get());
    other->OnMouseUp(1, 0, XPoint(5, 105));
    EXPECT_FALSE(other->IsVisited());
    other->OnMouseEnter();
    EXPECT_EQ(WPixel(9, 8, 7), other->GetCurrentColor());
}

TEST_F(LabelCheckTest, CheckBoxShowsItsFourFrameStripAndTogglesOnTapsInside) {
    auto box = Make<XCheckBox>({{"rect", "10,10,100,20"}, {"forecolor", "4,5,6"}}, "on");
    EXPECT_FALSE(box->IsMovable());
    EXPECT_EQ(WPixel(4, 5, 6), box->GetForeColor());
    // Without a picture the caption starts 3 pixels in.
    EXPECT_EQ(std::vector<std::string>{"text 'on' 13,15 4,5,6 clip=0,0,1024,768"}, Paint(box.get()));

    box->SetBitmap(MakePic("strip", 64, 12), nullptr);  // frames of 16 by 12
    box->SetState(5);
    // State 5 draws the same frame as state 1. The frame is centred at 10 + (20 - 12) / 2 = 14,
    // and the caption starts 3 past it: 10 + 16 + 3 = 29.
    EXPECT_EQ((std::vector<std::string>{"part strip 10,14 16x12 from=16,0", "text 'on' 29,15 4,5,6 clip=0,0,1024,768"}),
              Paint(box.get()));
    // A clip cutting the frame reads the matching part of the column.
    EXPECT_EQ("part strip 15,14 11x6 from=21,0", Paint(box.get(), XRect(15, 0, 28, 20))[0]);

    // A disabled box uses the second pair of frames and a nonzero state the second of its pair:
    // disabled with state 3 is frame 2 + 1 = 3, at 3 * 16 = 48.
    const struct {
        bool enabled;
        int state;
        const char* from;
    } frames[] = {{true, 0, "from=0,0"}, {true, 1, "from=16,0"}, {false, 0, "from=32,0"}, {false, 3, "from=48,0"}};
    for (const auto& f : frames) {
        box->SetEnabled(f.enabled);
        box->SetState(f.state);
        EXPECT_NE(std::string::npos, Paint(box.get())[0].find(f.from)) << f.from;
    }
    box->SetEnabled(true);

    box->SetState(5);
    box->SetAlign(ASX_RIGHT, ASY_TOP);
    // Entry 0 is the frame and entry 1 the caption. Right-aligned it ends 2 before the edge: 110 -
    // 10 - 2 = 98.
    EXPECT_EQ("text 'on' 98,15 4,5,6 clip=0,0,1024,768", Paint(box.get())[1]);
    box->SetAlign(ASX_CENTER, ASY_TOP);
    // Centred in the space right of the frame, not in the whole box: 26 + (84 - 10) / 2 = 63.
    EXPECT_EQ("text 'on' 63,15 4,5,6 clip=0,0,1024,768", Paint(box.get())[1]);

    Down(sys.desktop, 20, 20);
    Up(sys.desktop, 20, 20);
    // The box was in state 5, so the tap unchecks it; the next tap gives 1, not the earlier 5.
    EXPECT_EQ(0, box->GetState());
    Down(sys.desktop, 20, 20);
    Up(sys.desktop, 20, 20);
    EXPECT_EQ(1, box->GetState());
    // A tap that ends outside does not toggle.
    Down(sys.desktop, 20, 20);
    Up(sys.desktop, 300, 300);
    EXPECT_EQ(1, box->GetState());
}

TEST_F(LabelCheckTest, RadioGroupKeepsOneSelectedAndForgetsRadiosBothWays) {
    auto a = Make<XRadio>({{"rect", "0,0,50,20"}}, "a");
    auto b = Make<XRadio>({{"rect", "0,30,50,20"}}, "b");
    auto c = Make<XRadio>({{"rect", "0,60,50,20"}}, "c");
    // Allocated with new and not deleted here: the group ends itself with its last radio or on
    // Release(), so the pointer is only valid until then.
    XRadioGroup* group = new XRadioGroup();
    EXPECT_EQ(-1, group->AddRadio(nullptr));
    // AddRadio() answers the new number of radios, or -1 for null.
    EXPECT_EQ(1, group->AddRadio(a.get()));
    EXPECT_EQ(2, group->AddRadio(b.get()));
    EXPECT_EQ(3, group->AddRadio(c.get()));
    EXPECT_EQ(group, b->GetGroup());

    Down(sys.desktop, 10, 40);
    Up(sys.desktop, 10, 40);
    EXPECT_EQ(b.get(), group->GetSelectedRadio());
    Down(sys.desktop, 10, 70);
    Up(sys.desktop, 10, 70);
    EXPECT_EQ(2, group->GetSelectedIndex());
    EXPECT_EQ(0, b->GetState());

    // SetState() bypasses the group, so the first and third radios are now both on. Selecting the
    // second must therefore clear every other radio, not just the one last selected.
    a->SetState(1);  // two selected, set directly
    group->SelectRadio(b.get());
    EXPECT_EQ((std::vector<int>{0, 1, 0}), (std::vector<int>{a->GetState(), b->GetState(), c->GetState()}));
    // An index of -1 clears the selection.
    group->SelectRadioByIndex(-1);
    EXPECT_EQ(nullptr, group->GetSelectedRadio());
    EXPECT_EQ(-1, group->GetSelectedIndex());
    EXPECT_EQ(nullptr, group->GetRadioByIndex(3));
    EXPECT_EQ(1, group->GetIndexOfRadio(b.get()));

    // The state picture is drawn by state once nothing is left to request.
    b->GetStatePicture() = PicResourceEx("radio.png");
    b->GetStatePicture().pic = MakePic("radio", 40, 10);
    group->SelectRadioByIndex(1);
    b->SetForeColor(255, 255, 255);
    // The 40 by 10 picture holds four frames of 10, and state 1 reads from x = 10. The caption
    // starts 2 past the frame, at 12.
    EXPECT_EQ((std::vector<std::string>{"part radio 0,35 10x10 from=10,0", "text 'b' 12,35 255,255,255 clip=0,0,1024,768"}),
              Paint(b.get()));

    // A destroyed radio leaves the group; the group ends with its last radio.
    sys.desktop->RemoveWindow(b.get());
    b.reset();
    EXPECT_EQ(2, group->GetSize());
    EXPECT_EQ(-1, group->GetIndexOfRadio(nullptr));
    // Removing a radio also clears its pointer to the group; the group lives on through the third
    // radio.
    group->RemoveRadio(a.get());
    EXPECT_EQ(nullptr, a->GetGroup());
    EXPECT_EQ(group, c->GetGroup());

    // A group that ends forgets its radios too; a later tap reaches no group.
    XRadioGroup* second = new XRadioGroup();
    second->AddRadio(a.get());
    // Ends the group while it still holds a radio, whose pointer back must be cleared or it would
    // dangle.
    second->Release();
    EXPECT_EQ(nullptr, a->GetGroup());
    sys.desktop->RemoveWindow(c.get());
    c.reset();  // the first group ends here
    Down(sys.desktop, 10, 10);
    Up(sys.desktop, 10, 10);
    // A radio is switched on through its group, so without one the tap leaves it at 0.
    EXPECT_EQ(0, a->GetState());
}
