#pragma once
// Frames of text on real GL with the real font: a canvas test that counts the pixels near
// a colour and starts the font manager over the system's CJK font.
#include <unistd.h>

#include <cstdlib>

#include "Engine/TtfText.h"
#include "SrcKernel/Render/canvas/RenderTestSupport.h"
#include "font/XFontMgr.h"

class TextFrameTest : public rendertest::CanvasTest {
protected:
    static constexpr const char* kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    // Pixels in the box whose colour is near (r, g, b).
    int Count(const XRect& box, int r, int g, int b) {
        int n = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const rendertest::Rgba p = CanvasAt(x, y);
                if (std::abs(p.r - r) < 60 && std::abs(p.g - g) < 60 && std::abs(p.b - b) < 60) ++n;
            }
        return n;
    }
    static bool HasFontFile() { return access(kFont, R_OK) == 0; }
    // The default font over the font file; empty when the font manager cannot start.
    static boost::shared_ptr<ITTFont> StartFont() {
        engine::SetStartupFontFile(kFont);
        XFontMgr* fonts = XFontMgr::GetInstance();
        if (!fonts->GetDefaultFont() && !fonts->Create()) return boost::shared_ptr<ITTFont>();
        return fonts->GetDefaultFont();
    }
};
