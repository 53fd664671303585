/*
 * Checks a message box and a tooltip built from script texts: where the buttons land, what hides
 * the box, and how the tip sizes itself to its text. The fixture gives the rich-text parser a font
 * of fixed metrics, so expected sizes can be worked out by hand. The countdown runs on a stepped
 * time axis whose timers the test fires itself, so nothing waits. The box and its related window
 * are destroyed in different orders to check that neither goes on using the other.
 */
#include <gtest/gtest.h>

#include "MsgBox.h"
#include "SrcClient/WndSys/ControlsTestSupport.h"
#include "SrcClient/WndSys/SimpleControlsTestSupport.h"
#include "XTagHandlerMgr.h"
#include "XTagParser.h"
#include "XToolTip.h"
#include "script/IResScript.h"

namespace {

class FormPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        boost::shared_ptr<ITTFont> f = MakeFixedFont();
        XTagParser::SetFontLookup([f](const std::string&) { return f; });
        XTagHandlerMgr::GetInstance()->Create();
    }
    // The lookup is static state that outlives the fixture, so without this the font would stay
    // set for later tests.
    void TearDown() override { XTagParser::SetFontLookup(nullptr); }

    // The result is a raw pointer into the parsed script, which the scripts member keeps loaded
    // until the test ends. The counter gives each text its own path, Part1.scp, then Part2.scp, so
    // one test can parse several. A failed load gives null.
    IResObject* Parse(const std::string& text) {
        const std::string path = "Data\\Forms\\Part" + std::to_string(++forms) + ".scp";
        sys.provider.scripts.files[path] = text;
        scripts.push_back(sys.provider.scripts.LoadResScript(path.c_str(), false, false, false, false));
        return scripts.back() ? scripts.back()->GetResObjectRoot()->GetSubObjectByIndex(0, false) : nullptr;
    }
    boost::shared_ptr<MsgBox> MakeBox(const std::string& rect, int buttonWidth) {
        const std::string b = std::to_string(buttonWidth);
        boost::shared_ptr<MsgBox> box(new MsgBox("Box"));
        IResObject* obj = Parse("Object Box:window = 40\n{\nrect = " + rect +
                                "\nObject B1:button = 0\n{\nrect = 0,150,20,30\n}\n"
                                "Object B2:button = 1\n{\nrect = 0,150," + b + ",30\n}\n"
                                "Object B3:button = 2\n{\nrect = 0,150," + b + ",30\n}\n"
                                "Object Body:html = 3\n{\nrect = 0,0,300,100\n}\n"
                                "Object Count:label = 4\n{\nrect = 0,120,50,20\n}\n}\n");
        // This is EXPECT because ASSERT returns without a value, which does not compile in a
        // function that returns one.
        EXPECT_TRUE(box->Create(WndSystem::GetInstance(), sys.desktop, obj, 40));
        // Button 1 gets its width from the case too.
        XRect r = box->GetButton(0)->GetWindowXRect();
        r.right = r.left + buttonWidth;
        box->GetButton(0)->SetWindowRect(r);
        return box;
    }
    // Writes the three lefts, with an h after each hidden button: "260 0h 0h" is one button shown
    // at 260 and two hidden ones still at the left of 0 from their script.
    static std::string Lefts(MsgBox* box) {
        std::string s;
        for (int i = 0; i < 3; ++i) {
            XWindow* b = box->GetButton(i);
            s += (i ? " " : "") + std::to_string(b->GetWindowXRect().left) + (b->IsVisible() ? "" : "h");
        }
        return s;
    }

    // Declared before scripts, so it is destroyed after them.
    WndSysFixture sys;
    std::vector<boost::shared_ptr<IResScript>> scripts;
    int forms = 0;
};

}  // namespace

TEST_F(FormPartsTest, MessageBoxLaysOutOneToThreeButtons) {
    // The row is centred in the box, whose rect is x, y, width, height. One button: 100 + (400 -
    // 80) / 2 = 260. Two: margins of 90 and a gap of 60 around two widths of 80 fill the 400.
    // Three: margins of 68 and gaps of 12 do the same. In the last case the fourth text has no
    // button and is ignored, and 54 + 3 * 64 + 2 * 10 + 54 = 320.
    const struct {
        const char* rect;
        int width;
        std::vector<std::string> texts;
        const char* lefts;
    } cases[] = {
        {"100,100,400,200", 80, {"OK"}, "260 0h 0h"},
        {"100,100,400,200", 80, {"OK", "No"}, "190 330 0h"},
        {"100,100,400,200", 80, {"A", "B", "C"}, "168 260 352"},
        {"0,100,320,200", 64, {"A", "B", "C", "D"}, "54 128 202"},
    };
    for (const auto& c : cases) {
        boost::shared_ptr<MsgBox> box = MakeBox(c.rect, c.width);
        ASSERT_TRUE(box->GetBody());
        EXPECT_TRUE(box->IsTopmost());
        EXPECT_FALSE(box->IsMovable());
        EXPECT_EQ("0h 0h 0h", Lefts(box.get()));
        EXPECT_TRUE(box->SetButtonsText(c.texts));
        EXPECT_EQ(c.lefts, Lefts(box.get())) << c.texts.size();
        EXPECT_EQ(c.width, box->GetButton(0)->GetWidth());
        EXPECT_EQ(150, box->GetButton(1)->GetWindowXRect().top);
        EXPECT_STREQ(c.texts[0].c_str(), box->GetButton(0)->GetWindowTextX());
        sys.desktop->RemoveWindow(box.get());
    }
    // No texts: nothing is laid out.
    boost::shared_ptr<MsgBox> box = MakeBox("100,100,400,200", 80);
    EXPECT_TRUE(box->SetButtonsText({}));
    EXPECT_EQ("0h 0h 0h", Lefts(box.get()));
}

TEST_F(FormPartsTest, MessageBoxCountsDownAndHides) {
    SteppedTimeAxis axis;
    boost::shared_ptr<MsgBox> box = MakeBox("100,100,400,200", 80);
    MsgBoxContext context;
    context.body = "Leaving in a moment";
    context.countdown = 3;
    box->SetContext(context);
    EXPECT_GT(box->GetBody()->GetLineCount(), 0);
    // The timer is already set by SetContext, before the box is shown.
    ASSERT_TRUE(axis.Has(box.get(), 1));
    EXPECT_EQ("void MsgBox::SetContext(const MsgBoxContext&)", axis.Find(box.get(), 1)->name);
    EXPECT_EQ(1000u, axis.Find(box.get(), 1)->interval);
    box->SetVisible(true);
    std::vector<std::string> shown;
    // Each firing lowers the count: 3 becomes 2, then 1, and the third firing empties the label,
    // hides the box and removes the timer.
    for (int i = 0; i < 3; ++i) {
        axis.Fire(box.get(), 1);
        shown.push_back(box->GetCountdownLabel()->GetWindowTextX());
    }
    EXPECT_EQ((std::vector<std::string>{"2", "1", ""}), shown);
    EXPECT_FALSE(box->IsVisible());
    EXPECT_FALSE(axis.Has(box.get(), 1));

    // Without a countdown no timer is set; hiding kills a running one.
    context.countdown = 0;
    box->SetContext(context);
    EXPECT_FALSE(axis.Has(box.get(), 1));
    context.countdown = 5;
    box->SetContext(context);
    box->SetVisible(true);
    box->SetVisible(false);
    EXPECT_FALSE(axis.Has(box.get(), 1));
}

TEST_F(FormPartsTest, MessageBoxFollowsItsRelatedWindowAndForgetsItWhenEitherGoes) {
    boost::shared_ptr<MsgBox> box = MakeBox("100,100,400,200", 80);
    DescBook book;
    auto makeRelated = [&] {
        XWindowPtr w(new XWindow());
        w->Create(sys.desktop, book.Make("Bag", {{"rect", "0,0,50,50"}}), 70);
        return w;
    };
    XWindowPtr related = makeRelated();
    MsgBoxContext context;
    context.related = related.get();
    box->SetContext(context);
    box->SetVisible(true);
    related->SetVisible(false);
    EXPECT_FALSE(box->IsVisible());

    // Hidden first, the box stays hidden when the related window hides.
    related->SetVisible(true);
    box->SetVisible(false);
    related->SetVisible(false);
    EXPECT_FALSE(box->IsVisible());

    // The related window destroyed while the box is shown: the box hides and lets it go.
    box->SetVisible(true);
    // Taking the window off the desktop leaves it alive through this test's own pointer, so the
    // reset is needed to destroy it before the checks.
    sys.desktop->RemoveWindow(related.get());
    related.reset();
    EXPECT_FALSE(box->IsVisible());
    EXPECT_EQ(nullptr, box->GetContext().related);
    // Showing and hiding once more would touch the destroyed window if the box still used its
    // pointer.
    box->SetVisible(true);
    box->SetVisible(false);

    // Destroyed while hidden, it is forgotten too.
    XWindowPtr second = makeRelated();
    context.related = second.get();
    box->SetContext(context);
    sys.desktop->RemoveWindow(second.get());
    second.reset();
    EXPECT_EQ(nullptr, box->GetContext().related);
    box->SetVisible(true);
    box->SetVisible(false);

    // The box destroyed first: the related window no longer reaches it.
    XWindowPtr third = makeRelated();
    context.related = third.get();
    box->SetContext(context);
    box->SetVisible(true);
    sys.desktop->RemoveWindow(box.get());
    box.reset();
    third->SetVisible(false);
    sys.desktop->RemoveWindow(third.get());
}

TEST_F(FormPartsTest, ToolTipSizesItselfToItsText) {
    boost::shared_ptr<XToolTip> tip(new XToolTip());
    IResObject* obj = Parse(
        "Object Tip:window = 50\n{\nrect = 10,10,300,100\n"
        "Object Text:html = 0\n{\nrect = 10,10,300,100\n}\n}\n");
    ASSERT_TRUE(tip->Create(WndSystem::GetInstance(), sys.desktop, obj, 50));
    ASSERT_TRUE(tip->GetHtml());
    EXPECT_FALSE(tip->IsVisible());
    EXPECT_FALSE(tip->IsEnabled());
    EXPECT_TRUE(tip->IsTopmost());
    EXPECT_FALSE(tip->IsMovable());
    EXPECT_EQ(0u, tip->GetWndTraits() & XWT_ACTIVATE);

    // One line: 5 pixels a character, a line 12 high, margins of 10; the width is ignored.
    tip->SetText("abcdefgh", true, 5);
    // Eight characters take 40, and two margins of 10 make the tip 60 wide, so its right edge is
    // 10 + 60 = 70. The height is 12 + 20 = 32, which puts the bottom at 42.
    EXPECT_EQ("10,10,70,42", RectText(tip->GetWindowXRect()));
    tip->SetText("abc", true, 500);
    EXPECT_EQ("10,10,45,42", RectText(tip->GetWindowXRect()));

    // Wrapped at a width: more lines, the same left and top.
    tip->SetText("aaaa bbbb cccc dddd", false, 60);
    const XRect wrapped = tip->GetWindowXRect();
    EXPECT_EQ(10, wrapped.left);
    EXPECT_EQ(10, wrapped.top);
    EXPECT_LE(wrapped.Width(), 60);
    EXPECT_GT(wrapped.Height(), 42);
    EXPECT_EQ(RectText(tip->GetHtml()->GetWindowXRect()), RectText(wrapped));

    // Create has not run on this tip, so it has no control to put the text in.
    XToolTip bare;
    bare.SetText("nothing", true, 0);  // no rich-text control: nothing happens
    EXPECT_FALSE(bare.Create(WndSystem::GetInstance(), nullptr, obj, 1));
}
