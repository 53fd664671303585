/*
 * Converts between a value and the pixel offset of a block, in both directions: a drag turns the
 * pointer into a value, and SetPos clamps that value and turns it back into the block's edge. The
 * block rectangle is relative to the bar's corner, so mouse points have m_rect subtracted and
 * drawing adds it. Sizes are known once the pictures have loaded, so each draw tries the layout
 * until it succeeds and then places the block for the stored value.
 */
#include "XSlideBar.h"

#include <algorithm>

#include "ICanvas.h"
#include "script/IResScript.h"

XSlideBar::~XSlideBar() { m_blockPic.Reset(); }

bool XSlideBar::Create(XWindow* parent, IResObject* obj, int id) {
    if (!XWindow::Create(parent, obj, id)) return false;
    const std::string path = obj->GetPropertyString("BarBitmap", "");
    if (!path.empty()) {
        m_blockPic.path = path;
        m_blockPic.NeedRequest(true, false);
    }
    m_dragState = 0;
    long style = 0;
    obj->GetPropertyLong("style", style, 0);
    SetStyle(int(style));
    long range[2] = {0, 100};
    // Both ends must be given; a list with one number falls back to 0 to 100.
    if (obj->GetArrayLong("range", range, 2) < 2) {
        range[0] = 0;
        range[1] = 100;
    }
    // Comes before the position, because SetPos clamps to the range in force: 150 would be cut to
    // 100 under the default range.
    SetRange(int(range[0]), int(range[1]), false);
    long pos = 0;
    obj->GetPropertyLong("pos", pos, 0);
    SetPos(int(pos));
    return true;
}

// Leaves the value and the block as they are; the next SetPos clamps to the new ends.
void XSlideBar::SetRange(int min, int max, bool) {
    m_min = min;
    m_max = max;
}

// A bar 200 wide with a block of 20 has 180 to travel. A style other than 0 or 1 has none, so its
// block stays put.
int XSlideBar::Travel() {
    if (m_style == 0) return GetWidth() - m_block.Width();
    if (m_style == 1) return GetHeight() - m_block.Height();
    return 0;
}

void XSlideBar::SetPos(int value) {
    // Equal ends would divide by zero below.
    if (m_min == m_max) return;
    // Stored before the travel test, so a value set while the block cannot move is kept for LayOut
    // to apply.
    m_value = value;
    if (m_value < m_min) m_value = m_min;
    if (m_value > m_max) m_value = m_max;
    const int travel = Travel();
    // A bar not longer than its block keeps the block where it is.
    if (travel <= 0) return;
    // In the range 0 to 100, value 25 with 180 to travel puts the edge at 45. The product is
    // widened so that a large range does not overflow it.
    const int edge = int(int64_t(m_value - m_min) * travel / (m_max - m_min));
    if (m_style == 0) {
        const int w = m_block.Width();
        m_block.left = edge;
        m_block.right = edge + w;
    } else if (m_style == 1) {
        const int h = m_block.Height();
        m_block.top = edge;
        m_block.bottom = edge + h;
    }
}

void XSlideBar::SetBlockBitmap(PicResourceEx block) {
    m_blockPic = block;
    // The new picture may have another size, so the next draw measures and centres again.
    m_laidOut = false;
}

bool XSlideBar::LayOut() {
    if (m_laidOut) return true;
    m_blockPic.NeedRequest(true, false);
    PicResource* block = m_blockPic.pic.get();
    // A block without a size yet leaves the layout undone, and a later draw tries again.
    if (!block || block->GetWidth() <= 0 || block->GetHeight() <= 0) return false;
    const int trackW = m_picture ? m_picture->GetWidth() : 0;
    const int trackH = m_picture ? m_picture->GetHeight() : 0;
    // A track still loading waits; a bar without a track keeps its own size at least.
    if (m_picture && (trackW <= 0 || trackH <= 0)) return false;
    const int bw = block->GetWidth(), bh = block->GetHeight();
    // With a track the bar takes the larger picture size on each axis: a block of 20 by 30 and a
    // track of 200 by 10 give 200 by 30.
    m_rect.right = m_rect.left + std::max(std::max(bw, trackW), m_picture ? 0 : GetWidth());
    m_rect.bottom = m_rect.top + std::max(std::max(bh, trackH), m_picture ? 0 : GetHeight());
    const int top = (GetHeight() - bh) / 2;
    m_block.SetRect(0, top, bw, top + bh);
    m_laidOut = true;
    // Needs the block's size from the lines above to work out the travel.
    SetPos(m_value);
    return true;
}

int XSlideBar::OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) {
    const XPoint local(pt.x - m_rect.left, pt.y - m_rect.top);
    // A drag starts on the block alone; pressing the track leaves the value unchanged.
    if (button == 1 && m_block.PtInRect(local)) m_dragState = 1;
    return XWindow::OnMouseDown(button, flags, pt);
}

int XSlideBar::OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) {
    const XPoint local(pt.x - m_rect.left, pt.y - m_rect.top);
    if (button == 1) {
        const int travel = Travel();
        if (m_dragState == 1 && travel > 0) {
            const int along = m_style == 0 ? local.x : local.y;
            // The reverse of the step in SetPos: 45 along a travel of 180 gives 25 in 0 to 100.
            // The block's leading edge goes to the pointer, and SetPos limits a pointer beyond the
            // ends.
            SetPos(m_min + int(int64_t(along) * (m_max - m_min) / travel));
        }
    } else {
        // Without the left button the state is 2 over the block and 0 elsewhere, which also ends a
        // drag whose release did not arrive here.
        m_dragState = m_block.PtInRect(local) ? 2 : 0;
    }
    return XWindow::OnMouseMove(button, flags, pt);
}

int XSlideBar::OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) {
    m_dragState = 0;
    return XWindow::OnMouseUp(button, flags, pt);
}

long XSlideBar::OnEraseBkgnd(ICanvas* canvas, XRect& clip) {
    if (!m_picture) return 0;
    const int y = clip.top + (GetHeight() - m_picture->GetHeight()) / 2;
    m_picture->Draw(canvas, clip.left, y, clip.Width(), clip.Height(), clip.left - m_rect.left, clip.top - m_rect.top,
                    nullptr);
    return 0;
}

void XSlideBar::OnDraw(ICanvas* canvas, XRect& clip) {
    LayOut();
    if (PicResource* block = m_blockPic.pic.get()) {
        // A copy, so that m_block keeps its coordinates relative to the bar.
        XRect cut = m_block;
        cut.OffsetRect(m_rect.left, m_rect.top);
        // The source offset is the part cut away by the clip: a block starting at 50 with the clip
        // at 60 is drawn from its column 10.
        if (cut.IntersectRect(clip))
            block->Draw(canvas, cut.left, cut.top, cut.Width(), cut.Height(), cut.left - m_block.left - m_rect.left,
                        cut.top - m_block.top - m_rect.top, nullptr);
    }
    XWindow::OnDraw(canvas, clip);
}
