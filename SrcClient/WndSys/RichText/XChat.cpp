/*
 * Wraps a rich-text control and its vertical scroll bar as one chat view. OnCreated makes both
 * children; until then settings do not reach a control and the input handlers return -1.
 * Afterwards size, settings, wheel and keys are forwarded to the control.
 */
#include "XChat.h"

#include "XScrollBar.h"

XChat::XChat() : m_autoScroll(false), m_lineLimit(0), m_bar(nullptr), m_html(nullptr) {}

XChat::~XChat() {
    // The children go with the base window; the control must not reach a freed bar.
    if (m_html) m_html->SetVScrollBar(nullptr);
}

bool XChat::OnCreated() {
    m_lineLimit = 500;
    XWindowPtr bar(new XScrollBar(this));
    m_bar = static_cast<XScrollBar*>(bar.get());
    m_bar->Attach(this);
    AddWindow(m_bar, false);
    m_bar->SetVisible(false);
    m_bar->SetStyle(XScrollBar::STYLE_VERT);
    m_bar->SetScrollRange(0, 0, false);
    m_bar->SetScrollPos(0, true);
    XWindowPtr html(new XHtmlControl(this));
    m_html = static_cast<XHtmlControl*>(html.get());
    m_html->SetAutoWrap(true);
    // The bar is made first because the control is given a pointer to it here.
    m_html->SetVScrollBar(m_bar);
    AddWindow(m_html, false);
    // Setting the rectangle again passes it on to the new control, which did not exist when the
    // window got its size.
    SetWindowRect(GetWindowXRect());
    SetAutoScroll(true);
    return true;
}

void XChat::SetWindowRect(const XRect& rect) {
    XWindow::SetWindowRect(rect);
    if (m_html) m_html->SetWindowRect(rect);
}

void XChat::SetAutoScroll(bool on) {
    m_autoScroll = on;
    if (m_html) m_html->SetAutoScroll(on);
}

void XChat::SetMargin(int m) {
    if (m_html) m_html->SetMargin(m);
}

void XChat::SetAutoWrap(bool on) {
    if (m_html) m_html->SetAutoWrap(on);
}

void XChat::Clear() {
    if (m_html) m_html->Clear();
    AdjustScroll();
}

void XChat::AdjustScroll() {
    if (m_html && m_html->GetLineCount() > m_lineLimit) m_html->DeleteLines(m_lineLimit / 4);
}

int XChat::OnMouseWheel(unsigned long button, unsigned long flags, short delta, XPoint pt) {
    return m_html ? m_html->OnMouseWheel(button, flags, delta, pt) : -1;
}

int XChat::OnKeyDown(unsigned long key, unsigned long flags) { return m_html ? m_html->OnKeyDown(key, flags) : -1; }

int XChat::OnKeyUp(unsigned long key, unsigned long flags) { return m_html ? m_html->OnKeyUp(key, flags) : -1; }
