/*
 * Builds a tooltip form around a rich-text control and fits the window to its text. Create must
 * find that control before SetText can have an effect.
 */
#include "XToolTip.h"

#include "FormParts.h"
#include "WndSystem.h"
#include "XTagParser.h"
#include "script/IResScript.h"

XToolTip::XToolTip() : XMainWnd(std::string(), PyObjectPtr()) {}

XToolTip::XToolTip(XMainWnd* parent, const std::string& name) : XMainWnd(parent, std::string()) { m_name = name; }

XToolTip::~XToolTip() {}

bool XToolTip::Create(WndSystem* system, XWindow* parent, IResObject* obj, int) {
    if (!BuildFormWithParts(system, this, parent, obj)) return false;
    // Child 0 of the form has to be the rich-text control; with another kind the cast gives null
    // and SetText returns at once.
    m_html = dynamic_cast<XHtmlControl*>(WndSystem::GetCompositeChild(this, 0));
    if (m_html) {
        m_html->SetMargin(10L, 10L);
        m_html->SetAutoWrap(false);
    }
    SetVisible(false);
    SetMovable(false);
    SetEnabled(false);
    SetTopmost(true);
    SetWndTraits(XWT_ACTIVATE, false);
    return true;
}

long XToolTip::OnPaint(ICanvas* canvas, XRect* clip) { return XWindow::OnPaint(canvas, clip); }

void XToolTip::SetText(const std::string& text, bool singleLine, long width) {
    if (!m_html) return;
    XTagParser parser;
    parser.SetOutline(false);
    parser.SetFontSize(12);
    parser.SetFont("system");
    parser.SetColor(WPixel(143, 228, 253));
    m_html->Clear();
    if (singleLine) {
        m_html->SetAutoWrap(false);
    } else {
        // The width is set before parsing so that lines can wrap to it; single-line text ignores
        // width.
        XRect r = m_html->GetWindowXRect();
        r.right = r.left + int(width);
        m_html->SetWindowRect(r);
        m_html->SetAutoWrap(true);
    }
    parser.Parse(text, m_html, this);
    m_html->AutoSize();
    // Read after AutoSize, with the top left corner fixed: left 100 and a control 80 wide give
    // right 180.
    XRect own = m_rect;
    own.right = own.left + m_html->GetWidth();
    own.bottom = own.top + m_html->GetHeight();
    SetWindowRect(own);
}
