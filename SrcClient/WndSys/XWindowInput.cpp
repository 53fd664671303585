// Hit testing, the default input handlers, messages up the tree, UI events, focus and
// capture.
#include <cstdlib>

#include "IWndSystemServiceProvider.h"
#include "Sound/ISoundEngine.h"
#include "XDesktop.h"
#include "XScrollBar.h"
#include "XWindow.h"
#include "resource/PicResource.h"

// Settles which window a point belongs to and gives the default reaction to mouse input there. A
// press stores its point and the window's rectangle in the desktop; a captured drag then moves the
// window by steps from that point, and a release can put the rectangle back. Messages climb the
// parent chain, while UI events go to the observers registered on the window itself. Focus and
// capture are kept in the desktop, so windows compare themselves with what it holds.
bool XWindow::IsTransparentBy9Split(XPoint& pt) {
    if (m_transparent == TO_ALWAYS) return true;
    if (m_transparent == TO_NEVER) return false;
    if (!m_picture) return false;
    return !m_rect.PtInRect(pt);
}

// True means the point passes through to whatever lies behind. With no option set, a window
// without a picture is solid over its whole rectangle.
bool XWindow::IsTransparent(XPoint& pt) {
    if (m_is9Split && m_picture) return IsTransparentBy9Split(pt);
    if (!m_rect.PtInRect(pt)) return true;
    if (m_transparent == TO_ALWAYS) return true;
    if (m_transparent == TO_NEVER) return false;
    if (!m_picture) return false;
    // The picture is tested in its own coordinates: a window at left 100 asked about x 130 looks
    // at picture column 30.
    if (!m_picture->IsTransparent(XPoint(pt.x - m_rect.left, pt.y - m_rect.top))) return false;
    // A see-through spot of the picture still counts as solid where a child is solid.
    for (auto& c : m_children)
        if (!c->IsTransparent(pt)) return false;
    return true;
}

XWindow* XWindow::GetChildWindowFromPoint(XPoint pt, int flags) {
    const bool editor = IsEditorMode();
    // Painting runs from the first child to the last, so the last one lies on top and has to be
    // tested first.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        XWindow* c = it->get();
        if ((flags & XWHT_VISIBLE) && !c->IsVisible()) continue;
        if ((flags & XWHT_ENABLED) && !c->IsEnabled()) continue;
        // In editor mode a child that misses the point is still searched, which finds
        // grandchildren placed outside their parent's rectangle.
        if (!editor && !c->m_rect.PtInRect(pt)) continue;
        if (!c->IsTransparent(pt)) return c;
        if (XWindow* deeper = c->GetChildWindowFromPoint(pt, flags)) return deeper;
    }
    return nullptr;
}

XWindow* XWindow::GetWindowBelowCursor(XPoint pt, int flags) {
    XWindow* found = GetChildWindowFromPoint(pt, flags);
    if (!found) return GetDesktop();
    // The search above stops at the first solid child, so it is repeated from there until no
    // deeper window answers.
    for (XWindow* next = found->GetChildWindowFromPoint(pt, flags); next;
         next = next->GetChildWindowFromPoint(pt, flags))
        found = next;
    return found;
}

int XWindow::OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) {
    if (!IsVisible()) return 0;
    if (m_eventTarget) m_eventTarget->OnMouseDown(button, flags, pt);
    if (m_vScroll) m_vScroll->OnMouseDown(button, flags, pt);
    if (m_hScroll) m_hScroll->OnMouseDown(button, flags, pt);
    if (button == 1) {
        // The saved point is the anchor OnMouseMove measures from; the saved rectangle is where
        // OnMouseUp returns the window after a bad drop.
        SetFocus();
        WritePoint(pt);
        WriteRect(m_rect);
    }
    if (m_traits & XWT_ACTIVATE) {
        if (XWindow* main = GetMainWnd()) main->SetActive();
    }
    m_mouseDownPt = pt;
    if (m_mouseDownCallPy) OnChildMessage(this, XWE_MOUSEDOWN, pt.x, pt.y);
    return 0;
}

int XWindow::OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) {
    if (m_eventTarget) m_eventTarget->OnMouseUp(button, flags, pt);
    if (m_vScroll) m_vScroll->OnMouseUp(button, flags, pt);
    if (m_hScroll) m_hScroll->OnMouseUp(button, flags, pt);
    if (button == 1 && IsMovable() && m_parent) {
        XRect pr = m_parent->GetWindowXRect(), both;
        // A window dropped wholly outside its parent goes back to its place at the press: saved
        // left 100, now 900, gives a move of -800.
        if (!both.IntersectRect(&m_rect, &pr)) {
            const XRect at = ReadRect();
            MoveWindow(at.left - m_rect.left, at.top - m_rect.top);
        }
    }
    if (m_parent && m_parent->IsCanScroll()) {
        // Under a scrolling parent the release is reported only if the pointer stayed near the
        // press, so dragging the content does not click an item.
        if (IsClick(m_mouseDownPt, pt)) OnChildMessage(this, XWE_MOUSEUP, pt.x, pt.y);
    } else {
        OnChildMessage(this, XWE_MOUSEUP, pt.x, pt.y);
    }
    m_mouseDownPt = XPoint();
    return 0;
}

int XWindow::OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) {
    if (button != 1) return 0;
    if (m_vScroll) m_vScroll->OnMouseMove(button, flags, pt);
    if (m_hScroll) m_hScroll->OnMouseMove(button, flags, pt);
    if (m_eventTarget) {
        // A window with an event target is not dragged; the target gets the moves instead.
        m_eventTarget->OnMouseMove(button, flags, pt);
    } else if (IsMovable() && IsCapture()) {
        const XPoint anchor = ReadPoint();
        MoveWindow(pt.x - anchor.x, pt.y - anchor.y);
        // The anchor follows the pointer. From 50 to 57 the window moves 7, and without this write
        // the next step would add the same 7 again.
        WritePoint(pt);
    }
    if (m_mouseMoveCallPy) OnChildMessage(this, XWE_MOUSEMOVE, pt.x, pt.y);
    return 0;
}

int XWindow::OnMouseDBClick(unsigned long button, unsigned long /*flags*/, XPoint /*pt*/) {
    UIEvent ev(XWE_DBCLICK, this, long(button));
    FireEvent(&ev);
    return -1;
}

void XWindow::OnMouseEnter() {
    if (m_eventTarget) m_eventTarget->OnMouseEnter();
}

void XWindow::OnMouseExit() {
    if (m_eventTarget) m_eventTarget->OnMouseExit();
    if (m_vScroll) m_vScroll->OnMouseExit();
    if (m_hScroll) m_hScroll->OnMouseExit();
}

// The sender is handed on unchanged at each level, so a handler higher up can tell which window
// raised the message. At a window without a parent the message ends.
void XWindow::OnChildMessage(XWindow* from, XWIN_EVENT ev, long p1, long p2) {
    if (m_parent) m_parent->OnChildMessage(from, ev, p1, p2);
}

void XWindow::OnPythonEvent(const std::string& name, PyObjectPtr args) {
    if (m_parent) m_parent->OnPythonEvent(name, args);
}

bool XWindow::RegisterEvent(XWIN_EVENT ev, IUIEventObserver* o) {
    boost::shared_ptr<UIEventObserverList>& list = m_observers[long(ev)];
    if (!list) list.reset(new UIEventObserverList());
    return list->AddObserver(o);
}

// The list stays in the map even when its last observer has gone; a later RegisterEvent uses it
// again.
void XWindow::UnRegisterEvent(XWIN_EVENT ev, IUIEventObserver* o) {
    auto it = m_observers.find(long(ev));
    if (it != m_observers.end()) it->second->RemoveObserver(o);
}

bool XWindow::ExistEvent(XWIN_EVENT ev, IUIEventObserver* o) {
    auto it = m_observers.find(long(ev));
    return it != m_observers.end() && it->second->ExistObserver(o);
}

void XWindow::FireEvent(UIEvent* ev) {
    if (!ev) return;
    auto it = m_observers.find(long(ev->code));
    if (it == m_observers.end()) return;
    boost::shared_ptr<UIEventObserverList> list = it->second;  // alive through the walk
    list->Trigger(*ev);
}

void XWindow::SetFocus() { GetDesktop()->SetFocusWindow(this); }

XWindow* XWindow::GetFocus() {
    XDesktop* d = XDesktop::PeekInstance();
    return d ? d->GetFocusWindow() : nullptr;
}

// Walks up from the focused window, so a window also counts as focused when one of its descendants
// has the focus. IsCapture, by contrast, wants an exact match.
bool XWindow::IsFocus() {
    for (XWindow* f = GetFocus(); f; f = f->m_parent)
        if (f == this) return true;
    return false;
}

void XWindow::SetCapture() { GetDesktop()->SetCaptureWindow(this); }

XWindow* XWindow::GetCapture() {
    XDesktop* d = XDesktop::PeekInstance();
    return d ? d->GetCaptureWindow() : nullptr;
}

bool XWindow::IsCapture() { return GetCapture() == this; }

void XWindow::ReleaseCapture() {
    // Keeps a window from ending a capture that another one holds.
    if (!IsCapture()) return;
    XDesktop* d = GetDesktop();
    d->SetCaptureWindow(nullptr);
    d->UpdateMouseMoveWindow();
}

// The desktop has one backup point and one rectangle, so a later write by another window replaces
// them.
void XWindow::WritePoint(XPoint pt) { GetDesktop()->SetBakPoint(pt); }
XPoint XWindow::ReadPoint() { return GetDesktop()->GetBakPoint(); }
void XWindow::WriteRect(XRect& rect) { GetDesktop()->SetBakRect(rect); }
XRect XWindow::ReadRect() { return GetDesktop()->GetBakRect(); }

// The limit holds for each axis and includes 15: (100,100) to (115,85) is a click, (100,100) to
// (116,100) is not.
bool XWindow::IsClick(const XPoint& a, const XPoint& b) {
    return std::abs(a.x - b.x) <= 15 && std::abs(a.y - b.y) <= 15;
}

void XWindow::PlayOwnSound() const {
    if (m_soundId.empty()) return;
    ISoundEngine* sound = g_pwsProvider ? g_pwsProvider->GetSoundEngine() : nullptr;
    if (sound) sound->PlayXSound(m_soundId);
}
