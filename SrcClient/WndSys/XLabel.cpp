/*
 * Builds and draws three kinds of one-line text window. Each Create runs its base first, gives up
 * if that fails, and then reads its own keys from the resource. Drawing also moves things on: the
 * label advances its flash and the marquee takes one step in OnDraw, so neither changes while the
 * window is not drawn. The link works the other way round, as its pointer handlers choose
 * m_current and OnDraw merely paints with it.
 */
#include "XLabel.h"

#include "ICanvas.h"
#include "TTick.h"
#include "font/XFontMgr.h"
#include "script/IResScript.h"

namespace {

// An "r,g,b" key, applied only when all three numbers are there.
bool ReadColor(IResObject* obj, const char* key, int rgb[3]) {
    // The numbers go to a local array first, so a short key such as "255,0" leaves rgb untouched
    // and the caller's colour stands.
    long v[3] = {0, 0, 0};
    if (obj->GetArrayLong(key, v, 3) < 3) return false;
    for (int i = 0; i < 3; ++i) rgb[i] = int(v[i]);
    return true;
}

}  // namespace

XLabel::XLabel() : XWindow(), m_margin(2) {}
XLabel::~XLabel() {}

bool XLabel::Create(XWindow* parent, IResObject* obj, int id) {
    if (!XWindow::Create(parent, obj, id)) return false;
    long margin = 2;
    obj->GetPropertyLong("margin", margin, 2);
    SetMargin(int(margin));
    SetFontName(obj->GetPropertyString("font", "system"));
    // Comes after the base Create, so the label ends up fixed whatever the base has set.
    SetMovable(false);
    return true;
}

bool XLabel::Create(XWindow* parent, int id) {
    if (!XWindow::Create(parent, id)) return false;
    // There is no resource to name a font here, so the manager's default is used; the margin stays
    // at the constructor's 2.
    SetFont(XFontMgr::GetInstance()->GetDefaultFont());
    SetMovable(false);
    return true;
}

void XLabel::SetTextFlash(const std::string& flashText, const std::string& endText, long flashColor, long endColor,
                          long count, long period) {
    // The constructor leaves the owner unset, so it has to be filled here before OnDraw runs the
    // flash.
    m_flash.owner = this;
    // Text and colour are taken as they are at this moment, so set both before starting a flash.
    m_flash.savedText = m_text;
    m_flash.savedColor = uint32_t(GetForeColor());
    m_flash.flashText = flashText;
    m_flash.endText = endText;
    m_flash.flashColor = uint32_t(flashColor);
    m_flash.endColor = uint32_t(endColor);
    m_flash.count = int32_t(count);
    m_flash.period = int32_t(period);
}

void XLabel::OnDraw(ICanvas* canvas, XRect& clip) {
    if (m_text.empty()) return;
    boost::shared_ptr<ITTFont> font = GetFont();
    if (!font) return;
    const int textW = int(font->GetLength(m_text.c_str()));
    const int textH = int(font->GetHeight());
    int x = m_rect.left;
    // With left 100, width 80 and a text 30 wide, centring gives 100 + 25 = 125 and right
    // alignment gives 150. A text 100 wide centres at 90 and sticks out by 10 on both sides.
    if (m_alignX == ASX_CENTER)
        x = m_rect.left + (GetWidth() - textW) / 2;
    else if (m_alignX == ASX_RIGHT)
        x = m_rect.left + GetWidth() - textW;
    const int y = m_rect.top + (GetHeight() - textH) / 2;
    XRect box(x, y, x + textW, y + textH);
    // Limits the drawing to the part of the text that lies in the area being repainted.
    box.IntersectRect(clip);
    // Runs before the draw call reads the text and colour, so what the flash changes shows in this
    // same frame. It goes by the clock, not by the number of draws.
    m_flash.FlashText(int(XGetTickCount().ToInt64()));
    canvas->DrawClipText(font.get(), x, y, m_text.c_str(), GetForeColor(), box, m_alpha);
}

long XLabel::OnEraseBkgnd(ICanvas* canvas, XRect& rect) {
    // Without a picture of its own the label paints no background.
    if (!m_picture) return 0;
    return XWindow::OnEraseBkgnd(canvas, rect);
}

CScrollLabelOL::~CScrollLabelOL() {}

bool CScrollLabelOL::Create(XWindow* parent, IResObject* obj, int id) {
    if (!XLabel::Create(parent, obj, id)) return false;
    long x = 0, y = 0;
    // A missing key gives 0, which leaves the text still on that axis.
    obj->GetPropertyLong("MoveX", x, 0);
    obj->GetPropertyLong("MoveY", y, 0);
    SetMoveMeasurement(int(x), int(y));
    return true;
}

void CScrollLabelOL::SetWindowTextX(const char* text) {
    // The base call must come first, because the measuring below reads m_text. The size is kept
    // for the wrap test in each draw; without a font the old size stays.
    XLabel::SetWindowTextX(text);
    boost::shared_ptr<ITTFont> font = GetFont();
    if (!font) return;
    m_textWidth = int32_t(font->GetLength(m_text.c_str()));
    m_textHeight = int32_t(font->GetHeight());
}

namespace {

// One axis of the marquee: step, then wrap once the text has left the window.
void StepAndWrap(int32_t& offset, int32_t step, int32_t textSize, int32_t windowSize) {
    offset += step;
    // With a text 50 wide in a window of 100 and a step of -2, the offset goes from -48 to -50 and
    // jumps to 100, just past the right edge. With a step of 3 it goes from 99 to 102 and jumps to
    // -50. A step of 0 never wraps.
    if (step < 0 && offset <= -textSize)
        offset = windowSize;
    else if (step > 0 && offset >= windowSize)
        offset = -textSize;
}

}  // namespace

void CScrollLabelOL::OnDraw(ICanvas* canvas, XRect& clip) {
    if (m_text.empty()) return;
    // The position is taken before the step, so the first draw shows the text at its starting
    // place. One draw is one step, so the speed follows the redraw rate.
    const int x = m_rect.left + m_offsetX;
    const int y = m_rect.top + m_offsetY;
    StepAndWrap(m_offsetX, m_stepX, m_textWidth, GetWidth());
    StepAndWrap(m_offsetY, m_stepY, m_textHeight, GetHeight());
    boost::shared_ptr<ITTFont> font = GetFont();
    if (font) canvas->DrawClipTextEx(font.get(), x, y, m_text.c_str(), GetForeColor(), GetBackColor(), clip, 255);
}

XLinkText::XLinkText()
    : XWindow(), m_notVisited(0, 0, 255), m_visited(128, 0, 128), m_rollOver(255, 0, 0), m_current(0, 0, 255) {}
XLinkText::~XLinkText() {}

bool XLinkText::Create(XWindow* parent, IResObject* obj, int id) {
    if (!XWindow::Create(parent, obj, id)) return false;
    int c[3];
    // A missing or incomplete colour key keeps the constructor's colour.
    if (ReadColor(obj, "notvisitedcolor", c)) SetNotVisitedColor(c[0], c[1], c[2]);
    if (ReadColor(obj, "visitedcolor", c)) SetVisitedColor(c[0], c[1], c[2]);
    if (ReadColor(obj, "rollovercolor", c)) SetRollOverColor(c[0], c[1], c[2]);
    SetURL(obj->GetPropertyString("url", ""));
    // Has to follow the colour keys, or the link would show the constructor's blue until the
    // pointer first passes over it.
    m_current = m_notVisited;
    return true;
}

// The press takes the pointer capture, so only a release of a press that began here
// visits the link.
int XLinkText::OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) {
    if (button == 1) SetCapture();
    return XWindow::OnMouseDown(button, flags, pt);
}

int XLinkText::OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) {
    if (IsCapture()) {
        // The shown colour is not touched here; the visited colour appears when OnMouseExit next
        // picks one.
        m_isVisited = true;
        ReleaseCapture();
    }
    return XWindow::OnMouseUp(button, flags, pt);
}

void XLinkText::OnMouseEnter() { m_current = m_rollOver; }

void XLinkText::OnMouseExit() { m_current = m_isVisited ? m_visited : m_notVisited; }

void XLinkText::OnDraw(ICanvas* canvas, XRect& clip) {
    if (m_text.empty()) return;
    boost::shared_ptr<ITTFont> font = GetFont();
    if (!font) return;
    const int y = m_rect.top + (GetHeight() - int(font->GetHeight())) / 2;
    canvas->DrawClipText(font.get(), m_rect.left + 2, y, m_text.c_str(), m_current, clip, m_alpha);
}
