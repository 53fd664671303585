/*
 * Draws a progress bar into a canvas that records text and checks the drawn share of the picture,
 * the digits and caption, and the rules for range and position. Automatic changes run on a time
 * axis that the test steps by hand, so a timer fires exactly when a test asks for it. Each test
 * builds its bar through one helper, which fixes the place and picture size that the expected
 * numbers depend on.
 */
#include <gtest/gtest.h>

#include "ListTestSupport.h"
#include "XProgressBar.h"

namespace {

class ProgressBarTest : public ::testing::Test {
protected:
    // A bar at (10, 20), 100 x 20, with a 100 x 20 bar picture.
    boost::shared_ptr<XProgressBar> MakeBar(std::vector<std::pair<std::string, std::string>> props = {}) {
        // Added to whatever the test passes in, so every bar made here has the same rectangle,
        // given as left, top, width, height.
        props.push_back({"rect", "10,20,100,20"});
        boost::shared_ptr<XProgressBar> bar(new XProgressBar());
        EXPECT_TRUE(bar->Create(sys.desktop, book.Make("Bar", props), 4));
        PicResourceEx pic("bar.png");
        // The picture matches the bar's size, so one percent is one pixel across and five percent
        // is one pixel down.
        pic.pic = MakePic("bar", 100, 20);
        bar->SetBarBitmap(pic);
        bar->SetFont(TestFont());
        return bar;
    }
    std::vector<std::string> Paint(XProgressBar* bar) {
        ListCanvas canvas;
        XRect clip = bar->GetWindowXRect();
        // The picture, the digits and the caption all come from this one handler, so their order
        // in the result is the drawing order.
        bar->OnEraseBkgnd(&canvas, clip);
        return canvas.draws;
    }

    WndSysFixture sys;
    SteppedTimeAxis axis;
    DescBook book;
};

}  // namespace

TEST_F(ProgressBarTest, FillModesDrawTheirShareOfTheBarPicture) {
    boost::shared_ptr<XProgressBar> bar = MakeBar();
    bar->SetRange(0, 100);
    bar->SetPos(25);
    struct Case {
        bool vertical, reverse;
        const char* draw;
    } cases[] = {
        {false, false, "pic bar 10,20 25x20 clip=0,0,0,0"},
        {false, true, "pic bar 85,20 25x20 clip=75,0,75,0"},  // the right quarter at the right
        {true, false, "pic bar 10,35 100x5 clip=0,15,0,15"},
        {true, true, "pic bar 10,20 100x5 clip=0,0,0,0"},
    };
    for (const Case& c : cases) {
        bar->SetVertical(c.vertical);
        bar->SetIsReverseShow(c.reverse);
        EXPECT_EQ(std::vector<std::string>{c.draw}, Paint(bar.get())) << c.vertical << c.reverse;
    }
}

TEST_F(ProgressBarTest, RangeAndPositionRules) {
    boost::shared_ptr<XProgressBar> bar = MakeBar();
    // A description without "pos" starts at 100.
    EXPECT_EQ(100, bar->GetPos());
    bar->SetPos(150);
    EXPECT_EQ(150, bar->GetPos());  // above the maximum stays, drawn full
    EXPECT_FLOAT_EQ(1.0f, bar->FillRatio());
    // A maximum below the minimum is refused, so the old minimum of 0 stays.
    bar->SetRange(10, 5);
    EXPECT_EQ(0, bar->GetMin());
    bar->SetRange(200, 300);
    EXPECT_EQ(200, bar->GetPos());  // raising the minimum pulls the position up

    // An empty range: empty at the minimum, full above, no division.
    bar->SetRange(50, 50);
    bar->SetPos(50);
    EXPECT_FLOAT_EQ(0.0f, bar->FillRatio());
    // An empty bar still records a draw, with width 0, unlike a bar without a picture, which
    // records none.
    EXPECT_EQ(std::vector<std::string>{"pic bar 10,20 0x20 clip=0,0,0,0"}, Paint(bar.get()));
    bar->SetPos(51);
    EXPECT_FLOAT_EQ(1.0f, bar->FillRatio());
    EXPECT_EQ(std::vector<std::string>{"pic bar 10,20 100x20 clip=0,0,0,0"}, Paint(bar.get()));

    // Without a bar picture nothing at all is drawn, caption included.
    boost::shared_ptr<XProgressBar> bare(new XProgressBar());
    bare->Create(sys.desktop, 5);
    bare->SetWindowTextX("caption");
    EXPECT_TRUE(Paint(bare.get()).empty());
}

TEST_F(ProgressBarTest, DigitsAndCaptionOnAHorizontalBarOnly) {
    // The position and maximum give the digits "5/50", and the two alignment values map to right
    // and middle.
    boost::shared_ptr<XProgressBar> bar = MakeBar({{"pos", "5"}, {"XMAX", "50"}, {"hDigitalAlign", "2"},
                                                   {"vDigitalAlign", "1"}});
    EXPECT_EQ(unsigned(XProgressBar::DA_RIGHT | XProgressBar::DA_MIDDLE), bar->GetDigitalAlign());
    bar->SetDigitalShow(true);
    bar->SetWindowTextX("hp");
    std::vector<std::string> draws = Paint(bar.get());
    ASSERT_EQ(3u, draws.size());
    // "5/50" is 24 wide: right-aligned at 100 - 24, middle (20 - 10) / 2.
    EXPECT_EQ("text 5/50 86,25 0x0 clip=10,20,110,40", draws[1]);
    // The caption is centred whatever the digits do: "hp" is 12 wide, so 10 + (100 - 12) / 2 = 54.
    // It comes last, after the picture and the digits.
    EXPECT_EQ("text hp 54,25 0x0 clip=54,25,66,35", draws[2]);
    // A fixed position counts from the bar's corner, 10 + 1 and 20 + 2, and replaces the
    // alignment, which then reads 0xFFFF.
    bar->SetDigitalPos(1, 2);
    EXPECT_EQ(0xFFFFu, bar->GetDigitalAlign());
    EXPECT_EQ("text 5/50 11,22 0x0 clip=10,20,110,40", Paint(bar.get())[1]);

    boost::shared_ptr<XProgressBar> vertical = MakeBar({{"vertical", "1"}, {"hDigitalAlign", "1"}});
    vertical->SetDigitalShow(true);
    vertical->SetWindowTextX("hp");
    // A vertical bar draws its picture alone, and the alignment in its description isn't taken up
    // either.
    EXPECT_EQ(1u, Paint(vertical.get()).size());
    EXPECT_EQ(0xFFFFu, vertical->GetDigitalAlign());
}

TEST_F(ProgressBarTest, AutomaticChangeWalksToTheTarget) {
    boost::shared_ptr<XProgressBar> bar = MakeBar({{"pos", "0"}});
    // The arguments are interval, step and target. Refused in turn are an interval below 100, a
    // step of 0, a step leading away from the target, a target above the maximum of 100, and a
    // target equal to the current position.
    EXPECT_FALSE(bar->StartAutoChangePos(99, 5, 20));
    EXPECT_FALSE(bar->StartAutoChangePos(100, 0, 20));
    EXPECT_FALSE(bar->StartAutoChangePos(100, -5, 20));
    EXPECT_FALSE(bar->StartAutoChangePos(100, 5, 101));
    EXPECT_FALSE(bar->StartAutoChangePos(100, 5, 0));
    ASSERT_TRUE(bar->StartAutoChangePos(100, 5, 20));
    ASSERT_NE(nullptr, axis.Find(bar.get(), XProgressBar::TIMER_AUTO));
    EXPECT_EQ(100u, axis.Find(bar.get(), XProgressBar::TIMER_AUTO)->interval);
    std::vector<long long> seen;
    while (axis.Fire(bar.get(), XProgressBar::TIMER_AUTO)) seen.push_back(bar->GetPos());
    // Four firings walk to 20. The fifth finds the target reached and ends the timer without
    // moving, so the next one has nothing to fire and the loop stops.
    EXPECT_EQ((std::vector<long long>{5, 10, 15, 20, 20}), seen);

    // A second start while running keeps the first interval but takes the new step.
    ASSERT_TRUE(bar->StartAutoChangePos(200, -7, 0));
    EXPECT_TRUE(bar->StartAutoChangePos(500, -8, 0));
    EXPECT_EQ(200u, axis.Find(bar.get(), XProgressBar::TIMER_AUTO)->interval);
    axis.Fire(bar.get(), XProgressBar::TIMER_AUTO);
    // The step of -8 from the second start applies: 20 - 8 = 12, where the first step of -7 would
    // give 13.
    EXPECT_EQ(12, bar->GetPos());
    bar->StopAutoChangePos();
    EXPECT_FALSE(axis.Fire(bar.get(), XProgressBar::TIMER_AUTO));
    EXPECT_FALSE(bar->SetFlashRun(true));
}
