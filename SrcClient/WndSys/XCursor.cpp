/*
 * Draws the picture of a cursor item at the desktop's mouse position and runs a frame counter over
 * a strip picture. Show starts or stops the timer, and each tick moves the counter on; the frames
 * are cut on the first tick or paint. The cursor item is static, so all cursors share it.
 */
#include "XCursor.h"

#include "IBitmap.h"
#include "XDesktop.h"

ICursorItem* XCursor::s_pCursorItem = nullptr;

// Timers are removed so that no tick reaches a destroyed cursor.
XCursor::~XCursor() {
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
}

// The picture must be set beforehand, or nothing is stored.
bool XCursor::Create(long cursorID, const std::string&, long value, bool animated, long frameCount, long interval,
                     const XPoint& hotSpot, bool flag) {
    if (!m_picture) return false;
    m_cursorId = int32_t(cursorID);
    m_value = int32_t(value);
    m_animated = animated;
    m_frameCount = int32_t(frameCount);
    m_interval = int32_t(interval);
    m_hotSpot = hotSpot;
    m_flag = flag;
    return true;
}

void XCursor::Release() {
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
    delete this;
}

void XCursor::Show(bool show) {
    m_shown = show;
    if (show && m_animated)
        PlayAnimate(true);
    else if (!show)
        PlayAnimate(false);
}

// Asking for the current mode again returns early, so a running interval is not restarted.
// Stopping goes back to frame 0, and an interval of 0 or less sets no timer.
void XCursor::PlayAnimate(bool play) {
    if (play == m_playing) return;
    if (g_pTimeAxis) g_pTimeAxis->KillTimer(0, this);
    if (play) {
        if (g_pTimeAxis && m_interval > 0)
            g_pTimeAxis->SetTimer(0, this, (unsigned long)m_interval, "void XCursor::PlayAnimate(bool)", false);
    } else {
        m_curFrame = 0;
    }
    m_playing = play;
}

void XCursor::OnTimer(unsigned long) {
    if (!m_animated) return;
    // The frames must be cut first, as their number sets the wrap: with four, the counter runs 0,
    // 1, 2, 3, 0.
    PrepareFrames();
    ++m_curFrame;
    if (m_curFrame >= int32_t(m_frames.size())) m_curFrame = 0;
}

bool XCursor::PrepareFrames() {
    if (!m_picture) return false;
    // A frame count below 1 (from a caller's value) cuts the picture as one frame.
    const int count = m_frameCount > 0 ? m_frameCount : 1;
    // A strip 128 pixels wide with a count of 4 gives frames 32 wide at 0, 32, 64 and 96. Frames
    // already cut are reused.
    if (m_frames.empty()) {
        const int w = m_picture->GetWidth() / count, h = m_picture->GetHeight();
        for (int i = 0; i < count; ++i) m_frames.push_back(m_picture->SubBitmap(i * w, 0, w, h));
    }
    return true;
}

void XCursor::GetMouseXY(XPoint& pt) {
    XDesktop* d = XDesktop::PeekInstance();
    pt = d ? d->GetMouseXY() : XPoint();
}

boost::shared_ptr<IBitmap> XCursor::GetAttachedBitmap() {
    if (!s_pCursorItem) return {};
    XPoint offset(-1, -1);
    return s_pCursorItem->GetCursorBitmap(offset);
}

// The item's bitmap comes first, then the current frame, then the whole picture. Until frames are
// cut the size is a default XSize.
XSize XCursor::GetMouseSize() {
    if (m_frames.empty()) return XSize();
    if (boost::shared_ptr<IBitmap> b = GetAttachedBitmap()) return XSize(b->GetWidth(), b->GetHeight());
    if (m_animated && m_curFrame >= 0 && size_t(m_curFrame) < m_frames.size() && m_frames[m_curFrame])
        return XSize(m_frames[m_curFrame]->GetWidth(), m_frames[m_curFrame]->GetHeight());
    return m_picture ? XSize(m_picture->GetWidth(), m_picture->GetHeight()) : XSize();
}

// The shared pointer is emptied before the old item is released, so code run by that release
// cannot reach it. Setting the same item again does not release it.
void XCursor::SetCursorItem(ICursorItem* item) {
    ICursorItem* previous = s_pCursorItem;
    s_pCursorItem = nullptr;
    if (previous && previous != item) previous->Release();
    s_pCursorItem = item;
}

void XCursor::OnDraw(ICanvas* canvas) {
    if (!m_shown) return;
    PrepareFrames();
    XPoint pt;
    GetMouseXY(pt);
    if (s_pCursorItem && s_pCursorItem->IsDrawSelf()) {
        s_pCursorItem->DrawAt(canvas, pt);
        return;
    }
    // An offset left at (-1, -1) centres the picture. With the mouse at (200, 150), an offset of
    // (4, 6) draws at (196, 144), while a 32 by 32 picture without one goes to (184, 134).
    XPoint offset(-1, -1);
    boost::shared_ptr<IBitmap> picture = s_pCursorItem ? s_pCursorItem->GetCursorBitmap(offset) : nullptr;
    if (!picture) return;
    XPoint at;
    if (offset.x != -1 || offset.y != -1)
        at = XPoint(pt.x - offset.x, pt.y - offset.y);
    else
        at = XPoint(pt.x - picture->GetWidth() / 2, pt.y - picture->GetHeight() / 2);
    picture->Draw(canvas, at.x, at.y);
}
