#include "XItem.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <boost/make_shared.hpp>

#include "ICanvas.h"
#include "IWndSystemServiceProvider.h"
#include "ScriptCallbacks.h"
#include "StringUtil.h"
#include "XDate.h"
#include "XWinUtil.h"
#include "XWindow.h"

// ---- XItem

XItem::XItem()
    : m_eventTarget(nullptr),
      m_linkStyle(0),
      m_offset(0),
      m_offsetY(0),
      m_width(0),
      m_height(0),
      m_parent(-1),
      m_container(nullptr),
      m_userData(0) {
    m_properties.reserve(11);
}

XItem::XItem(const XItem& o)
    : ITimerSink(),
      PoolObject<6>(),
      m_eventTarget(o.m_eventTarget),
      m_linkStyle(o.m_linkStyle),
      m_offset(o.m_offset),
      m_offsetY(o.m_offsetY),
      m_width(o.m_width),
      m_height(o.m_height),
      m_parent(o.m_parent),
      m_container(o.m_container),
      m_userData(o.m_userData),
      m_properties(o.m_properties) {}

XItem::~XItem() {}

void XItem::Release() { delete this; }

int XItem::OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) {
    if (m_eventTarget) m_eventTarget->OnMouseMove(button, flags, pt);
    return -1;
}

int XItem::OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) {
    if (m_eventTarget) m_eventTarget->OnMouseUp(button, flags, pt);
    return -1;
}

std::string XItem::GetProperty(const std::string& key) const {
    auto it = m_properties.find(key);
    return it == m_properties.end() ? std::string() : it->second;
}

void ReportLinkClick(const std::string& userData) {
    if (userData.empty() || !g_pwsProvider || !g_pwsProvider->GetScript()) return;
    ScriptCallbacks::OnClickLinkItem(userData.c_str());
}

// ---- XItemText

XItemText::XItemText() : m_textColor(uint32_t(0)), m_backColor(uint32_t(0)) {}

void XItemText::SetText(const char* text) {
    m_prefix.clear();
    m_whole.reset();
    m_from = 0;
    m_text = text ? text : "";
    CalcSize();
}

void XItemText::Own() const {
    if (!m_whole) return;
    m_text.assign(m_whole->c_str() + m_from, m_whole->size() - m_from);
    m_whole.reset();
}

int XItemText::CalcSize() {
    if (!m_font) return -1;
    // Measured whole only when it is placed: a piece that short keeps its own bytes.
    Own();
    m_from = 0;
    m_width = int32_t(m_font->GetLength(m_text.c_str()));
    m_height = int32_t(m_font->GetHeight());
    return 0;
}

int XItemText::GetWidth() {
    if (m_width == 0) CalcSize();
    return m_width;
}

int XItemText::GetHeight() {
    if (m_height == 0) CalcSize();
    return m_height;
}

void XItemText::MeasurePrefixes(size_t bytes) {
    if (!m_prefix.empty() && m_prefix.size() > bytes) return;
    m_font->GetPrefixWidths(Chars(), long(bytes), m_prefix);
}

int XItemText::CalcSplitPos(int width) {
    if (width == -1) return int(Bytes());
    if (!m_font) return 0;
    const char* const text = Chars();
    const char* const end = text + Bytes();
    // The widths of the prefixes in one pass of the font over a window that doubles, so a
    // line costs a few times its own bytes, whatever follows it.
    const char* p = text;
    int fits = 0;
    while (StringUtil::Utf8StringGetNextCharLength(p, end)) {
        const size_t bytes = size_t(p - text);
        if (m_prefix.size() <= bytes) {
            const size_t measured = m_prefix.empty() ? 0 : m_prefix.size() - 1;
            MeasurePrefixes(std::min(size_t(end - text), std::max({bytes, 2 * measured, size_t(64)})));
        }
        if (m_prefix[bytes] > width) break;
        fits = int(bytes);
    }
    return fits;
}

void XItemText::SplitItem(int width, XItem*& first, XItem*& rest) {
    const int p = CalcSplitPos(width);
    if (p < 1) {
        first = nullptr;
        rest = this;
        return;
    }
    // The pieces are made without the text: the first gets its own bytes, the rest reads
    // the same shared text from where the first ends.
    std::vector<int>().swap(m_prefix);  // the pieces measure their own
    if (!m_whole) {
        m_whole = boost::make_shared<const std::string>(std::move(m_text));
        m_text.clear();
        m_from = 0;
    }
    XItemText* a = Clone();
    XItemText* b = Clone();
    a->SetText(std::string(Chars(), size_t(p)).c_str());
    // The rest is measured when it is asked for: while it is split again line by line,
    // only its first line's worth is measured (IsWiderThan).
    b->m_from = m_from + size_t(p);
    b->m_width = 0;
    b->m_height = 0;
    first = a;
    rest = b;
}

bool XItemText::IsWiderThan(int width) {
    if (m_width != 0 || !m_font) return GetWidth() > width;
    // Prefixes of doubling length: a long text is known to be too wide after measuring a
    // little more than `width` of it.
    const char* const text = Chars();
    const size_t size = Bytes();
    for (size_t n = 64; n < size; n *= 2) {
        size_t cut = n;  // not inside a character
        while (cut > n - 3 && (uint8_t(text[cut]) & 0xC0) == 0x80) --cut;
        MeasurePrefixes(n);
        if (m_prefix[cut] > width) return true;
    }
    return GetWidth() > width;
}

void XItemText::OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int alpha) {
    if (canvas && m_font) canvas->DrawClipText(m_font.get(), x, y, Chars(), m_textColor, clip, alpha);
}

// ---- XItemLinkText

XItemLinkText::XItemLinkText()
    : m_notVisited(uint32_t(0)),
      m_visitedColor(uint32_t(0)),
      m_rollover(uint32_t(0)),
      m_chosenColor(uint32_t(0)),
      m_visited(false),
      m_underPointer(false),
      m_underlineType(LUT_NONE),
      m_drawUnderline(false),
      m_linkId(0),
      m_chosen(false) {}

int XItemLinkText::CalcSize() {
    if (XItemText::CalcSize() < 0) return -1;
    if (m_drawUnderline && m_font->GetHeight() != 0) m_height += 1;
    return 0;
}

enLinkUnderlineType XItemLinkText::SetUnderlineType(enLinkUnderlineType type) {
    const enLinkUnderlineType previous = m_underlineType;
    m_underlineType = type;
    if (type == LUT_NONE)
        SetDrawUnderline(false);
    else if (type == LUT_ALWAYS)
        SetDrawUnderline(true);
    else if (type == LUT_HOVER)
        SetDrawUnderline(m_underPointer);
    return previous;
}

void XItemLinkText::SetDrawUnderline(bool on) {
    m_drawUnderline = on;
    if (!m_font) return;
    const int h = int(m_font->GetHeight());
    m_height = h + ((on && h != 0) ? 2 : 0);
}

void XItemLinkText::OnMouseEnter() {
    if (m_chosen) return;
    m_textColor = m_rollover;
    m_underPointer = true;
    if (m_underlineType == LUT_HOVER) SetDrawUnderline(true);
}

void XItemLinkText::OnMouseExit() {
    if (m_chosen) return;
    m_textColor = m_visited ? m_visitedColor : m_notVisited;
    m_underPointer = false;
    if (m_underlineType == LUT_HOVER) SetDrawUnderline(false);
}

int XItemLinkText::OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) {
    if (button == 1) {
        m_visited = true;
        if (m_parent == -1) Emit();
    }
    return XItem::OnMouseUp(button, flags, pt);
}

void XItemLinkText::SetLinkChoosen(int id) {
    m_chosen = (id == m_linkId);
    m_textColor = m_chosen ? m_chosenColor : m_notVisited;
}

void XItemLinkText::OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int alpha) {
    const int w = GetWidth(), h = GetHeight();
    if (x > clip.right || x + w < clip.left) return;
    XItemText::OnDraw(canvas, x, y, clip, alpha);
    if (!m_drawUnderline || !canvas) return;
    // The underline lies from y + h - 2 to y + h + 1; it is drawn only when its bottom
    // is inside the clip.
    if (y + h + 1 > clip.bottom + 1) return;
    XRect bar(std::max(x, clip.left), y + h - 2, std::min(x + w, clip.right), y + h + 1);
    if (bar.IsRectEmpty()) return;
    canvas->DrawBox(bar, m_textColor, 0, alpha);
}

// ---- XItemTimerText

XItemTimerText::XItemTimerText(int seconds) : m_left(seconds), m_initial(seconds), m_endTime(0) {}

XItemTimerText::XItemTimerText(const XItemTimerText& o)
    : XItemText(o), m_left(o.m_left), m_base(o.m_base), m_initial(o.m_initial), m_endTime(o.m_endTime) {}

XItemTimerText::~XItemTimerText() {
    if (g_pTimeAxis) g_pTimeAxis->KillTimer(TIMER_ID, this);
}

void XItemTimerText::SetTimerText(const std::string& text, int seconds) {
    m_base = text;
    SetText((text + " (" + std::to_string(seconds) + ")").c_str());
}

void XItemTimerText::OnShow() {
    m_endTime = int32_t(XDate::GetInstance().GetCurrentVTime() + m_initial);
    if (g_pTimeAxis) {
        g_pTimeAxis->KillTimer(TIMER_ID, this);
        g_pTimeAxis->SetTimer(TIMER_ID, this, 1000, "XItemTimerText timer", false);
    }
}

void XItemTimerText::OnTimer(unsigned long id) {
    SetText((m_base + " (" + std::to_string(m_left) + ")").c_str());
    --m_left;
    if (XDate::GetInstance().GetCurrentVTime() >= m_endTime) {
        m_left = m_initial;
        m_endTime = 0;
        if (g_pTimeAxis) g_pTimeAxis->KillTimer(id, this);
    }
}

void XItemTimerText::SplitItem(int width, XItem*& first, XItem*& rest) {
    const int p = CalcSplitPos(width);
    if (p < 1) {
        XItemText::SplitItem(width, first, rest);
        return;
    }
    std::string text, base;
    text.swap(m_text);
    base.swap(m_base);
    XItemText* a = new XItemText(*this);
    XItemTimerText* b = new XItemTimerText(*this);
    m_text.swap(text);
    m_base.swap(base);
    std::string restBase;
    if (size_t(p) < m_base.size()) {
        a->SetText(m_text.substr(0, size_t(p)).c_str());
        restBase = m_base.substr(size_t(p));
    } else {
        a->SetText(m_base.c_str());
    }
    b->SetTimerText(restBase, m_initial);
    b->OnShow();
    first = a;
    rest = b;
}

// ---- XItemImage

XItemImage::XItemImage() : m_frameCount(0), m_frame(0), m_delay(200), m_timerSet(false) {}

bool XItemImage::Ready(PicResourceEx& pic) {
    if (!pic.pic) pic.NeedRequest(true, false);
    return pic.pic && pic.pic->__CheckLoad();
}

bool XItemImage::IsValid() { return m_pic.pic && m_pic.pic->__CheckLoad() && m_frameCount != 0; }

void XItemImage::SetFrameCount(int n) {
    m_frameCount = n;
    if (n >= 2 && g_pTimeAxis) {
        g_pTimeAxis->KillTimer(FRAME_TIMER, this);
        m_timerSet = g_pTimeAxis->SetTimer(FRAME_TIMER, this, unsigned(m_delay > 0 ? m_delay : 1),
                                           "XItemImage::SetFrameCount", false);
    }
}

void XItemImage::OnTimer(unsigned long) {
    if (++m_frame >= Frames()) m_frame = 0;
}

void XItemImage::Release() {
    if (m_timerSet && g_pTimeAxis) g_pTimeAxis->KillTimer(FRAME_TIMER, this);
    XItem::Release();
}

int XItemImage::GetWidth() {
    if (m_width == 0 && m_pic.pic && m_pic.pic->__CheckLoad()) {
        int w = int(float(m_pic.pic->GetWidth()) * m_cxt.scaleX / float(Frames()));
        if (m_back.pic && m_back.pic->__CheckLoad() && m_back.pic->GetWidth() > w) w = m_back.pic->GetWidth();
        m_width = w;
    }
    return m_width;
}

int XItemImage::GetHeight() {
    if (m_height == 0 && m_pic.pic && m_pic.pic->__CheckLoad()) {
        int h = int(float(m_pic.pic->GetHeight()) * m_cxt.scaleY);
        if (m_back.pic && m_back.pic->__CheckLoad() && m_back.pic->GetHeight() > h) h = m_back.pic->GetHeight();
        m_height = h;
    }
    return m_height;
}

void XItemImage::OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int) {
    if (!canvas) return;
    if (Ready(m_back)) XWinUtil::DrawBitmap(canvas, x, y, clip, m_back.pic->GetBitmap());
    if (!Ready(m_pic)) return;
    const int frameW = m_pic.pic->GetWidth() / Frames();
    const int frameH = m_pic.pic->GetHeight();
    XDrawCxt cxt = m_cxt;
    cxt.clip = clip;
    m_pic.pic->Draw(canvas, x + m_imageOffset.x, y + m_imageOffset.y, frameW, frameH, m_frame * frameW, 0, &cxt);
}

int XItemLinkImage::OnMouseUp(unsigned long, unsigned long, XPoint) {
    ReportLinkClick(GetProperty("userdata"));
    return 0;
}

// ---- XItemChar, XItemCaret

XItemChar::XItemChar() : m_color(255, 255, 255), m_font(nullptr) {}

void XItemChar::OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int alpha) {
    if (canvas && m_font) canvas->DrawClipText(m_font, x, y, m_text.c_str(), m_color, clip, alpha);
}

void XItemCaret::OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int) {
    if (!canvas || !clip.PtInRect(XPoint(x, y))) return;
    canvas->DrawLine(XPoint(x, y), XPoint(x, y + clip.Height() - 7), m_color, 0, 255);
}
