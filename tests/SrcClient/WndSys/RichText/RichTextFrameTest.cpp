// One golden frame of rich text on real GL with the real font: coloured text and an
// underlined link, read back by pixels.
#include <gtest/gtest.h>

#include "SrcClient/WndSys/TextFrameTestSupport.h"
#include "XHtmlControl.h"
#include "XTagHandlerMgr.h"
#include "XTagParser.h"

namespace {

class RichTextFrameTest : public TextFrameTest {};

TEST_F(RichTextFrameTest, ColouredTextAndAnUnderlinedLink) {
    if (IsSkipped()) return;
    if (!HasFontFile()) {
        GTEST_SKIP() << "no font file " << kFont;
    }
    UseFrame(240, 60, 240, 60);
    boost::shared_ptr<ITTFont> font = StartFont();
    ASSERT_TRUE(font);
    XTagHandlerMgr::GetInstance()->Create();
    const int h = int(font->GetHeight());

    boost::shared_ptr<XHtmlControl> html(new XHtmlControl());
    html->SetFont(font);
    html->SetAlign(ASX_LEFT, ASY_TOP);
    html->SetWindowRect(XRect(0, 0, 240, 60));
    html->Clear();
    XTagParser parser;
    parser.Parse("#(color,^^255,0,0^^)HHHH#(color,restore)#(link,MMMM,color=^^0,0,255^^,underline=1)", html.get(),
                 nullptr);
    ASSERT_EQ(1, html->GetLineCount());
    XLine* line = html->GetLine(0);
    ASSERT_EQ(2, line->GetItemCount());
    const int redWidth = line->GetItem(0)->GetWidth();
    const int linkWidth = line->GetItem(1)->GetWidth();
    EXPECT_EQ(h + 1, line->GetHeight());  // the underlined link is one pixel taller

    XRect paint(0, 0, 240, 60);
    html->OnDraw(&m_screen, paint);
    Reread();
    // Red glyphs in the text's box, none below the line; blue glyphs in the link's box.
    EXPECT_GT(Count(XRect(0, 0, redWidth, h), 255, 0, 0), 20);
    EXPECT_EQ(0, Count(XRect(0, h + 2, 240, 60), 255, 0, 0));
    EXPECT_GT(Count(XRect(redWidth, 0, redWidth + linkWidth, h - 2), 0, 0, 255), 20);
    // The underline: a solid blue row under the link, and nothing under the red text.
    const int row = h - 1;  // (line height + 1) - 2 .. line height + 1, in the middle
    EXPECT_EQ(linkWidth - 2, Count(XRect(redWidth + 1, row, redWidth + linkWidth - 1, row + 1), 0, 0, 255));
    EXPECT_EQ(0, Count(XRect(1, row + 1, redWidth - 1, row + 2), 0, 0, 255));
}

}  // namespace
