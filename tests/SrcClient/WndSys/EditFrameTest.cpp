// One frame of an edit on real GL with the real font: the selection box, the selected
// text in the back colour over it, and the caret, read back by pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include "Engine/TtfText.h"
#include "SrcClient/WndSys/ControlsTestSupport.h"
#include "SrcKernel/Render/canvas/RenderTestSupport.h"
#include "XEdit.h"
#include "font/XFontMgr.h"

using namespace rendertest;

namespace {

const char kFont[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class CanvasProvider : public TestProvider {
public:
    ICanvas* canvas = nullptr;
    ICanvas* GetCanvas() override { return canvas; }
};

class EditFrameTest : public CanvasTest {
protected:
    // Pixels in the box whose colour is near (r, g, b).
    int Count(const XRect& box, int r, int g, int b) {
        int n = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const Rgba p = CanvasAt(x, y);
                if (std::abs(p.r - r) < 60 && std::abs(p.g - g) < 60 && std::abs(p.b - b) < 60) ++n;
            }
        return n;
    }
};

TEST_F(EditFrameTest, SelectionBoxSelectedTextAndCaret) {
    if (IsSkipped()) return;
    if (access(kFont, R_OK) != 0) {
        GTEST_SKIP() << "no font file " << kFont;
    }
    UseFrame(160, 40, 160, 40);
    engine::SetStartupFontFile(kFont);
    if (!XFontMgr::GetInstance()->GetDefaultFont()) {
        ASSERT_TRUE(XFontMgr::GetInstance()->Create());
    }
    boost::shared_ptr<ITTFont> font = XFontMgr::GetInstance()->GetDefaultFont();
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
