/*
 * Builds panels and grids of panels from a resource description, and lets mouse presses reach the
 * window underneath. CPanelEdit creates one child per sub-object, CPanelWnd also remembers its
 * item view box so that a mouse listener can be attached, and CPanelMgr repeats one panel
 * description over rows and columns. The grid's counts and gaps come from RefreshConfig and must
 * be set before CreatePanels runs. The panels made are then reached by index and shown or hidden
 * by ReSize.
 */
#include "CPanelMgr.h"

#include "WndSystem.h"
#include "XDesktop.h"
#include "XItemViewBox.h"
#include "XScrollBar.h"
#include "Xutil.h"
#include "script/IResScript.h"

namespace {

bool IsType(const std::string& type, const char* name) { return Xstricmp(type.c_str(), name) == 0; }

}  // namespace

// ---- CPanelEdit

std::string CPanelEdit::TypeNameOf(IResObject* obj) {
    // The object's own type name wins; the "type" property is asked only when that is null or
    // empty.
    const char* type = obj->GetTypeName();
    if (type && *type) return type;
    const char* prop = obj->GetPropertyString("type", "");
    return prop ? prop : "";
}

bool CPanelEdit::Create(XWindow* parent, IResObject* obj, int id) {
    WndSystem* sys = WndSystem::GetInstance();
    if (!sys || !obj) return false;
    if (!XWindow::Create(parent, obj, id)) return false;
    LoadAllImage();
    // The index passed on is the position in the resource, and null sub-objects use up a number
    // too.
    for (int i = 0; i < obj->GetSubObjectCount(); ++i)
        if (IResObject* sub = obj->GetSubObjectByIndex(i, false)) MakeChild(sub, i);
    SetDrawBeam(false);
    return true;
}

void CPanelEdit::MakeChild(IResObject* sub, int) { WndSystem::GetInstance()->CreateXWindow(this, sub, "", nullptr, false); }

bool CPanelEdit::RefreshConfig(IResObject* obj) {
    if (!XWindow::RefreshConfig(obj)) return false;
    // Without a resource object only the base class's refresh applies, and the enabled state stays
    // as it was.
    if (!obj) return true;
    ReadEditKeys(obj, 2);
    long v = 0;
    obj->GetPropertyLong("disable", v, 0);
    SetEnabled(v == 0);
    return true;
}

bool CPanelEdit::IsTransparent(XPoint& pt) { return !m_rect.PtInRect(pt); }

// Finds the window under the point as though this one were not there and gives it the event,
// whatever that window returns. The option is switched only for the time of the call and then put
// back, so the panel goes on taking input itself.
void CPanelEdit::PassThrough(bool down, unsigned long button, unsigned long flags, XPoint pt) {
    const TransparentOption kept = GetTransparentOption();
    SetTransparentOption(TO_ALWAYS);
    XDesktop* desktop = XDesktop::PeekInstance();
    XWindow* below = desktop ? desktop->GetMouseMoveWindow(pt, nullptr) : nullptr;
    // The lookup may still return this panel, since CPanelEdit::IsTransparent looks at the
    // rectangle alone; without the test against this, the handler would call PassThrough again
    // without end.
    if (below && below->IsEnabled() && below != this) {
        if (down)
            below->OnMouseDown(button, flags, pt);
        else
            below->OnMouseUp(button, flags, pt);
    }
    SetTransparentOption(kept);
}

int CPanelEdit::OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) {
    // The window below gets the press first, then the panel handles it as well; the result
    // returned is the panel's own. Moves and keys are not passed down.
    PassThrough(true, button, flags, pt);
    return XWindow::OnMouseDown(button, flags, pt);
}

int CPanelEdit::OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) {
    PassThrough(false, button, flags, pt);
    return XWindow::OnMouseUp(button, flags, pt);
}

int CPanelEdit::OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) {
    return XWindow::OnMouseMove(button, flags, pt);
}

int CPanelEdit::OnKeyDown(unsigned long key, unsigned long flags) { return XWindow::OnKeyDown(key, flags); }
int CPanelEdit::OnKeyUp(unsigned long key, unsigned long flags) { return XWindow::OnKeyUp(key, flags); }
int CPanelEdit::OnChar(unsigned long code) { return XWindow::OnChar(code); }
void CPanelEdit::OnMouseExit() { XWindow::OnMouseExit(); }

// ---- CPanelWnd

void CPanelWnd::MakeChild(IResObject* sub, int index) {
    if (!IsType(TypeNameOf(sub), "itemviewbox")) {
        CPanelEdit::MakeChild(sub, index);
        return;
    }
    boost::shared_ptr<XItemViewBox> box(new XItemViewBox());
    // With several item view boxes the last one created successfully is remembered; a failed one
    // leaves the earlier pointer in place.
    if (box->Create(this, sub, index)) m_itemBox = box.get();
}

bool CPanelWnd::IsTransparent(XPoint& pt) {
    // TO_ALWAYS makes the whole panel transparent, which is how PassThrough gets the lookup past
    // it.
    return !m_rect.PtInRect(pt) || GetTransparentOption() == TO_ALWAYS;
}

void CPanelWnd::SetMouseClick(IViewBoxMouseListener* listener) {
    // Without an item view box the listener is dropped, so call this after Create.
    if (m_itemBox) m_itemBox->SetMouseListener(listener);
}

IViewBoxMouseListener* CPanelWnd::GetMouseClick() { return m_itemBox ? m_itemBox->GetMouseListener() : nullptr; }

// ---- CPanelMgr

bool CPanelMgr::RefreshConfig(IResObject* obj) {
    if (!CPanelEdit::RefreshConfig(obj)) return false;
    // The defaults are restored first, so a key missing from the new description means one row,
    // one column or a gap of 2, not the earlier value. Panels already made are not laid out again.
    m_rows = 1;
    m_cols = 1;
    m_rowOffset = 2;
    m_colOffset = 2;
    if (!obj) return true;
    long v = 0;
    if (obj->GetPropertyLong("rowsize", v, 0)) m_rows = int32_t(v);
    if (obj->GetPropertyLong("colsize", v, 0)) m_cols = int32_t(v);
    if (obj->GetPropertyLong("rowoffset", v, 0)) m_rowOffset = int32_t(v);
    if (obj->GetPropertyLong("coloffset", v, 0)) m_colOffset = int32_t(v);
    return true;
}

bool CPanelMgr::IsTransparent(XPoint& pt) {
    return !m_rect.PtInRect(pt) || GetTransparentOption() == TO_ALWAYS;
}

XWindowPtr CPanelMgr::CreatePanelWnd() { return XWindowPtr(new CPanelWnd()); }

bool CPanelMgr::Create(XWindow* parent, IResObject* obj, int id) {
    WndSystem* sys = WndSystem::GetInstance();
    if (!sys || !parent || !obj) return false;
    // Calls XWindow::Create directly because CPanelEdit::Create would make the children itself,
    // before the loop below makes them again.
    if (!XWindow::Create(parent, obj, id)) return false;
    LoadAllImage();
    // Counts ids for item view boxes and panels only; CreatePanels moves it on through the
    // reference, one for each cell. Other children leave it alone.
    int running = 0;
    for (int i = 0; i < obj->GetSubObjectCount(); ++i) {
        IResObject* sub = obj->GetSubObjectByIndex(i, false);
        if (!sub) continue;
        const std::string type = TypeNameOf(sub);
        if (IsType(type, "itemviewbox")) {
            boost::shared_ptr<XItemViewBox> box(new XItemViewBox());
            box->Create(this, sub, running);
            ++running;
        } else if (IsType(type, "PanelWnd")) {
            CreatePanels(sub, running);
            ++running;
        } else {
            sys->CreateXWindow(this, sub, "", nullptr, false);
        }
    }
    SetDrawBeam(false);
    return true;
}

void CPanelMgr::CreatePanels(IResObject* obj, int& id) {
    XPoint origin(4, 4);
    int width = 0, height = 0;
    int subId = 0;
    for (int i = 0; i < m_rows; ++i) {
        for (int j = 0; j < m_cols; ++j) {
            XWindowPtr made = CreatePanelWnd();
            CPanelWnd* panel = dynamic_cast<CPanelWnd*>(made.get());
            const bool ok = panel && panel->Create(this, obj, id);
            ++id;
            // A failed panel leaves its cell empty and gets no entry in m_panels, so the index of
            // GetPanelWnd counts the panels made, row by row, not the cells. With 3 columns and no
            // failure, row 1, column 2 is index 5.
            if (!ok) continue;
            const XRect r = panel->GetWindowXRect();
            // The first cell's place and size set the grid for the others, which are all created
            // from the same description.
            if (i == 0 && j == 0) {
                origin = XPoint(r.left, r.top);
                width = r.Width();
                height = r.Height();
            }
            // With the first panel at x = 4, a width of 100 and a gap of 2, column 2 starts at 4 +
            // 2 * 102 = 208.
            const int left = origin.x + j * (width + m_colOffset);
            const int top = origin.y + i * (height + m_rowOffset);
            // MoveWindow gets the distance from where the description put the panel, not the
            // target position.
            panel->MoveWindow(left - r.left, top - r.top);
            // Numbered apart from id: the sub ids run 0, 1, 2 without gaps over the panels that
            // have an item view box.
            if (XItemViewBox* box = panel->GetItemBox()) box->SetSubID(subId++);
            // A bare pointer: made lets go at the end of this pass, so the panel must be kept
            // alive by another owner for as long as m_panels lists it.
            m_panels.push_back(panel);
        }
    }
    if (XScrollBar* bar = GetEditVScrollBar()) {
        if (!m_panels.empty()) {
            const int h = m_panels.front()->GetHeight();
            // The gaps lie between rows only: 3 rows of height 50 with a gap of 2 give 150 + 4 =
            // 154.
            bar->SetScrollRange(0, h * m_rows + (m_rows - 1) * m_rowOffset, false);
        }
    }
}

CPanelWnd* CPanelMgr::GetPanelWnd(int i) const {
    return i >= 0 && size_t(i) < m_panels.size() ? m_panels[size_t(i)] : nullptr;
}

void CPanelMgr::ReSize(int n) {
    // A count above the panels made changes nothing, since no panels are added here; 0 hides them
    // all.
    if (n < 0 || size_t(n) > m_panels.size()) return;
    for (size_t k = 0; k < m_panels.size(); ++k) m_panels[k]->SetVisible(int(k) < n);
}
