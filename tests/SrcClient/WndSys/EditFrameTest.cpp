// One frame of an edit on real GL with the real font: the selection box, the selected
// text in the back colour over it, and the caret, read back by pixels.
#include <gtest/gtest.h>

#include "SrcClient/WndSys/ControlsTestSupport.h"
#include "SrcClient/WndSys/TextFrameTestSupport.h"
#include "XEdit.h"

namespace {

class CanvasProvider : public TestProvider {
public:
    ICanvas* canvas = nullptr;
    ICanvas* GetCanvas() override { return canvas; }
};

class EditFrameTest : public TextFrameTest {};

TEST_F(EditFrameTest, SelectionBoxSelectedTextAndCaret) {
    if (IsSkipped()) return;
    if (!HasFontFile()) {
        GTEST_SKIP() << "no font file " << kFont;
    }
    UseFrame(160, 40, 160, 40);
    boost::shared_ptr<ITTFont> font = StartFont();
    ASSERT_TRUE(font);
    const int h = int(font->GetHeight());
    const int w1 = int(font->GetLength("H")), w3 = int(font->GetLength("HHH")), w4 = int(font->GetLength("HHHH"));

    SteppedTimeAxis axis;
    CanvasProvider provider;
    provider.canvas = &m_screen;
    WndSystem::CreateWndSys(&provider);
    {
        boost::shared_ptr<XEdit> edit(new XEdit());
        edit->Create(WndSystem::GetInstance()->GetGameDesktop(), 1);
        edit->SetFont(font);
        edit->SetForeColor(255, 255, 255);
        edit->SetBackColor(WPixel(0, 0, 255));
        edit->SetWindowRect(XRect(0, 0, 160, 40));
        edit->SetWindowTextX("HHHH");
        edit->SetFocus();
        edit->SetSelection(1, 3);
        ASSERT_TRUE(edit->IsDrawBeam());

        XRect paint(0, 0, 160, 40);
        edit->OnDraw(&m_screen, paint);
        Reread();
        // The box is solid fore colour around the blue glyphs of the selected text.
        const XRect box(2 + w1 + 1, 3, 2 + w3 - 1, 2 + h);
        EXPECT_GT(Count(box, 255, 255, 255), box.Width() * box.Height() / 2);
        EXPECT_GT(Count(box, 0, 0, 255), 10);
        // The first character: white glyph pixels on black, nothing blue.
        EXPECT_GT(Count(XRect(2, 2, 2 + w1, 2 + h), 255, 255, 255), 5);
        EXPECT_EQ(0, Count(XRect(2, 2, 2 + w1 - 1, 2 + h), 0, 0, 255));
        // The caret: one white column after the text (a line lands within a pixel of its
        // x), font height + 2 high.
        const int x = 2 + w4;
        EXPECT_GE(Count(XRect(x - 1, 2, x + 1, 2 + h + 2), 255, 255, 255), h);
        EXPECT_EQ(0, Count(XRect(x + 2, 0, 160, 40), 255, 255, 255));

        // Out of its blink phase the caret is not drawn.
        axis.Fire(edit.get(), XEdit::TIMER_BLINK);
        UseFrame(160, 40, 160, 40);
        edit->OnDraw(&m_screen, paint);
        Reread();
        EXPECT_EQ(0, Count(XRect(x - 1, 2, x + 1, 2 + h + 2), 255, 255, 255));
    }
    WndSystem::CloseWndSys();
}

}  // namespace
