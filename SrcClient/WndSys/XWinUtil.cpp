/*
 * Places windows against each other and paints clipped bitmaps, boxes and progress bars on a
 * canvas. The functions keep no state of their own: each reads its arguments, works out a
 * rectangle and hands it to the window or the canvas. The DrawBitmap overloads end in one helper
 * that cuts the target to the clip and shifts the source by the same amount. Placement goes
 * through the window's own move and resize methods, so their side effects on children and scroll
 * bars apply.
 */
#include "XWinUtil.h"

#include "IBitmap.h"
#include "ICanvas.h"
#include "ITTFont.h"
#include "WndSystem.h"
#include "XDesktop.h"

// The first edge in an align name belongs to the moved window, the second to the reference. Only
// one axis changes per call, so a corner needs two calls. The fraction is a share of the
// reference's size added to the result: for XUA_CENTER_H with a reference 400 wide at left 100, a
// window 80 wide and offset 0, fraction 0 gives 100 + 160 = 260 and fraction 0.25 gives 360.
void XWinUtil::AlignWindow(XWindow* reference, XWindow* window, enXUAlign align, long offset, float fraction) {
    if (!reference || !window) return;
    XRect R, W;
    reference->GetWindowRect(&R);
    window->GetWindowRect(&W);
    const float fw = float(R.Width()) * fraction, fh = float(R.Height()) * fraction;
    long x = W.left, y = W.top;
    switch (align) {
        case XUA_LEFT_LEFT: x = long(float(R.left + offset) + fw); break;
        case XUA_LEFT_RIGHT: x = long(float(R.right + offset) + fw); break;
        case XUA_RIGHT_LEFT: x = long(float(R.left - W.Width() + offset) + fw); break;
        case XUA_RIGHT_RIGHT: x = long(float(R.right - W.Width() + offset) + fw); break;
        case XUA_TOP_TOP: y = long(float(R.top + offset) + fh); break;
        case XUA_TOP_BOTTOM: y = long(float(R.bottom + offset) + fh); break;
        case XUA_BOTTOM_TOP: y = long(float(R.top - W.Height() + offset) + fh); break;
        case XUA_BOTTOM_BOTTOM: y = long(float(R.bottom - W.Height() + offset) + fh); break;
        case XUA_CENTER_H:
            x = long(float(R.left) + float(R.Width() - W.Width()) * 0.5f + fw + float(offset));
            break;
        case XUA_CENTER_V:
            y = long(float(R.top) + float(R.Height() - W.Height()) * 0.5f + fh + float(offset));
            break;
        // An unknown align value leaves the window where it is.
        default: return;
    }
    window->MoveWindowTo(x, y);
}

void XWinUtil::AlignWindow(long referenceID, long windowID, enXUAlign align, long offset, float fraction) {
    XDesktop* desktop = WndSystem::GetInstance()->GetGameDesktop();
    if (!desktop) return;
    // Id 0 stands for the desktop as reference only; for the moved window it is looked up like
    // other ids. An id that is not found gives null, which the overload above ignores.
    XWindow* reference = referenceID == 0 ? desktop : desktop->FindWindowByID(referenceID);
    AlignWindow(reference, desktop->FindWindowByID(windowID), align, offset, fraction);
}

// Swaps the window's offsets from the pivot and its width with its height. With pivot (100, 100),
// no shift and a 40 by 20 window at (110, 130), the offsets 10 and 30 trade places, so the result
// is 20 by 40 at (130, 110).
void XWinUtil::TurnRAnglePos(XWindow* window, XPoint& pivot, int dx, int dy) {
    if (!window) return;
    XRect r;
    window->GetWindowRect(&r);
    const int left = pivot.x + (r.top - pivot.y) + dx;
    const int top = pivot.y + (r.left - pivot.x) + dy;
    window->SetWindowRect(XRect(left, top, left + window->GetHeight(), top + window->GetWidth()));
}

namespace {

// The part cut off on the left or top must be skipped in the source too, or the picture would
// slide instead of being cropped. A bitmap at x = 10 under a clip starting at 25 is drawn at 25
// from source column srcX + 15.
void DrawClipped(ICanvas* canvas, long x, long y, const XRect& clip, IBitmap* bitmap, int w, int h, int srcX,
                 int srcY) {
    if (!canvas || !bitmap) return;
    XRect target(int(x), int(y), int(x + w), int(y + h));
    if (!target.IntersectRect(clip)) return;
    bitmap->Draw(canvas, target.left, target.top, target.Width(), target.Height(), int(srcX + target.left - x),
                 int(srcY + target.top - y), nullptr);
}

}  // namespace

void XWinUtil::DrawBitmap(ICanvas* canvas, long x, long y, const XRect& clip, boost::shared_ptr<IBitmap> bitmap) {
    if (!bitmap) return;
    DrawClipped(canvas, x, y, clip, bitmap.get(), bitmap->GetWidth(), bitmap->GetHeight(), 0, 0);
}

void XWinUtil::DrawBitmap(ICanvas* canvas, long x, long y, const XRect& clip, boost::shared_ptr<IBitmap> source,
                          const XRect& part) {
    // A null source needs no test here, because DrawClipped returns on it.
    DrawClipped(canvas, x, y, clip, source.get(), part.Width(), part.Height(), part.left, part.top);
}

void XWinUtil::DrawBitmap(ICanvas* canvas, long x, long y, const XRect& clip, boost::shared_ptr<IBitmap> front,
                          boost::shared_ptr<IBitmap> back, bool centre) {
    // Without a back picture there is nothing to centre on, so the front is drawn at (x, y)
    // whatever centre says.
    if (!back) {
        DrawBitmap(canvas, x, y, clip, front);
        return;
    }
    DrawBitmap(canvas, x, y, clip, back);
    if (!centre) {
        DrawBitmap(canvas, x, y, clip, front);
        return;
    }
    // The front is centred on the full size of the back, not on its clipped part, so it keeps its
    // place while the pair is partly cut off.
    const XPoint at =
        CenterImage(XRect(int(x), int(y), int(x + back->GetWidth()), int(y + back->GetHeight())), front);
    DrawBitmap(canvas, at.x, at.y, clip, front);
}

void XWinUtil::DrawBox(ICanvas* canvas, long x, long y, long w, long h, const XRect& clip, WPixel colour,
                       long alpha) {
    XRect box(int(x), int(y), int(x + w), int(y + h));
    if (!canvas || !box.IntersectRect(clip)) return;
    canvas->DrawBox(box, colour, 2, int(alpha));
}

XPoint XWinUtil::CenterImage(const XRect& area, boost::shared_ptr<IBitmap> bitmap) {
    // The (0, 0) for a missing bitmap is only a filler; the centred DrawBitmap then draws nothing
    // for it.
    if (!bitmap) return XPoint(0, 0);
    return XPoint(area.left + (area.Width() - bitmap->GetWidth()) / 2,
                  area.top + (area.Height() - bitmap->GetHeight()) / 2);
}

void XWinUtil::CenterRect(XRect& rect, const XRect& outer) {
    // Only the size of outer is read, so the shift counts from where rect already stands: 40 wide
    // in 100 moves by 30, and a second call would move it again.
    rect.OffsetRect((outer.Width() - rect.Width()) / 2, (outer.Height() - rect.Height()) / 2);
}

void XWinUtil::DrawProgressBar(ICanvas* canvas, long x, long y, const XRect& clip, const SDrawPB& bar) {
    if (!canvas) return;
    XRect frame(int(x), int(y), int(x + bar.width), int(y + bar.height));
    // An empty clip means no clipping for the frame; otherwise a frame wholly outside ends the
    // call before the text is drawn.
    if (!clip.IsRectEmpty() && !frame.IntersectRect(clip)) return;
    canvas->DrawBox(frame, WPixel(0, 0, 0), 2, 150);
    // One pixel of border on both sides is left out: width 102 at 50 percent fills 50 pixels.
    long filled = long(double(bar.percent * (bar.width - 2)) / 100.0);
    if (filled > frame.Width()) filled = frame.Width();
    // A value other than zero stays visible: 1 percent of width 102 would give 1 pixel and is
    // raised to 4.
    if (filled <= 3 && bar.percent != 0) filled = 4;
    int lines = std::max(frame.Height() - 2, 0);
    frame.DeflateRect(1, 1);
    XPoint from(frame.left, frame.top), to(frame.left + int(filled), frame.top);
    // The shade lines replace the first and last bar lines, so the total height stays the same: a
    // height of 10 gives 8 lines, drawn as 1 shaded, 6 plain and 1 shaded. With 2 lines or fewer
    // there would be no room for plain ones.
    const bool shaded = bar.edged && lines > 2;
    if (shaded) lines -= 2;
    int r = 0, g = 0, b = 0;
    bar.barColor.GetRgb(r, g, b);
    // Each colour channel drops to two thirds while the top byte of the colour value is carried
    // over: 150 becomes 100.
    const WPixel shade((r * 2) / 3, (g * 2) / 3, (b * 2) / 3, uint32_t(bar.barColor) >> 24);
    auto line = [&](WPixel c) {
        canvas->DrawLine(from, to, c, 4, 255);
        ++from.y;
        ++to.y;
    };
    if (shaded) line(shade);
    for (int i = 0; i < lines; ++i) line(bar.barColor);
    if (shaded) line(shade);
    if (bar.font && !bar.text.empty())
        canvas->DrawClipText(bar.font, int(x + bar.width), int(y + (bar.height - bar.font->GetHeight()) / 2),
                             bar.text.c_str(), bar.textColor, clip, 255);
}
