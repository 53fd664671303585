/*
 * Lays rich-text items out in rows and stacks, lets a row act as one link, and places an edit
 * window among the items. AddItem fixes an item's offset and grows the container's size, while
 * drawing walks the items again with their current sizes. A link group keeps its items in an inner
 * line and passes drawing and hover to it, but answers the pointer's release itself. Lines and
 * columns own their items; the edit window is held by a plain pointer, and the draw call is what
 * moves, shows or hides it.
 */
#include "XLine.h"

#include <algorithm>

#include "ICanvas.h"
#include "ITrace.h"
#include "WndSystem.h"
#include "XDesktop.h"
#include "XEdit.h"
#include "XHtmlControl.h"
#include "XTagParser.h"
#include "XWindow.h"

// ---- XLine

XLine::XLine() : m_align(HA_LEFT), m_lineSpace(4), m_lineContainer(nullptr) {}

XLine::XLine(enHorzAlign align, ILineContainer* container)
    : m_align(align), m_lineSpace(4), m_lineContainer(container) {}

XLine::~XLine() { Clear(); }

// The line owns its items and frees them through the virtual Release, which XItemImage overrides,
// so a plain delete would bypass that.
void XLine::Clear() {
    for (XItem* item : m_items) ReleaseItem(item);
    m_items.clear();
}

// Ownership passes to the line until PopItem or Clear. The offset is the width before the item is
// added: items 30 and 50 wide get offsets 0 and 30, and the line becomes 80 wide.
bool XLine::AddItem(XItem* item, void*) {
    if (!item) return false;
    m_items.push_back(item);
    item->SetContainer(this);
    item->SetOffset(m_width);
    m_width += item->GetWidth();
    m_height = std::max<int32_t>(m_height, item->GetHeight());
    return true;
}

XItem* XLine::PopItem() {
    if (m_items.empty()) return nullptr;
    XItem* item = m_items.back();
    m_items.pop_back();
    // Subtracts the width the item has now, so the sum holds only if it has not changed since
    // AddItem. The height stays as it was.
    m_width -= item->GetWidth();
    item->SetContainer(nullptr);
    return item;
}

void XLine::OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int alpha) {
    if (m_items.empty()) return;
    XRect area(x, y, x + m_width, y + m_height);
    if (!area.IntersectRect(clip)) return;
    // Widths are summed afresh because an item's text may have changed since it was added. With
    // m_width 200 and a sum of 120, a centred line starts 40 further right; any other alignment
    // starts at x.
    int sum = 0;
    for (XItem* item : m_items) sum += item->GetWidth();
    if (m_align == HA_CENTER && sum < m_width) x += (m_width - sum) / 2;
    for (XItem* item : m_items) {
        const int w = item->GetWidth(), h = item->GetHeight();
        // Shorter items are centred vertically: a 14-high item in a 20-high line starts 3 below y.
        const int top = h < m_height ? y + (m_height - h) / 2 : y;
        XRect itemClip(x, top, x + w, top + h);
        // The result is not tested, so an item gets its draw call even when nothing of it shows;
        // XItemInput needs that call to hide its window.
        itemClip.IntersectRect(clip);
        item->OnDraw(canvas, x, top, itemClip, alpha);
        x += w;
    }
}

std::string XLine::GetCopyContent() {
    std::string text;
    for (XItem* item : m_items) text += item->GetCopyContent();
    return text;
}

// ---- XSepLine

XSepLine::~XSepLine() {}

void XSepLine::SetSepImage(const std::string& path) {
    m_pic.Reset();
    m_pic.path = path;
    m_pic.NeedRequest(true, false);
}

void XSepLine::OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int) {
    if (!canvas || !m_pic.pic || !m_pic.pic->__CheckLoad()) return;
    boost::shared_ptr<IBitmap> bitmap = m_pic.pic->GetBitmap();
    const int w = m_pic.pic->GetWidth(), h = m_pic.pic->GetHeight();
    // A width of 0 must stop here, since it divides the scale below.
    if (!bitmap || w <= 0) return;
    XRect area(x, y, clip.right, y + h);
    if (!area.IntersectRect(clip)) return;
    XDrawCxt cxt;
    // A picture 100 wide in a clip 300 wide is scaled by 3; the height is not scaled.
    cxt.scaleX = float(clip.Width()) / float(w);
    cxt.anchorX = 0.0f;  // stretched rightwards from its left edge
    canvas->Draw(bitmap.get(), area.left, area.top, w, h, 0, 0, &cxt);
}

// ---- XColumn

XColumn::XColumn() : m_lineSpace(2) {}

XColumn::~XColumn() { Clear(); }

void XColumn::Clear() {
    for (XItem* item : m_items) ReleaseItem(item);
    m_items.clear();
}

// The spacing is added after each item, the last included: with the default 2, items 10 and 20
// high get offsets 0 and 12 and the column is 34 high.
bool XColumn::AddItem(XItem* item, void*) {
    if (!item) return false;
    m_items.push_back(item);
    item->SetContainer(this);
    item->SetOffset(m_height);
    m_height += item->GetHeight() + m_lineSpace;
    m_width = std::max<int32_t>(m_width, item->GetWidth());
    return true;
}

void XColumn::OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int alpha) {
    if (m_items.empty()) return;
    XRect area(x, y, x + m_width, y + m_height);
    if (!area.IntersectRect(clip)) return;
    int at = y;
    for (XItem* item : m_items) {
        // OnDraw takes the clip by non-const reference, so each item gets its own copy and cannot
        // change the next one's.
        XRect itemClip = area;
        item->OnDraw(canvas, x, at, itemClip, alpha);
        at += item->GetHeight() + m_lineSpace;
    }
}

// ---- XItemEx

XItemEx::XItemEx() : m_listener(nullptr) {}

XItemEx::~XItemEx() {}

void XItemEx::OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int alpha) { m_line.OnDraw(canvas, x, y, clip, alpha); }

void XItemEx::OnMouseEnter() {
    for (int k = 0; k < m_line.GetItemCount(); ++k) m_line.GetItem(k)->OnMouseEnter();
}

void XItemEx::OnMouseExit() {
    for (int k = 0; k < m_line.GetItemCount(); ++k) m_line.GetItem(k)->OnMouseExit();
}

// The items' own OnMouseUp is not called, so a click reports once for the group: to the event
// window, then the scripts, then the listener.
int XItemEx::OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) {
    if (m_eventTarget) m_eventTarget->OnMouseUp(button, flags, pt);
    ReportLinkClick(GetProperty("userdata"));
    if (m_listener) m_listener->OnItemClicked(this);
    return 0;
}

// ---- XTextLinkItem

int XTextLinkItem::OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) {
    if (m_eventTarget) m_eventTarget->OnMouseDown(button, flags, pt);
    return 0;
}

// Replaces the group's handling: neither the scripts nor the listener hear of the release, only
// the event window.
int XTextLinkItem::OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) {
    if (m_eventTarget) m_eventTarget->OnMouseUp(button, flags, pt);
    return 0;
}

// On a matching id the target control is emptied and refilled from m_text. A missing desktop,
// window or control, or one of another class, ends in a null cast and skips this.
void XTextLinkItem::SetLinkChoosen(int id) {
    if (id == m_linkId) {
        XDesktop* desktop = XDesktop::PeekInstance();
        XWindow* outer = desktop ? desktop->FindWindowByID(m_windowId) : nullptr;
        XWindow* inner = outer ? outer->FindWindowByID(m_innerId) : nullptr;
        if (XHtmlControl* html = dynamic_cast<XHtmlControl*>(inner)) {
            html->Clear();
            XTagParser parser;
            parser.SetFontSize(12);
            parser.SetFont("system");
            parser.SetOutline(false);
            parser.Parse(m_text, html, nullptr);
        }
    }
    // Passed on whether or not the id matched, so the items also learn when another link is
    // chosen.
    for (int k = 0; k < m_line.GetItemCount(); ++k) m_line.GetItem(k)->SetLinkChoosen(id);
}

// ---- XItemInput

XItemInput::XItemInput() : m_edit(nullptr), m_strFilter(false) {
    m_width = 100;
    m_height = 23;
}

// m_edit holds no reference, so the window must still exist when the item is destroyed.
XItemInput::~XItemInput() {
    if (!m_edit) return;
    // The parent may hold the edit's last reference: keep it alive until it is hidden.
    XWindowPtr keep = m_edit->GetSharedPtr();
    if (XWindow* parent = m_edit->GetParent()) parent->RemoveWindow(m_edit);
    m_edit->SetParent(nullptr);
    m_edit->SetVisible(false);
}

bool XItemInput::Create(XWindow* parent, IResObject* description, const std::string& name) {
    if (!parent || !description) return false;
    if (m_edit) {
        parent->AddWindow(m_edit, false);
    } else {
        // The parent's child list holds the new edit.
        XWindowPtr edit(new XEdit());
        if (!WndSystem::GetInstance()->CreateXWindow(parent, description, std::string(), edit.get(), false)) {
            if (g_pTrace) g_pTrace->TraceErrorLn("XItemInput::Create %s: the edit could not be made", name.c_str());
            return false;
        }
        // Set only after success; on failure the local pointer drops the new edit and m_edit stays
        // null.
        m_edit = edit.get();
    }
    // A provisional place; OnDraw moves the window to where the item lands.
    m_edit->SetWindowRect(XRect(0, 0, m_width, m_height));
    m_name = name;
    return true;
}

void XItemInput::OnDraw(ICanvas*, int x, int y, XRect& clip, int) {
    if (!m_edit) return;
    // The edit shows only when its full height fits: at the default 23, a clip 22 high hides it.
    if (clip.Height() < m_height) {
        m_edit->SetVisible(false);
        return;
    }
    m_edit->SetWindowRect(XRect(x, y, x + m_width, clip.bottom));
    m_edit->SetVisible(true);
}

void XItemInput::Emit() {
    if (!m_edit) return;
    if (XDesktop* desktop = XDesktop::PeekInstance()) desktop->SetFocusWindow(m_edit);
    m_edit->SetFocus();
}

const char* XItemInput::GetText() const { return m_edit ? m_edit->GetWindowTextX() : nullptr; }

void XItemInput::SetTxt(const char* text) {
    if (m_edit) m_edit->SetWindowTextX(text);
}

// Does nothing when there is no edit or SetEdit supplied a window that is not an XEdit.
void XItemInput::SetMaxLen(int bytes) {
    if (XEdit* edit = dynamic_cast<XEdit*>(m_edit)) edit->SetMaxLen(bytes);
}

void XItemInput::SetDigitOnly(bool on) {
    if (XEdit* edit = dynamic_cast<XEdit*>(m_edit)) edit->SetDigitOnly(on);
}

void XItemInput::SetForeColor(WPixel c) {
    if (m_edit) m_edit->SetForeColor(c);
}

void XItemInput::SetBackColor(WPixel c) {
    if (m_edit) m_edit->SetBackColor(c);
}
