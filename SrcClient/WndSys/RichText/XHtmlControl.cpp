#include "XHtmlControl.h"

#include <algorithm>

#include "XScrollBar.h"
#include "XTagParser.h"
#include "script/IResScript.h"

XHtmlControl::XHtmlControl() { Init(); }

XHtmlControl::XHtmlControl(XWindow* parent) : XWindow(parent) { Init(); }

void XHtmlControl::Init() {
    m_hoverLine = -1;
    m_hoverItem = -1;
    m_autoWrap = true;
    m_contentWidth = 0;
    m_contentHeight = 0;
    m_offsetX = 0;
    m_offsetY = 0;
    m_stepMode = false;
    m_stepSpeed = 0;
    m_clickThrough = false;
    m_autoScroll = false;
}

XHtmlControl::~XHtmlControl() {
    for (XLine* line : m_lines) ReleaseItem(line);
    for (XItem* item : m_splitItems) ReleaseItem(item);
    for (XItem* item : m_parked) ReleaseItem(item);
}

struct XHtmlControl::Routing {
    explicit Routing(XHtmlControl& c) : control(c), removals(c.m_removals) { ++control.m_routing; }
    ~Routing() {
        if (--control.m_routing > 0) return;
        std::vector<XItem*> parked;
        parked.swap(control.m_parked);
        for (XItem* item : parked) ReleaseItem(item);
    }
    bool Rewritten() const { return control.m_removals != removals; }
    XHtmlControl& control;
    const uint32_t removals;
};

void XHtmlControl::Drop(XItem* item) {
    if (!item) return;
    ++m_removals;
    if (m_routing > 0)
        m_parked.push_back(item);
    else
        ReleaseItem(item);
}

bool XHtmlControl::RefreshConfig(IResObject* obj) {
    if (!XWindow::RefreshConfig(obj)) return false;
    long v = 0;
    obj->GetPropertyLong("margin", v, 2);
    SetMargin(int(v));
    obj->GetPropertyLong("autowrap", v, 1);
    m_autoWrap = v != 0;
    const char* caption = obj->GetPropertyString("caption", "");
    const char* font = obj->GetPropertyString("font", "system");
    long size = 12;
    obj->GetPropertyLong("fontsize", size, 12);
    XTagParser parser;
    parser.SetOutline(false);
    const WPixel fore = GetForeColor();
    int r = 0, g = 0, b = 0;
    fore.GetRgb(r, g, b);
    parser.SetColor(WPixel(r, g, b));
    parser.SetFontSize(size);
    if (font && *font) parser.SetFont(font);
    parser.Parse(caption ? caption : "", this, nullptr);
    if (m_vScroll) SetVScrollBar(m_vScroll);
    m_contentWidth = GetWidth() - 2 * m_margin.width;
    return true;
}

void XHtmlControl::SetVScrollBar(XScrollBar* bar) {
    m_vScroll = bar;
    if (bar) bar->Refresh();
}

void XHtmlControl::SetWindowRect(const XRect& rect) {
    XWindow::SetWindowRect(rect);
    if (m_vScroll) m_vScroll->SetPageHeight(InnerHeight());
    AdjustVScroll();
    if (m_vScroll) {
        const int inner = InnerHeight(), max = m_vScroll->GetMaxRange();
        m_vScroll->SetScrollPos(max < inner ? 0 : inner - max, true);
    }
}

void XHtmlControl::AdjustVScroll() {
    if (!m_vScroll) return;
    const int inner = InnerHeight();
    m_vScroll->SetScrollRange(0, m_contentHeight, false);
    if (m_autoScroll && m_contentHeight > inner) m_vScroll->SetScrollPos(inner - m_contentHeight, true);
}

XLine* XHtmlControl::AddNewLine(enHorzAlign align, int lineSpace) {
    XLine* line = new XLine(align, this);
    line->SetLineSpace(lineSpace);
    AddLine(line);
    return line;
}

void XHtmlControl::AddLine(XLine* line) {
    if (!line) return;
    line->SetLineContainer(this);
    line->SetEventToWindow(GetEventToWindow());
    if (line->GetHeight() == 0) {
        boost::shared_ptr<ITTFont> font = GetFont();
        if (font) line->SetHeight(int(font->GetHeight()));
    }
    if (m_lines.empty()) {
        line->SetOffsetY(0);
    } else {
        XLine* prev = m_lines.back();
        line->SetOffsetY(prev->GetOffsetY() + prev->GetHeight() + prev->GetLineSpace());
    }
    m_lines.push_back(line);
}

void XHtmlControl::RemoveLastLine() {
    if (m_lines.empty()) return;
    Drop(m_lines.back());
    m_lines.pop_back();
}

bool XHtmlControl::AddItem(XItem* item, bool newLine, enHorzAlign, int lineSpace) {
    if (!item) return false;
    const enHorzAlign windowAlign = enHorzAlign(GetAlign().first);
    XLine* line = nullptr;
    if (newLine || m_lines.empty()) {
        line = AddNewLine(windowAlign, lineSpace);
        newLine = true;
    } else {
        line = m_lines.back();
    }
    boost::shared_ptr<ITTFont> font = GetFont();
    const int fontHeight = font ? int(font->GetHeight()) : 0;
    int room = GetWidth() - 2 * m_margin.width;
    if (m_vScroll) room -= m_vScroll->GetContext().trackTile.width;
    if (GetWidth() < fontHeight || room <= 0) {
        ReleaseItem(item);
        return false;
    }
    item->SetEventToWindow(GetEventToWindow());
    int left = room - line->GetWidth();
    if (left <= 0) {
        line = AddNewLine(windowAlign, lineSpace);
        left = room;
        newLine = true;
    }
    const int w = item->GetWidth();
    item->GetHeight();
    if (m_autoWrap) {
        if (w <= left) {
            line->AddItem(item, nullptr);
        } else if (left > 0 && item->CanSplit()) {
            const int index = int(m_splitItems.size());
            XItem* whole = item;
            XItem* current = item;
            int pieces = 0;
            while (current->IsWiderThan(left)) {
                XItem* first = nullptr;
                XItem* rest = nullptr;
                current->SplitItem(left, first, rest);
                if (!first) {
                    // Not even one character fits: on a fresh line the rest goes whole.
                    if (line->IsEmpty()) break;
                } else {
                    first->SetLinkStyle(LS_CONTINUES_LATER);
                    first->SetParent(index);
                    line->AddItem(first, nullptr);
                    rest->SetLinkStyle(LS_CONTINUES_EARLIER);
                    rest->SetParent(index);
                    ++pieces;
                    if (pieces > 1) ReleaseItem(current);
                }
                line = AddNewLine(windowAlign, lineSpace);
                left = std::max(0, room - line->GetWidth());
                current = first ? rest : current;
            }
            line->AddItem(current, nullptr);
            if (current->GetParent() != -1)
                m_splitItems.push_back(whole);
            else if (pieces > 0)
                ReleaseItem(whole);
        } else if (newLine) {
            RemoveLastLine();
            ReleaseItem(item);
            return false;
        } else {
            line = AddNewLine(windowAlign, lineSpace);
            line->AddItem(item, nullptr);
        }
    } else {
        line->AddItem(item, nullptr);
        if (line->GetWidth() > m_contentWidth) m_contentWidth = line->GetWidth();
    }
    m_contentHeight = line->GetOffsetY() + line->GetHeight() + line->GetLineSpace();
    AdjustVScroll();
    return true;
}

void XHtmlControl::DeleteLines(int n) {
    if (n < 1) return;
    if (n >= int(m_lines.size())) {
        for (XLine* line : m_lines) Drop(line);
        m_lines.clear();
        for (XItem* item : m_splitItems) Drop(item);
        m_splitItems.clear();
        AdjustVScroll();
        return;
    }
    const int cut = n - 1;
    XLine* cutLine = m_lines[size_t(cut)];
    int last = -1;
    XItem* tail = cutLine->IsEmpty() ? nullptr : cutLine->GetItem(cutLine->GetItemCount() - 1);
    if (tail) last = tail->GetParent();
    if (last == -1) {
        // The nearest piece before the cut, through earlier lines too.
        int li = cut, ii = cutLine->GetItemCount() - 2;
        while (last == -1 && li >= 0) {
            if (ii < 0) {
                if (--li >= 0) ii = m_lines[size_t(li)]->GetItemCount() - 1;
                continue;
            }
            last = m_lines[size_t(li)]->GetItem(ii--)->GetParent();
        }
    } else if (tail->GetLinkStyle() & LS_CONTINUES_LATER) {
        --last;  // that item still has pieces on screen
    }
    XLine* next = m_lines[size_t(n)];
    if (!next->IsEmpty() && (next->GetItem(0)->GetLinkStyle() & LS_CONTINUES_EARLIER))
        next->GetItem(0)->ClearLinkStyle(LS_CONTINUES_EARLIER);
    if (last >= 0) {
        for (size_t k = size_t(n); k < m_lines.size(); ++k)
            for (int i = 0; i < m_lines[k]->GetItemCount(); ++i) {
                XItem* item = m_lines[k]->GetItem(i);
                if (item->GetParent() != -1) item->SetParent(item->GetParent() - last - 1);
            }
    }
    for (int k = 0; k < n; ++k) Drop(m_lines[size_t(k)]);
    m_lines.erase(m_lines.begin(), m_lines.begin() + n);
    if (last >= 0) {
        const int drop = std::min(last + 1, int(m_splitItems.size()));
        for (int k = 0; k < drop; ++k) Drop(m_splitItems[size_t(k)]);
        m_splitItems.erase(m_splitItems.begin(), m_splitItems.begin() + drop);
    }
    m_hoverLine -= n;
    if (m_hoverLine <= -2) m_hoverLine = -1;
    int y = 0;
    for (XLine* line : m_lines) {
        line->SetOffsetY(y);
        y += line->GetHeight() + line->GetLineSpace();
    }
    CalcContentSize();
    AdjustVScroll();
}

void XHtmlControl::Clear() {
    DeleteLines(int(m_lines.size()));
    m_hoverLine = m_hoverItem = -1;
    m_contentWidth = GetWidth() - 2 * m_margin.width;
    m_contentHeight = InnerHeight();
    if (m_vScroll) {
        m_vScroll->SetScrollPos(0, true);
        m_vScroll->SetVisible(false);
    }
    m_offsetX = m_offsetY = 0;
}

void XHtmlControl::BringToTopLine(int n) {
    if (m_lines.empty()) return;
    n = std::min(n, int(m_lines.size()) - 1);
    if (n < 0) n = 0;
    m_offsetY = m_lines[size_t(n)]->GetOffsetY();
    AdjustVScroll();
}

void XHtmlControl::CalcContentSize() {
    m_contentWidth = 0;
    m_contentHeight = 0;
    for (XLine* line : m_lines) m_contentWidth = std::max(m_contentWidth, int32_t(line->GetWidth()));
    if (!m_lines.empty()) {
        XLine* last = m_lines.back();
        m_contentHeight = last->GetOffsetY() + last->GetHeight() + last->GetLineSpace();
    }
}

void XHtmlControl::AutoSize() {
    CalcContentSize();
    const XRect r = GetWindowXRect();
    SetWindowRect(XRect(r.left, r.top, r.left + m_contentWidth + 2 * m_margin.width,
                        r.top + m_contentHeight + 2 * m_margin.height));
}

int XHtmlControl::GetAlignOffset(XLine* line) const {
    if (!line) return 0;
    switch (line->GetAlign()) {
        case HA_RIGHT: return m_contentWidth - line->GetWidth();
        case HA_CENTER: return (m_contentWidth - line->GetWidth()) / 2;
        default: return 0;
    }
}

int XHtmlControl::GetItemByOffset(int lineIndex, int x) const {
    XLine* line = GetLine(lineIndex);
    if (!line) return -1;
    const int at = x - GetAlignOffset(line);
    for (int k = 0; k < line->GetItemCount(); ++k) {
        XItem* item = line->GetItem(k);
        if (item->GetOffset() <= at && at < item->GetOffset() + item->GetWidth()) return k;
    }
    return -1;
}

void XHtmlControl::SetLinkChoosen(int id) {
    for (XLine* line : m_lines)
        for (int k = 0; k < line->GetItemCount(); ++k) line->GetItem(k)->SetLinkChoosen(id);
    for (XItem* item : m_splitItems) item->SetLinkChoosen(id);
}

void XHtmlControl::StartStepRenderMode(int speed) {
    m_stepSpeed = speed;
    m_stepMode = speed != 0;
    m_stepStart = XGetTickCount();
}

int XHtmlControl::Revealed() const { return int((XGetTickCount() - m_stepStart) / 10) * m_stepSpeed; }

bool XHtmlControl::IsStepRenderVisible(XPoint pt) {
    if (!m_stepMode) return true;
    XRect inner = GetWindowXRect();
    inner.DeflateRect(m_margin.width, m_margin.height);
    if (!inner.PtInRect(pt)) return false;
    const XRect r = GetWindowXRect();
    const int y0 = r.top + m_margin.height - m_offsetY;
    int revealed = Revealed();
    XRect shown(r.left, r.top, r.right, r.top);
    size_t k = 0;
    for (; k < m_lines.size(); ++k) {
        XLine* line = m_lines[k];
        const int top = y0 + line->GetOffsetY();
        if (top + line->GetHeight() < inner.top) continue;
        if (top >= inner.bottom) break;
        if (!(revealed >= 1 && line->GetWidth() < revealed)) break;
        shown.bottom += line->GetHeight() + line->GetLineSpace();
        revealed -= line->GetWidth();
    }
    if (k == m_lines.size()) return true;
    return shown.PtInRect(pt);
}

void XHtmlControl::OnDraw(ICanvas* canvas, XRect& rect) {
    const XRect r = GetWindowXRect();
    const int x0 = r.left + m_margin.width;
    const int y0 = r.top + m_margin.height + (m_vScroll ? m_vScroll->GetScrollPos() : 0);
    XRect clip = r;
    clip.DeflateRect(m_margin.width, m_margin.height);
    clip.IntersectRect(rect);
    int revealed = m_stepMode ? Revealed() : 0;
    for (XLine* line : m_lines) {
        const int top = y0 + line->GetOffsetY();
        if (top + line->GetHeight() < clip.top) continue;
        XRect lineClip = clip;
        if (m_stepMode) {
            if (revealed < 1) break;
            if (revealed < line->GetWidth()) lineClip.right = lineClip.left + revealed;
            revealed -= line->GetWidth();
        }
        line->OnDraw(canvas, x0 + GetAlignOffset(line), top, lineClip, GetAlpha());
        if (top >= clip.bottom) break;
    }
    XWindow::OnDraw(canvas, rect);
}

// ---- pointer routing

XItem* XHtmlControl::ItemAt(int line, int item) const {
    if (line < 0 || item < 0) return nullptr;
    XLine* l = GetLine(line);
    return l ? l->GetItem(item) : nullptr;
}

void XHtmlControl::ForOtherPieces(int line, int item, const std::function<void(XItem*)>& fn) const {
    int li = line, ii = item;
    XItem* cur = ItemAt(li, ii);
    while (cur && (cur->GetLinkStyle() & LS_CONTINUES_EARLIER)) {
        if (ii > 0) {
            --ii;
        } else {
            const XLine* l = GetLine(--li);
            if (!l) break;
            ii = l->GetItemCount() - 1;
        }
        cur = ItemAt(li, ii);
        if (cur) fn(cur);
    }
    li = line;
    ii = item;
    cur = ItemAt(li, ii);
    while (cur && (cur->GetLinkStyle() & LS_CONTINUES_LATER)) {
        const XLine* l = GetLine(li);
        if (!l) break;
        if (ii + 1 < l->GetItemCount()) {
            ++ii;
        } else {
            if (++li >= int(m_lines.size())) break;
            ii = 0;
        }
        cur = ItemAt(li, ii);
        if (cur) fn(cur);
    }
}

int XHtmlControl::OnItemChanged(int line, int item) {
    if (XItem* old = ItemAt(m_hoverLine, m_hoverItem)) {
        if (old->GetLinkStyle() != 0) {
            ForOtherPieces(m_hoverLine, m_hoverItem, [](XItem* p) { p->OnMouseExit(); });
            old->OnMouseExit();
            if (XItem* whole = WholeOf(old)) whole->OnMouseExit();
        } else {
            old->OnMouseExit();
        }
    }
    if (XItem* now = ItemAt(line, item)) {
        if (now->GetLinkStyle() != 0) ForOtherPieces(line, item, [](XItem* p) { p->OnMouseEnter(); });
        now->OnMouseEnter();
    }
    m_hoverLine = line;
    m_hoverItem = item;
    return m_clickThrough ? -1 : 0;
}

int XHtmlControl::OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) {
    const XRect r = GetWindowXRect();
    const int y = pt.y - r.top - m_offsetY - m_margin.height - (m_vScroll ? m_vScroll->GetScrollPos() : 0);
    int lineIndex = -1;
    for (size_t k = 0; k < m_lines.size(); ++k)
        if (y < m_lines[k]->GetOffsetY() + m_lines[k]->GetHeight()) {
            lineIndex = int(k);
            break;
        }
    const int x = pt.x - r.left + m_offsetX - m_margin.width;
    const int itemIndex = GetItemByOffset(lineIndex, x);
    if (lineIndex != m_hoverLine || itemIndex != m_hoverItem) OnItemChanged(lineIndex, itemIndex);

    int result = -1;
    XItem* item = ItemAt(m_hoverLine, m_hoverItem);
    if ((button == 1 || button == 2) && item) {
        const Routing routing(*this);
        m_lines[size_t(m_hoverLine)]->OnMouseDown(button, flags, pt);
        if (routing.Rewritten()) {
            XWindow::OnMouseDown(button, flags, pt);
        } else if (item->GetParent() == -1) {
            result = item->OnMouseDown(button, flags, pt);
            if (m_vScroll) m_vScroll->OnMouseDown(button, flags, pt);
        } else {
            item->OnMouseDown(button, flags, pt);
            ForOtherPieces(m_hoverLine, m_hoverItem, [&](XItem* p) {
                if (!routing.Rewritten()) p->OnMouseDown(button, flags, pt);
            });
            XItem* whole = routing.Rewritten() ? nullptr : WholeOf(item);
            if (whole) result = whole->OnMouseDown(button, flags, pt);
            XWindow::OnMouseDown(button, flags, pt);
        }
    } else {
        XWindow::OnMouseDown(button, flags, pt);
    }
    return m_clickThrough ? result : 0;
}

int XHtmlControl::OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) {
    if (!IsStepRenderVisible(pt)) {
        StartStepRenderMode(0);
        XWindow::OnMouseUp(button, flags, pt);
        return -1;
    }
    XItem* item = ItemAt(m_hoverLine, m_hoverItem);
    if ((button == 1 || button == 2) && item) {
        const Routing routing(*this);
        m_lines[size_t(m_hoverLine)]->OnMouseUp(button, flags, pt);
        if (XTextLinkItem* link = dynamic_cast<XTextLinkItem*>(item)) {
            if (!routing.Rewritten()) SetLinkChoosen(link->GetLinkid());
            if (m_vScroll) m_vScroll->OnMouseUp(button, flags, pt);
            return 0;
        }
        int result = -1;
        if (routing.Rewritten()) {
            // the text under the item is gone: nothing more of it is told
        } else if (item->GetParent() == -1) {
            result = item->OnMouseUp(button, flags, pt);
        } else {
            item->OnMouseUp(button, flags, pt);
            ForOtherPieces(m_hoverLine, m_hoverItem, [&](XItem* p) {
                if (!routing.Rewritten()) p->OnMouseUp(button, flags, pt);
            });
            XItem* whole = routing.Rewritten() ? nullptr : WholeOf(item);
            if (whole) result = whole->OnMouseUp(button, flags, pt);
        }
        XWindow::OnMouseUp(button, flags, pt);
        return m_clickThrough ? result : 0;
    }
    XWindow::OnMouseUp(button, flags, pt);
    return -1;
}

int XHtmlControl::OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) {
    if (XWindow* target = GetEventToWindow()) target->OnMouseMove(button, flags, pt);
    if (m_vScroll) m_vScroll->OnMouseMove(button, flags, pt);
    return 0;
}

void XHtmlControl::OnMouseExit() {
    OnItemChanged(-1, -1);
    if (m_vScroll) m_vScroll->OnMouseExit();
}

int XHtmlControl::OnMouseWheel(unsigned long button, unsigned long flags, short delta, XPoint pt) {
    if (m_vScroll && m_vScroll->IsEnabled()) {
        for (int k = 0; k < -delta; ++k) m_vScroll->LineRightDown();
        for (int k = 0; k < delta; ++k) m_vScroll->LineLeftUp();
        return m_clickThrough ? -1 : 0;
    }
    return XWindow::OnMouseWheel(button, flags, delta, pt);
}

int XHtmlControl::OnKeyDown(unsigned long key, unsigned long flags) {
    return m_vScroll ? m_vScroll->OnKeyDown(key, flags) : -1;
}

void XHtmlControl::OnKillFocus() {
    if (m_vScroll) m_vScroll->OnKillFocus();
}
