#pragma once
// A picture that may be larger than its window, dragged around inside it; a smaller
// one is centred. Converts between picture and screen points and can fade the previous
// picture out when a new one is set.
#include <boost/shared_ptr.hpp>

#include "TTick.h"
#include "XWindow.h"

class XPicViewer : public XWindow {
public:
    XPicViewer() = default;
    ~XPicViewer() override;

    bool IsTransparent(XPoint& pt) override;
    int OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseWheel(unsigned long, unsigned long, short, XPoint) override { return 0; }
    void OnMouseEnter() override { XWindow::OnMouseEnter(); }
    void OnRealtimePaint(ICanvas*, XRect*) override {}
    void OnDraw(ICanvas*, XRect&) override {}
    long OnEraseBkgnd(ICanvas* canvas, XRect& clip) override;

    // A fade of 0 ms or less shows the new picture at once.
    boost::shared_ptr<PicResource> SetBitmap(boost::shared_ptr<PicResource> picture, bool fade, long duration);
    void CenterImage();
    void ScrollImage(long dx, long dy);
    XPoint ImageToScreen(const XPoint& p);
    XPoint ScreenToImage(const XPoint& p);
    void ScrollToCenter(long x, long y);
    void DrawString(ICanvas* canvas, ITTFont* font, const XRect& clip, const XPoint& at, const char* text,
                    WPixel colour, WPixel colour2);

    XPoint GetImageOffset() const { return XPoint(m_offsetX, m_offsetY); }
    XPoint GetMargin() const { return XPoint(m_marginX, m_marginY); }
    bool IsDragging() const { return m_dragging; }
    boost::shared_ptr<PicResource> GetPreviousPicture() const { return m_previous; }

private:
    int32_t m_offsetX = 0, m_offsetY = 0;
    int32_t m_marginX = 0, m_marginY = 0;
    bool m_dragging = false;
    XPoint m_lastDrag;
    boost::shared_ptr<PicResource> m_previous;
    uint32_t m_fadeDuration = 0;
    TTick m_fadeStart;
};
