// The scroll bar's look: two end buttons, the track and the slide block, cut from one
// strip of twelve frames as wide as the button.
#include "XDesktop.h"
#include "XScrollBar.h"
#include "resource/PicResource.h"

// The bar's own picture comes first, then the strip shared through the desktop. The result is null
// when neither exists, so callers test it before drawing.
boost::shared_ptr<PicResource> XScrollBar::StripPicture() {
    if (!m_resPath.empty()) RequestRes();
    if (m_picture) return m_picture;
    XDesktop* desktop = XDesktop::PeekInstance();
    return desktop ? desktop->GetSysScrollBarBitmap() : boost::shared_ptr<PicResource>();
}

long XScrollBar::OnPaint(ICanvas* canvas, XRect*) {
    if (!IsVisible()) return 0;
    XRect clip;
    // An attached bar is clipped to the attached window and that window's parent, not to its own
    // rectangle. Without an attachment the bar's parent and its own rectangle set the limits.
    if (m_attached) {
        XWindow* parent = m_attached->GetParent();
        if (!parent) return 0;
        const XRect a = parent->GetWindowXRect(), b = m_attached->GetWindowXRect();
        clip.IntersectRect(&a, &b);
    } else if (m_parent) {
        const XRect a = m_parent->GetWindowXRect();
        clip.IntersectRect(&a, &m_rect);
    } else {
        clip = m_rect;
    }
    if (clip.IsRectEmpty()) return 0;
    // The background goes first so that the buttons and block lie over it.
    OnEraseBkgnd(canvas, clip);
    OnDraw(canvas, clip);
    return 0;
}

// Draws the strip for styles other than horizontal. Frames 0 to 3 are the first button, 4 to 7 the
// second, each as normal, hovered, pressed and disabled; 8 is the track and 9 to 11 the block. A
// pressed state is tested before the disabled one.
void XScrollBar::OnDraw(ICanvas* canvas, XRect& clip) {
    if (StripPicture() && m_style != STYLE_HORZ) {
        const int bh = m_context.button.height;
        int frame = m_state == 1 ? 2 : !IsEnabled() ? 3 : m_state == 6 ? 1 : 0;
        DrawLeftTopButton(canvas, frame, m_before, clip);
        DrawTrackBar(canvas, clip);
        // A disabled bar shows no block, nor does one shorter than three buttons, where the block
        // would have less than a button's height between them: with buttons of 16 the limit is 48.
        if (IsEnabled() && GetHeight() >= 3 * bh) {
            frame = m_state == 2 ? 11 : m_state == 6 ? 10 : 9;
            DrawSlideBlock(canvas, frame, m_block, clip);
        }
        frame = m_state == 3 ? 6 : !IsEnabled() ? 7 : m_state == 6 ? 5 : 4;
        DrawRightBottomButton(canvas, frame, m_after, clip);
    }
    XWindow::OnDraw(canvas, clip);
}

void XScrollBar::DrawLeftTopButton(ICanvas* canvas, int frame, XRect& button, XRect&) {
    boost::shared_ptr<PicResource> pic = StripPicture();
    const XSize b = m_context.button;
    // Below two button heights the two buttons would overlap, so neither is drawn.
    if (!pic || GetHeight() < 2 * b.height) return;
    // The frame number picks the column: frame 2 with a width of 16 is cut from x 32.
    pic->Draw(canvas, button.left, button.top + 3, b.width, b.height, frame * b.width, 0, nullptr);
}

void XScrollBar::DrawRightBottomButton(ICanvas* canvas, int frame, XRect& button, XRect&) {
    boost::shared_ptr<PicResource> pic = StripPicture();
    const XSize b = m_context.button;
    if (!pic || GetHeight() < 2 * b.height) return;
    pic->Draw(canvas, button.left - 1, button.top - 4, b.width, b.height, frame * b.width, 0, nullptr);
}

void XScrollBar::DrawTrackBar(ICanvas* canvas, XRect&) {
    const int bh = m_context.button.height;
    // The track spans the bar between the buttons, and the block is painted over it afterwards.
    const XRect track(m_rect.left, m_rect.top + bh, m_rect.right, m_rect.bottom - bh);
    DrawBands(canvas, 8, track, m_context.trackCap.width, m_context.trackCap.height, m_context.trackTile.height);
}

void XScrollBar::DrawSlideBlock(ICanvas* canvas, int frame, XRect& block, XRect&) {
    DrawBands(canvas, frame, block, m_context.blockCap.width, m_context.blockCap.height, m_context.blockTile.height);
}

// A frame holds the upper cap, one tile and the lower cap stacked from the top, so their source
// rows start at 0, capH and capH + tileH.
void XScrollBar::DrawBands(ICanvas* canvas, int frame, const XRect& r, int capW, int capH, int tileH) {
    boost::shared_ptr<PicResource> pic = StripPicture();
    if (!pic) return;
    const int bw = m_context.button.width, sx = frame * bw;
    const int x = r.left - 1, middle = r.Height() - 2 * capH;
    pic->Draw(canvas, x, r.top, capW, capH, sx, 0, nullptr);
    // Without a tile height there is nothing to repeat: only the caps are drawn.
    if (tileH > 0 && middle > 0) {
        // With height 100, caps of 10 and tiles of 30, the middle is 80: two whole tiles at 10 and
        // 40, then a cut tile of 20 at 70, which meets the lower cap at 90.
        const int tiles = middle / tileH, rest = middle % tileH;
        for (int i = 0; i < tiles; ++i) pic->Draw(canvas, x, r.top + capH + i * tileH, bw, tileH, sx, capH, nullptr);
        if (rest > 0) pic->Draw(canvas, x, r.bottom - capH - rest, bw, rest, sx, capH, nullptr);
    }
    // Drawn last, so it covers the upper cap where the area is shorter than two caps.
    pic->Draw(canvas, x, r.bottom - capH, bw, capH, sx, capH + tileH, nullptr);
}
