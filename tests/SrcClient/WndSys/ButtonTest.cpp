// Push buttons: states through pointer events, manual restore, the shared colour buffer,
// caption colours, the picture tint of WButton, long-click, drag-click and flash timers,
// and the engine-drawn button's tint.
#include <gtest/gtest.h>

#include <algorithm>

#include "SrcClient/WndSys/ControlsTestSupport.h"
#include "XButton.h"
#include "XEngineButton.h"

namespace {

// Static storage, so the book outlives each fixture and the windows made from its descriptions.
DescBook g_book;

// Records the child messages that climb to it.
class Listener : public XWindow {
public:
    std::vector<int> events;
    // The base is not called, so a message is recorded here and goes no further.
    void OnChildMessage(XWindow*, XWIN_EVENT ev, long, long) override { events.push_back(int(ev)); }
    int Count(XWIN_EVENT ev) const { return int(std::count(events.begin(), events.end(), int(ev))); }
};

// The buttons hang under a recording parent that is not put on the desktop. Events are called on
// them directly and timers are fired by hand through the stepped axis, so nothing depends on real
// time.
class ButtonTest : public ::testing::Test {
protected:
    ButtonTest() : parent(new Listener()) { parent->SetWindowRect(XRect(0, 0, 400, 400)); }

    // The rectangle is appended to the caller's keys, so tests name just the keys they are about.
    // The point 20,20 used throughout lies inside it.
    template <class B>
    boost::shared_ptr<B> Make(std::vector<std::pair<std::string, std::string>> keys = {}) {
        boost::shared_ptr<B> b(new B());
        keys.push_back({"rect", "10,10,80,30"});
        EXPECT_TRUE(b->Create(parent.get(), g_book.Make("b", keys), 7));
        return b;
    }

    // Members are destroyed in reverse order: the parent first, then the window system, and the
    // time axis last, so the axis is still there while windows go away.
    SteppedTimeAxis axis;
    WndSysFixture sys;
    boost::shared_ptr<Listener> parent;
};

}  // namespace

TEST_F(ButtonTest, StatesFollowThePointer) {
    auto b = Make<XButton>();
    b->OnMouseEnter();
    EXPECT_EQ(XButton::BS_HOVER, b->GetState());
    b->OnMouseDown(1, 0, XPoint(20, 20));
    EXPECT_EQ(XButton::BS_PRESSED, b->GetState());
    b->OnMouseUp(1, 0, XPoint(20, 20));
    EXPECT_EQ(XButton::BS_NORMAL, b->GetState());
    b->OnMouseDown(2, 0, XPoint(20, 20));  // another button number does not press
    EXPECT_EQ(XButton::BS_NORMAL, b->GetState());
    // The state is already normal here, and leaving still raises its message. The count stays at 1
    // through the disabled part below.
    b->OnMouseExit();
    EXPECT_EQ(1, parent->Count(XWE_LEAVEBUTTON));

    b->SetEnabled(false);
    EXPECT_EQ(XButton::BS_DISABLED, b->GetState());
    b->OnMouseEnter();
    b->OnMouseDown(1, 0, XPoint(20, 20));
    EXPECT_EQ(XButton::BS_DISABLED, b->GetState());
    b->OnMouseExit();  // a disabled button raises nothing on leaving
    EXPECT_EQ(1, parent->Count(XWE_LEAVEBUTTON));
    b->OnMouseUp(1, 0, XPoint(20, 20));
    EXPECT_EQ(XButton::BS_NORMAL, b->GetState());  // the field is cleared all the same
}

TEST_F(ButtonTest, ManualRestoreHoldsThePressUntilRestored) {
    auto b = Make<XButton>({{"ManualRestore", "1"}, {"movable", "1"}});
    // The description asks for a movable window, but a button does not become one.
    EXPECT_FALSE(b->IsMovable());
    b->OnMouseDown(1, 0, XPoint(20, 20));
    b->OnMouseUp(1, 0, XPoint(20, 20));
    EXPECT_EQ(XButton::BS_PRESSED, b->GetState());
    // Entering and leaving would normally change the state. While the press is held they do
    // neither that nor raise the leave message, so the pressed look survives until
    // RestoreButtonState.
    b->OnMouseEnter();
    b->OnMouseExit();
    EXPECT_EQ(XButton::BS_PRESSED, b->GetState());
    EXPECT_EQ(0, parent->Count(XWE_LEAVEBUTTON));
    b->RestoreButtonState();
    EXPECT_EQ(XButton::BS_NORMAL, b->GetState());
}

TEST_F(ButtonTest, ColourKeysShareOneBufferAndCaptionColoursFollowTheState) {
    auto b = Make<XButton>({{"forecolor", "10,20,30"},
                            {"downforecolor", "40"},  // keeps 20, 30 from the key before
                            {"hoverforecolor", "50,60"},
                            {"OutlineColor", "1,2,3"},
                            {"DownOutlineColor", "9"}});
    // Each key overwrites just the components it names. The buffer goes 10,20,30, then 40,20,30
    // after "40", then 50,60,30 after "50,60".
    EXPECT_EQ(uint32_t(WPixel(10, 20, 30)), uint32_t(b->GetNormalColor()));
    EXPECT_EQ(uint32_t(WPixel(40, 20, 30)), uint32_t(b->GetPressedColor()));
    EXPECT_EQ(uint32_t(WPixel(50, 60, 30)), uint32_t(b->GetHoverColor()));
    // There is no key for the disabled colour. It equals the normal colour and not the 50,60,30
    // left in the buffer.
    EXPECT_EQ(uint32_t(WPixel(10, 20, 30)), uint32_t(b->GetDisabledColor()));
    EXPECT_EQ(uint32_t(WPixel(1, 2, 3)), uint32_t(b->GetOutlineColor()));

    b->SetState(XButton::BS_PRESSED);
    EXPECT_EQ(uint32_t(WPixel(40, 20, 30)), uint32_t(b->CaptionColor()));
    // Outline colours carry over in the same way: "9" after 1,2,3 gives 9,2,3.
    EXPECT_EQ(uint32_t(WPixel(9, 2, 3)), uint32_t(b->CaptionOutlineColor()));
    b->SetState(XButton::BS_HOVER);
    EXPECT_EQ(uint32_t(WPixel(50, 60, 30)), uint32_t(b->CaptionColor()));
    b->SetState(XButton::BS_NORMAL);
    const long later[3] = {7, 7, 7};
    b->SetUpForeColor(later);  // reaches the normal caption only through SetEnabled(true)
    EXPECT_EQ(uint32_t(WPixel(10, 20, 30)), uint32_t(b->CaptionColor()));
    b->SetEnabled(true);
    EXPECT_EQ(uint32_t(WPixel(7, 7, 7)), uint32_t(b->CaptionColor()));
}

// White leaves the picture as it is, while 85 per channel is a third of full brightness. Disabled
// uses white together with grey mode instead of a darker tint.
TEST_F(ButtonTest, WButtonTintsItsPicture) {
    auto b = Make<WButton>();
    struct Case {
        XButton::enButtonState state;
        uint32_t color;
        bool gray;
    } cases[] = {
        {XButton::BS_PRESSED, uint32_t(WPixel(85, 85, 85)), false},
        {XButton::BS_HOVER, uint32_t(WPixel(85, 85, 85)), false},  // hover keeps the press tint
        {XButton::BS_NORMAL, uint32_t(WPixel(255, 255, 255)), false},
        {XButton::BS_DISABLED, uint32_t(WPixel(255, 255, 255)), true},
    };
    for (const Case& c : cases) {
        b->SetState(c.state);
        EXPECT_EQ(c.color, uint32_t(b->GetDrawCxt().color)) << c.state;
        EXPECT_EQ(c.gray, b->GetDrawCxt().grayMode) << c.state;
    }
    // The loop left the button disabled and grey. Opening the shade effect swaps the grey for the
    // press tint and leaves the state alone.
    b->SetIsOpenShadeEffect(true);
    EXPECT_EQ(XButton::BS_DISABLED, b->GetState());
    EXPECT_EQ(uint32_t(WPixel(85, 85, 85)), uint32_t(b->GetDrawCxt().color));
    EXPECT_FALSE(b->GetDrawCxt().grayMode);
}

TEST_F(ButtonTest, LongClickNeedsTheHoldAndDragClickTakesItsPlace) {
    auto b = Make<XButton>();
    b->EnableLongClick(true);
    b->OnMouseDown(1, 0, XPoint(20, 20));
    // The entry is read before the release below, which takes the timer away.
    const SteppedTimeAxis::Timer* t = axis.Find(b.get(), XButton::TIMER_LONG_CLICK);
    ASSERT_TRUE(t);
    EXPECT_EQ(600u, t->interval);
    EXPECT_EQ("virtual uint32 XButton::OnMouseDown(uint32, uint32, XPoint) LONG_CLICK timer", t->name);
    b->OnMouseUp(1, 0, XPoint(20, 20));  // released early: no long click
    EXPECT_FALSE(axis.Has(b.get(), XButton::TIMER_LONG_CLICK));
    b->OnMouseDown(1, 0, XPoint(20, 20));
    // Firing stands in for holding the button until the interval ends. The timer removes itself,
    // so one hold gives one long press.
    axis.Fire(b.get(), XButton::TIMER_LONG_CLICK);
    EXPECT_EQ(1, parent->Count(XWE_LONGPRESS));
    EXPECT_FALSE(axis.Has(b.get(), XButton::TIMER_LONG_CLICK));

    b->OnMouseUp(1, 0, XPoint(20, 20));
    // Long click is still enabled at this point. With both on, a press starts just the drag timer,
    // at 100 instead of 600.
    b->EnableDragClick(true);
    b->OnMouseDown(1, 0, XPoint(20, 20));
    EXPECT_FALSE(axis.Has(b.get(), XButton::TIMER_LONG_CLICK));
    ASSERT_TRUE(axis.Has(b.get(), XButton::TIMER_DRAG_CLICK));
    EXPECT_EQ(100u, axis.Find(b.get(), XButton::TIMER_DRAG_CLICK)->interval);
    b->OnMouseUp(1, 0, XPoint(20, 20));
    EXPECT_FALSE(axis.Has(b.get(), XButton::TIMER_DRAG_CLICK));
}

// Each tick sets the horizontal scale to 1 + 0.05 * |cos(phase)| and the phase then grows by 0.12.
// The first tick gives 1.05 and the second about 1.0496, while the vertical scale is still 1 after
// the first tick.
TEST_F(ButtonTest, FlashingPulsesThePictureScaleAndStopsBackAtTheSavedScale) {
    auto b = Make<XButton>({{"flashbutton", "1"}});
    EXPECT_TRUE(b->IsFlashing());
    ASSERT_TRUE(axis.Has(b.get(), XButton::TIMER_FLASH));
    b->StartFlashing();  // the first saved scale stays
    axis.Fire(b.get(), XButton::TIMER_FLASH);
    EXPECT_FLOAT_EQ(1.05f, b->GetDrawCxt().scaleX);  // cos 0
    EXPECT_FLOAT_EQ(1.0f, b->GetDrawCxt().scaleY);
    axis.Fire(b.get(), XButton::TIMER_FLASH);
    EXPECT_FLOAT_EQ(float(1 + 0.05 * std::fabs(std::cos(0.12f))), b->GetDrawCxt().scaleX);
    b->StopFlashing();
    EXPECT_FALSE(axis.Has(b.get(), XButton::TIMER_FLASH));
    EXPECT_EQ(1.0f, b->GetDrawCxt().scaleX);
    // A second stop has nothing left to restore and must leave the button stopped.
    b->StopFlashing();
    EXPECT_FALSE(b->IsFlashing());
}

TEST_F(ButtonTest, EngineButtonIsTintedByTheLastCaptionColourAndLeavesSilently) {
    auto b = Make<XEngineButton>({{"forecolor", "1,2,3"},
                                  {"downforecolor", "4,5,6"},
                                  {"hoverforecolor", "7,8,9"},
                                  {"disableforecolor", "10,11,12"},
                                  {"tag1", "5"}});
    ASSERT_TRUE(b->GetControlButton());
    // With the four caption colours given, the tint after creation is the disabled one although
    // the button was never disabled.
    EXPECT_TRUE(b->GetControlButton()->getColor() == engine::Color3B(10, 11, 12));
    b->OnMouseDown(1, 0, XPoint(20, 20));
    EXPECT_EQ(XButtonCore::BS_PRESSED, b->GetState());
    // Leaving drops the press without a release, and unlike XButton it sends the parent no leave
    // message.
    b->OnMouseExit();
    EXPECT_EQ(XButtonCore::BS_NORMAL, b->GetState());
    EXPECT_EQ(0, parent->Count(XWE_LEAVEBUTTON));

    b->SetBitmap("Data/Pic/none.png", nullptr);  // no 9 slices: only the picture changes
    EXPECT_EQ("Data/Pic/none.png", b->GetResPath());
    EXPECT_EQ(0.0f, b->GetControlButton()->getPreferredSize().width);
}
