// Item slots: their texts, their pointer events and the drag from one slot to another.
#include "XItemViewBox.h"

#include <algorithm>

#include "CWndEffect.h"
#include "ICanvas.h"
#include "ITrace.h"
#include "ScriptCallbacks.h"
#include "WndScript.h"
#include "XDesktop.h"
#include "font/XFontMgr.h"
#include "script/IResScript.h"

// Registered slots in order of construction; InitBox adds a slot and the destructor takes it out.
std::vector<XItemViewBox*> XItemViewBox::s_vecBorthers;
// Candidates for the current drag, rebuilt when one starts. The list is not refreshed as slots are
// shown or hidden, which is why CussorPick tests visibility again.
std::vector<XItemViewBox*> XItemViewBox::s_vecValidBorthers;

namespace {

// Removes every entry of the box when all is set, otherwise only the first; a box that is not
// listed is no error. The order of the others is kept.
void Forget(std::vector<XItemViewBox*>& list, XItemViewBox* box, bool all) {
    if (all) {
        list.erase(std::remove(list.begin(), list.end(), box), list.end());
        return;
    }
    auto it = std::find(list.begin(), list.end(), box);
    if (it != list.end()) list.erase(it);
}

// Falls back to the window's own font when the name finds none. The result can still be null, and
// callers then measure the text as 0 by 0.
boost::shared_ptr<ITTFont> FontOf(XWindow* w, const std::string& name) {
    boost::shared_ptr<ITTFont> font = XFontMgr::GetInstance()->GetFont(name.c_str());
    return font ? font : w->GetFont();
}

}  // namespace

XItemViewBox::XItemViewBox() : WButton() { InitBox(); }

XItemViewBox::XItemViewBox(XWindow* parent) : WButton(parent) { InitBox(); }

void XItemViewBox::InitBox() {
    for (tagDrawTextInfo& t : m_posTexts) {
        t.colour = WPixel(255, 255, 255);
        t.x = t.y = 0;
    }
    s_vecBorthers.push_back(this);
}

XItemViewBox::~XItemViewBox() {
    // A drag this slot sends ends with it; no list keeps the slot.
    if (g_GlobalTagObj.sender == this) {
        ReleaseCapture();
        g_GlobalTagObj.Clear();
    } else if (g_GlobalTagObj.recver == this) {
        // The drag goes on without a receiver; only the sender's end stops it.
        g_GlobalTagObj.SetRecver(nullptr, 0, 0);
    }
    Forget(s_vecBorthers, this, false);
    Forget(s_vecValidBorthers, this, true);
    // m_dropTarget is a raw pointer that is not reset when a drag ends, so another slot may still
    // point here long after its drop.
    for (XItemViewBox* b : s_vecBorthers)
        if (b->m_dropTarget == this) b->m_dropTarget = nullptr;
}

bool XItemViewBox::Create(XWindow* parent, IResObject* obj, int id) {
    const bool ok = WButton::Create(parent, obj, id);
    // Sampled here rather than asked at each draw; OnDraw uses it to decide whether effects are
    // clipped to the parent.
    m_parentScrolls = parent && parent->IsCanScroll();
    return ok;
}

bool XItemViewBox::Create(XWindow* parent, int id) {
    m_parentScrolls = parent && parent->IsCanScroll();
    return WButton::Create(parent, id);
}

bool XItemViewBox::RefreshConfig(IResObject* obj) {
    if (!WButton::RefreshConfig(obj)) return false;
    if (!obj) return true;
    std::string lt = obj->GetPropertyString("LT_STR", "");
    // An absent or empty LT_STR keeps the text already set. Only the text changes, not its
    // position, colour or font.
    if (!lt.empty()) m_posTexts[BPT_LEFT_TOP].text = lt;
    long numbers[2];
    obj->GetArrayLong("ltoffset", numbers, 2);
    obj->GetArrayLong("rboffset", numbers, 2);
    return true;
}

void XItemViewBox::SetAllowDrag(bool on) {
    m_allowDrag = on;
    // Switching dragging off leaves drag clicks enabled; OnMouseDragClick then refuses them by
    // testing m_allowDrag.
    if (on) EnableDragClick(true);
}

// Stores a text for one of the fixed places and works out its offset from the slot's current size
// and the font's measure. The offset is not recomputed when drawing, so after a resize the text
// must be set again to be realigned.
bool XItemViewBox::SetDrawText(int pos, int colour, const std::string& text, const std::string& fontName) {
    if (pos < 0 || pos >= BPT_COUNT) {
        if (g_pTrace) g_pTrace->TraceErrorLn("XItemViewBox::SetDrawText bad text position %d", pos);
        return false;
    }
    tagDrawTextInfo& t = m_posTexts[pos];
    t.colour = WPixel(uint32_t(colour));
    t.text = text;
    t.fontName = fontName;
    boost::shared_ptr<ITTFont> font = FontOf(this, fontName);
    const int tw = font ? int(font->GetLength(text.c_str())) : 0;
    const int th = font ? int(font->GetHeight()) : 0;
    const int W = GetWidth(), H = GetHeight();
    // For a 40 by 40 slot and a 10 by 12 text, cx is 15, cy 14, rx 28 and by 26. Position 3 is
    // right and bottom in the tables, giving (28, 26); position 4 is left and bottom, giving (2,
    // 26).
    const int cx = (W - tw) / 2, cy = (H - th) / 2, rx = W - tw - 2, by = H - th - 2;
    static const int kX[BPT_COUNT] = {0, 1, 2, 2, 1, 1, 2, 0, 0};  // 0 centre, 1 left, 2 right
    static const int kY[BPT_COUNT] = {0, 1, 1, 2, 2, 0, 0, 1, 2};  // 0 middle, 1 top, 2 bottom
    t.x = kX[pos] == 0 ? cx : kX[pos] == 1 ? 2 : rx;
    t.y = kY[pos] == 0 ? cy : kY[pos] == 1 ? 2 : by;
    return true;
}

// Offsets are relative to the slot's top left corner. Each call appends, so adding the same text
// twice draws it twice.
void XItemViewBox::AddMultiLineText(int x, int y, WPixel colour, const std::string& text, const std::string& font) {
    tagDrawTextInfo t;
    t.colour = colour;
    t.text = text;
    t.x = x;
    t.y = y;
    t.fontName = font;
    m_freeTexts.push_back(t);
}

void XItemViewBox::DrawOneText(ICanvas* canvas, const tagDrawTextInfo& t, XRect& clip) {
    if (t.text.empty()) return;
    boost::shared_ptr<ITTFont> font = FontOf(this, t.fontName);
    const int tw = font ? int(font->GetLength(t.text.c_str())) : 0;
    const int th = font ? int(font->GetHeight()) : 0;
    // Offsets become window coordinates here, so texts follow a slot that moves: offset (2, 2) in
    // a slot at (100, 50) draws at (102, 52).
    const int x = m_rect.left + t.x, y = m_rect.top + t.y;
    XRect r(x, y, x + tw, y + th);
    r.IntersectRect(clip);
    canvas->DrawClipText(font.get(), x, y, t.text.c_str(), t.colour, r, m_alpha);
}

// The order is the stacking: button first, then fixed texts, free texts and, on top, the effects.
void XItemViewBox::OnDraw(ICanvas* canvas, XRect& clip) {
    WButton::OnDraw(canvas, clip);
    for (const tagDrawTextInfo& t : m_posTexts) DrawOneText(canvas, t, clip);
    for (const tagDrawTextInfo& t : m_freeTexts) DrawOneText(canvas, t, clip);
    // In a scrolling parent the effects stay inside it; off-screen they are clipped away.
    XRect parentClip;
    const XRect* effectClip = nullptr;
    if (m_parentScrolls) {
        if (!g_isScreenShot && m_parent) parentClip = m_parent->GetWindowXRect();
        effectClip = &parentClip;
    }
    const XPoint centre((m_rect.left + m_rect.right) / 2, (m_rect.top + m_rect.bottom) / 2);
    m_effects.OnDraw(canvas, centre, effectClip);
}

// The listener hears the press before the button handles it, and its answer is what the caller
// gets; the button's own result is dropped. The double and long click handlers work the same way.
int XItemViewBox::OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) {
    int answer = 0;
    if (ListenerTakesPart()) answer = m_listener->OnMouseDown(this, button, flags, pt, m_subId);
    WButton::OnMouseDown(button, flags, pt);
    return answer;
}

int XItemViewBox::OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) {
    int answer = 0;
    if (ListenerTakesPart()) answer = m_listener->OnMouseMove(this, button, flags, pt, m_subId);
    // Calls XWindow directly, so any move handling in WButton is bypassed.
    XWindow::OnMouseMove(button, flags, pt);
    return answer;
}

int XItemViewBox::OnMouseDBClick(unsigned long button, unsigned long flags, XPoint pt) {
    int answer = 0;
    if (ListenerTakesPart()) answer = m_listener->OnMouseDBClick(this, button, flags, pt, m_subId);
    WButton::OnMouseDBClick(button, flags, pt);
    return answer;
}

int XItemViewBox::OnMouseLongClick() {
    int answer = 0;
    if (ListenerTakesPart()) answer = m_listener->OnMouseLongClick(this, m_subId);
    WButton::OnMouseLongClick();
    return answer;
}

void XItemViewBox::OnMouseEnter() {
    if (ListenerTakesPart()) m_listener->OnMouseEnter(this, m_subId);
    WButton::OnMouseEnter();
}

void XItemViewBox::OnMouseExit() {
    if (ListenerTakesPart()) m_listener->OnMouseExit(this, m_subId);
    WButton::OnMouseExit();
}

// While this slot is dragging, the release only ends the drag: neither the button nor the listener
// hears of it. Otherwise the button goes first, the reverse of a press, and the listener is
// consulted after it.
int XItemViewBox::OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) {
    if (m_dragging && !g_GlobalTagObj.IsEmpty()) {
        // The target comes from the desktop's cursor position, not from pt.
        m_dropTarget = CussorPick();
        if (m_dropTarget)
            EndAdsorbMode();
        else
            CancelAdsorbMode();
        return 0;
    }
    WButton::OnMouseUp(button, flags, pt);
    return ListenerTakesPart() ? m_listener->OnMouseUp(this, button, flags, pt, m_subId) : 0;
}

int XItemViewBox::OnMouseDragClick() {
    // A drag already recorded, from whichever slot, blocks a new one.
    if (m_allowDrag && g_GlobalTagObj.IsEmpty()) EnterAdsorbMode();
    return 0;
}

// The sender is not excluded, so a slot that allows docking can be picked as its own target;
// EndAdsorbMode deals with that case.
void XItemViewBox::FilterBorthers() {
    s_vecValidBorthers.clear();
    for (XItemViewBox* b : s_vecBorthers)
        if (b->IsVisible() && b->m_allowDock) s_vecValidBorthers.push_back(b);
}

void XItemViewBox::EnterAdsorbMode() {
    FilterBorthers();
    g_GlobalTagObj.Clear();
    g_GlobalTagObj.SetSender(this, m_objType, m_objPlace);
    // With the mouse captured, the release reaches this slot even when the cursor is over another
    // one, and OnMouseUp can finish the drag.
    SetCapture();
    m_dragging = true;
}

// Returns the first candidate under the cursor in registration order, so where slots overlap the
// one constructed earlier wins. A hit also activates that slot's parent window.
XItemViewBox* XItemViewBox::CussorPick() {
    XDesktop* desktop = XDesktop::PeekInstance();
    const XPoint at = desktop ? desktop->GetMouseXY() : XPoint();
    for (XItemViewBox* b : s_vecValidBorthers) {
        if (!b->IsVisible() || !b->GetWindowXRect().PtInRect(at)) continue;
        if (XWindow* parent = b->GetParent()) parent->SetActive();
        return b;
    }
    return nullptr;
}

void XItemViewBox::EndAdsorbMode() {
    ReleaseCapture();
    XItemViewBox* target = m_dropTarget;
    if (target && target->m_allowDock) {
        g_GlobalTagObj.SetRecver(target, target->m_objType, target->m_objPlace);
        // A drop on the sender itself counts only if its user data changed during the drag: picked
        // up with 5 and now holding 9, it is a real drop; still holding 5, it is cancelled. The
        // receiver is recorded by then, so the script sees it in the cancelled case too.
        if (target != g_GlobalTagObj.sender || target->GetUserData() != g_GlobalTagObj.senderUserData) {
            RunPyOnDrag();
            g_GlobalTagObj.Clear();
            m_dragging = false;
            return;
        }
    }
    CancelAdsorbMode();
}

// m_dragging is cleared before the script runs, so a nested CancelAllDragOperate skips this slot.
// The drag record is cleared only afterwards, because RunPyOnDrag reads it.
void XItemViewBox::CancelAdsorbMode() {
    ReleaseCapture();
    m_dragging = false;
    RunPyOnDrag();
    g_GlobalTagObj.Clear();
}

// Reports completed and cancelled drags through the same script event, with both ends taken from
// the global record.
void XItemViewBox::RunPyOnDrag() {
    const tagDragObj& d = g_GlobalTagObj;
    ScriptCallbacks::OnDrag(WndScript::FormObject(this), d.sender, d.senderType, d.senderPlace, d.senderUserData,
                            d.recver, d.recverType, d.recverPlace, d.recverUserData, d.flagA, d.flagB);
}

// The record must name this slot with its present user data. If that data changes from 5 to 9 in
// mid-drag, this answers false although m_dragging is still set.
bool XItemViewBox::IsDraging() {
    return g_GlobalTagObj.sender == this && g_GlobalTagObj.senderUserData == GetUserData() && m_dragging;
}

// Tells whether a drag was cancelled. The record has a single sender, so at most one slot passes
// IsDraging at a time.
bool XItemViewBox::CancelAllDragOperate() {
    bool any = false;
    // A cancel's event may delete forms and their slots: each slot is taken only while it
    // is still registered, and kept alive through its own cancel.
    const std::vector<XItemViewBox*> slots = s_vecBorthers;
    for (XItemViewBox* b : slots) {
        if (std::find(s_vecBorthers.begin(), s_vecBorthers.end(), b) == s_vecBorthers.end()) continue;
        const XWindowPtr keep = b->GetSharedPtr();
        if (!b->IsDraging()) continue;
        b->CancelAdsorbMode();
        any = true;
    }
    return any;
}
