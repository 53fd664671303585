/*
 * Checks the chat window as a frame around an HTML control and its vertical scroll bar: creation
 * of the two children, their following of its size, and the trimming of old lines. The children
 * appear in OnCreated, so the fixture calls that before it reaches for the control. Text goes
 * straight into the inner control through the tag parser, and the chat looks at the line count
 * when its scroll is adjusted.
 */
#include "RichTextSupport.h"
#include "XChat.h"
#include "XScrollBar.h"

namespace {

class ChatTest : public RichTextTest {
protected:
    void SetUp() override {
        RichTextTest::SetUp();
        chat.reset(new XChat());
        // Set before OnCreated, so the new control can take the chat's full rectangle at once.
        chat->SetWindowRect(XRect(10, 20, 210, 120));
        ASSERT_TRUE(chat->OnCreated());
        chat->GetHtmlControl()->SetFont(font);
    }
    boost::shared_ptr<XChat> chat;
};

TEST_F(ChatTest, CreatesAFillingControlAndAHiddenVerticalBar) {
    XHtmlControl* html = chat->GetHtmlControl();
    XScrollBar* bar = chat->GetScrollBar();
    ASSERT_NE(nullptr, html);
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ("10,20,210,120", RectText(html->GetWindowXRect()));
    EXPECT_TRUE(html->GetAutoWrap());
    EXPECT_TRUE(html->GetAutoScroll());
    EXPECT_EQ(bar, html->GetVScrollBar());
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(XScrollBar::STYLE_VERT, bar->GetStyle());
    EXPECT_EQ(0, bar->GetMaxRange());
    EXPECT_EQ(500, chat->GetLineLimit());
    EXPECT_EQ(6, chat->GetWindowType());

    chat->SetWindowRect(XRect(0, 0, 300, 50));
    EXPECT_EQ("0,0,300,50", RectText(html->GetWindowXRect()));

    XPoint pt(5, 5);
    EXPECT_FALSE(chat->IsTransparent(pt));
    // A disabled chat counts as transparent at the same point where an enabled one doesn't.
    chat->SetEnabled(false);
    EXPECT_TRUE(chat->IsTransparent(pt));

    // Before the children exist the settings do nothing and events are not taken.
    XChat bare;
    bare.SetMargin(3);
    bare.SetAutoWrap(false);
    EXPECT_EQ(-1, bare.OnMouseWheel(0, 0, 1, pt));
    EXPECT_EQ(-1, bare.OnKeyDown(1, 0));
}

TEST_F(ChatTest, KeepsItsLastLinesUnderTheLineLimit) {
    XHtmlControl* html = chat->GetHtmlControl();
    XTagParser parser;
    std::string markup = "line 0";
    // A break stands before each line but the first, so 499 breaks give 500 lines, exactly the
    // limit.
    for (int k = 1; k < 500; ++k) markup += "#(br,1)line " + std::to_string(k);
    parser.Parse(markup, html, nullptr);
    ASSERT_EQ(500, html->GetLineCount());
    chat->AdjustScroll();
    EXPECT_EQ(500, html->GetLineCount());  // not above the limit

    parser.Parse("#(br,1)line 500", html, nullptr);
    chat->AdjustScroll();
    ASSERT_EQ(376, html->GetLineCount());  // the oldest 125 went
    EXPECT_EQ("line 125", html->GetLine(0)->GetCopyContent());
    EXPECT_EQ(0, html->GetLine(0)->GetOffsetY());

    chat->Clear();
    EXPECT_EQ(0, html->GetLineCount());
    EXPECT_FALSE(chat->GetScrollBar()->IsVisible());
    EXPECT_EQ(0, chat->GetScrollBar()->GetScrollPos());
}

}  // namespace
