/*
 * Places a picture in its window by two numbers for each axis: an offset into a larger picture and
 * a margin before a smaller one. SetBitmap resets both through CenterImage, dragging and
 * ScrollToCenter move the offset through ScrollImage, and painting and the point conversions read
 * them. During a fade the earlier picture is held until OnEraseBkgnd finds its time over.
 */
#include "XPicViewer.h"

#include "ICanvas.h"
#include "ITTFont.h"
#include "resource/PicResource.h"

XPicViewer::~XPicViewer() { m_previous.reset(); }

bool XPicViewer::IsTransparent(XPoint& pt) {
    // The margin is taken off in a copy, so the caller's point stays as it was.
    XPoint p(pt.x - m_marginX, pt.y - m_marginY);
    return XWindow::IsTransparent(p);
}

boost::shared_ptr<PicResource> XPicViewer::SetBitmap(boost::shared_ptr<PicResource> picture, bool fade,
                                                     long duration) {
    if (fade && duration > 0 && m_picture) {
        // The old picture has to be saved before the base class call below takes the new one. With
        // no old picture there is nothing to fade.
        m_previous = m_picture;
        m_fadeStart = XGetTickCount();
        m_fadeDuration = uint32_t(duration);
    } else {
        m_previous.reset();
    }
    XWindow::SetBitmap(picture, nullptr);
    CenterImage();
    return m_picture;
}

namespace {

// One axis: a picture longer than the window starts at its middle, a shorter one is
// centred by its margin.
void CenterAxis(int pic, int win, int32_t& offset, int32_t& margin) {
    // In a window 300 wide, a picture of 500 gets offset 100 and margin 0; one of 200 gets offset
    // 0 and margin 50.
    offset = win < pic ? (pic - win) / 2 : 0;
    margin = win < pic ? 0 : (win - pic) / 2;
}

}  // namespace

void XPicViewer::CenterImage() {
    if (!m_picture) return;
    CenterAxis(m_picture->GetWidth(), GetWidth(), m_offsetX, m_marginX);
    CenterAxis(m_picture->GetHeight(), GetHeight(), m_offsetY, m_marginY);
}

void XPicViewer::ScrollImage(long dx, long dy) {
    if (!m_picture || (dx == 0 && dy == 0)) return;
    // The limits are for the step, not the offset: picture 500, window 300 and offset 100 allow
    // -100 to 100, which keeps the offset within 0 to 200.
    const long lowX = -m_offsetX, lowY = -m_offsetY;
    long highX = m_picture->GetWidth() - GetWidth() - m_offsetX;
    long highY = m_picture->GetHeight() - GetHeight() - m_offsetY;
    const bool roomX = lowX < highX, roomY = lowY < highY;
    if (!roomX && !roomY) return;
    // An axis on which the picture fits, with offset 0, gets the limits 0 and 0 and stays put
    // while the other one scrolls.
    if (!roomX) highX = 0;
    if (!roomY) highY = 0;
    if (dx > highX) dx = highX;
    if (dx < lowX) dx = lowX;
    if (dy > highY) dy = highY;
    if (dy < lowY) dy = lowY;
    m_offsetX += int32_t(dx);
    m_offsetY += int32_t(dy);
}

XPoint XPicViewer::ImageToScreen(const XPoint& p) {
    // With the window's left at 10, margin 0 and offset 100, picture x 150 lands at screen x 60.
    // ScreenToImage is the exact inverse, so the two must change together.
    return XPoint(m_rect.left + p.x + m_marginX - m_offsetX, m_rect.top + p.y + m_marginY - m_offsetY);
}

XPoint XPicViewer::ScreenToImage(const XPoint& p) {
    return XPoint(p.x + m_offsetX - m_marginX - m_rect.left, p.y + m_offsetY - m_marginY - m_rect.top);
}

void XPicViewer::ScrollToCenter(long x, long y) {
    // The wanted offset less the present one makes a relative step. ScrollImage clamps it, so a
    // point near the picture's edge does not reach the middle.
    ScrollImage(x - GetWidth() / 2 - m_offsetX, y - GetHeight() / 2 - m_offsetY);
}

int XPicViewer::OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) {
    if (button == 1) {
        m_dragging = true;
        m_lastDrag = pt;
    }
    return XWindow::OnMouseDown(button, flags, pt);
}

int XPicViewer::OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) {
    if (m_dragging) {
        // Last point minus new point makes the picture follow the pointer: 5 to the right lowers
        // the offset by 5.
        ScrollImage(m_lastDrag.x - pt.x, m_lastDrag.y - pt.y);
        m_lastDrag = pt;
    }
    return XWindow::OnMouseMove(button, flags, pt);
}

int XPicViewer::OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) {
    if (button == 1) m_dragging = false;
    return XWindow::OnMouseUp(button, flags, pt);
}

long XPicViewer::OnEraseBkgnd(ICanvas* canvas, XRect& clip) {
    if (!m_picture) return 0;
    canvas->DrawBox(clip, m_backColor, 2, 128);
    const int x = clip.left + m_marginX, y = clip.top + m_marginY;
    m_picture->Draw(canvas, x, y, clip.Width(), clip.Height(), m_offsetX, m_offsetY, nullptr);
    if (m_previous) {
        const uint32_t elapsed = uint32_t(XGetTickCount() - m_fadeStart);
        // 250 ms into a 1000 ms fade gives 255 - 63 = 192. At 1000 ms the result is 0, and at 1004
        // ms the unsigned subtraction wraps far above 255; the test below ends the fade in both
        // cases.
        const uint32_t alpha = m_fadeDuration ? 255u - elapsed * 255u / m_fadeDuration : 0u;
        if (alpha < 1 || alpha > 255) {
            m_previous.reset();
        } else {
            XDrawCxt cxt;
            cxt.alpha = int(alpha);
            m_previous->Draw(canvas, x, y, clip.Width(), clip.Height(), m_offsetX, m_offsetY, &cxt);
        }
    }
    return 0;
}

void XPicViewer::DrawString(ICanvas* canvas, ITTFont* font, const XRect& clip, const XPoint& at, const char* text,
                            WPixel colour, WPixel colour2) {
    if (!canvas || !font || !text) return;
    const XPoint start = ImageToScreen(at);
    XRect box(start.x, start.y, start.x + int(font->GetLength(text)), start.y + int(font->GetHeight()));
    // Only the box is cut to the clip; the text still starts at its own point, so a partly hidden
    // string does not shift.
    if (!box.IntersectRect(clip)) return;
    canvas->DrawClipTextEx(font, start.x, start.y, text, colour, colour2, box, m_alpha);
}
