#pragma once
// A scrolling log of rich text: a rich-text control that fills the window and a
// vertical scroll bar, both made as children when the window is created.
#include "XHtmlControl.h"
#include "XWindow.h"

class XScrollBar;

class XChat : public XWindow {
public:
    XChat();
    ~XChat() override;

    bool IsTransparent(XPoint&) override { return !IsEnabled(); }
    void SetWindowRect(const XRect& rect) override;
    int GetWindowType() override { return 6; }
    int OnMouseWheel(unsigned long button, unsigned long flags, short delta, XPoint pt) override;
    int OnKeyDown(unsigned long key, unsigned long flags) override;
    int OnKeyUp(unsigned long key, unsigned long flags) override;
    bool OnCreated() override;
    long OnEraseBkgnd(ICanvas*, XRect&) override { return 0; }

    void SetAutoScroll(bool on);
    void SetMargin(int m);
    void SetAutoWrap(bool on);
    void Clear();
    // Drops the oldest quarter of the line limit when there are more lines than it.
    void AdjustScroll();
    void SetLineLimit(int n) { m_lineLimit = n; }
    int GetLineLimit() const { return m_lineLimit; }
    XHtmlControl* GetHtmlControl() const { return m_html; }
    XScrollBar* GetScrollBar() const { return m_bar; }

private:
    bool m_autoScroll;
    int32_t m_lineLimit;
    XScrollBar* m_bar;
    XHtmlControl* m_html;
};
