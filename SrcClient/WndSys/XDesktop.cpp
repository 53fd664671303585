/*
 * Routes touches and text to the windows of one tree and paints that tree. A touch enters at
 * DispatchSystemEvent, gets its target by hit testing, limited to the capture window while there
 * is one, and ends in the window's own handler followed by a UIEvent. Focus, activation and
 * mouse-over change through setters that store the new window weakly and notify the old and new
 * windows, whose handlers may call back into the desktop or destroy windows. For that reason the
 * methods lock what they use into local shared pointers and walk copies of the child list.
 * Stacking is the order of m_children, where a later entry of the same level is painted over an
 * earlier one.
 */
#include "XDesktop.h"

#include <algorithm>

#include "Engine/InputMethodDispatcher.h"
#include "ICanvas.h"
#include "ScriptCallbacks.h"
#include "IWndSystemServiceProvider.h"
#include "WString.h"
#include "WndScript.h"
#include "WndSystem.h"
#include "XProfilerMgr.h"
#include "resource/PicResource.h"
#include "tagDragObj.h"

// The drag shared by the whole program; while it is not empty, OnPaint draws its sender's picture
// at the pointer.
tagDragObj g_GlobalTagObj;

namespace {
boost::shared_ptr<XDesktop>& Instance() {
    static boost::shared_ptr<XDesktop> s_desktop;
    return s_desktop;
}
}  // namespace

XDesktop* XDesktop::GetInstance() {
    boost::shared_ptr<XDesktop>& d = Instance();
    if (!d) d.reset(new XDesktop());
    return d.get();
}

XDesktop* XDesktop::PeekInstance() { return Instance().get(); }

// The slot is emptied before the desktop dies, so PeekInstance already answers null to code that
// runs during the teardown.
void XDesktop::DestroyInstance() {
    boost::shared_ptr<XDesktop> old;
    old.swap(Instance());
    old.reset();
}

XDesktop::XDesktop()
    : XMainWnd(std::string(), PyObjectPtr()),
      m_anchorPoint(-1, -1),
      m_keyboardOpen(false),
      m_pointerId(0),
      m_autoKeyboard(true) {
    // Room for the first pointers only; both tables still grow when more ids turn up.
    m_pressTable.reserve(11);
    m_mouseOverTable.reserve(11);
}

XDesktop::~XDesktop() {
    // Focus, capture and activation go while the child windows still exist, so OnKillFocus and
    // OnActivate(false) reach live windows.
    SetFocusWindow(nullptr);
    SetCaptureWindow(nullptr);
    SetActiveWindow(nullptr);
    m_pressTable.clear();
    m_mouseOverTable.clear();
    // The tree goes now, while the desktop's own members still exist.
    ReleaseChildren();
}

// A press that lands on the desktop itself takes the focus away from any edit and makes the
// desktop the active form.
int XDesktop::OnMouseDown(unsigned long, unsigned long, XPoint) {
    SetActiveWindow(this);
    SetFocusWindow(nullptr);
    return -1;
}

long XDesktop::OnEraseBkgnd(ICanvas* canvas, XRect& /*rect*/) {
    if (!m_picture) return -1;
    m_picture->Draw(canvas, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), 0, 0, nullptr);
    return 0;
}

long XDesktop::OnPaint(ICanvas* canvas, XRect* clip) {
    // Painting may run code that changes the child list, so the three passes walk a copy that also
    // keeps the windows alive.
    const ChildList windows = m_children;
    for (auto& w : windows)
        if (w->IsBottommost()) w->OnPaint(canvas, clip);
    {
        ScopeProfile scope("non_top && non_bottom", 0);
        for (auto& w : windows)
            if (!w->IsTopmost() && !w->IsBottommost()) w->OnPaint(canvas, clip);
    }
    for (auto& w : windows)
        if (w->IsTopmost()) w->OnPaint(canvas, clip);
    if (!g_GlobalTagObj.IsEmpty()) {
        XWindowPtr sender = g_GlobalTagObj.LiveSender();
        boost::shared_ptr<PicResource> pic = sender ? sender->GetBitmap() : boost::shared_ptr<PicResource>();
        // Drawn after every window and centred on the pointer: a 32 by 32 picture with the pointer
        // at (100, 50) starts at (84, 34).
        if (pic) pic->Draw(canvas, m_lastPos.x - pic->GetWidth() / 2, m_lastPos.y - pic->GetHeight() / 2);
    }
    return 0;
}

XWindow* XDesktop::GetFirstVisibleEnableWindow() {
    for (auto& w : m_children)
        if (w->IsVisible() && w->IsEnabled()) return w.get();
    return nullptr;
}

// Accepts a window with no parent yet or one already under the desktop. The erase drops the list's
// own reference, so w must be a pointer held by the caller and not an element of m_children.
bool XDesktop::TakeTopLevel(const XWindowPtr& w) {
    if (!w) return false;
    if (w->GetParent() && w->GetParent() != this) return false;
    auto it = std::find(m_children.begin(), m_children.end(), w);
    if (it != m_children.end()) m_children.erase(it);
    return true;
}

bool XDesktop::BringWindowToTop(XWindowPtr w, long id) {
    if (!TakeTopLevel(w)) return false;
    // Searched only after TakeTopLevel has erased w, since the erase invalidates earlier
    // iterators. Inserting at the result puts w beneath the visible windows of type 22: A, B, M
    // becomes A, B, w, M. Without such a window it is the end of the list, the top.
    auto firstVisibleMsgBox = [this]() {
        return std::find_if(m_children.begin(), m_children.end(),
                            [](const XWindowPtr& c) { return c->GetWindowType() == 22 && c->IsVisible(); });
    };
    if (w->GetWindowType() == 22) {
        // A window of type 22 ignores id and goes beneath those of its type that are already
        // visible.
        m_children.insert(firstVisibleMsgBox(), w);
    } else if (id != 0) {
        auto at = std::find_if(m_children.begin(), m_children.end(),
                               [id](const XWindowPtr& c) { return c->IsVisible() && c->GetID() == id; });
        // One past the window found, so w lies directly above it; an id that no visible window has
        // leaves w at the very top.
        if (at != m_children.end()) ++at;
        m_children.insert(at, w);
    } else {
        m_children.insert(firstVisibleMsgBox(), w);
    }
    w->SetParent(this);
    return true;
}

bool XDesktop::BringWindowToBottom(XWindowPtr w, long id) {
    if (!TakeTopLevel(w)) return false;
    auto at = m_children.begin();
    if (id != 0) {
        // Inserting at the window found puts w directly beneath it; an unknown id falls back to
        // the front of the list, below everything.
        at = std::find_if(m_children.begin(), m_children.end(),
                          [id](const XWindowPtr& c) { return c->IsVisible() && c->GetID() == id; });
        if (at == m_children.end()) at = m_children.begin();
    }
    m_children.insert(at, w);
    w->SetParent(this);
    return true;
}

long XDesktop::DispatchSystemEvent(seSystemEvent* ev) {
    if (!ev) return -1;
    switch (ev->type) {
        case SE_TOUCH_DOWN:
        case SE_TOUCH_MOVE:
        case SE_TOUCH_UP:
        case SE_TOUCH_CANCEL:
            return DispatchMouseMessage(static_cast<seMouseEvent*>(ev));
        case SE_TEXT_INPUT: {
            // Text that arrives while nothing has the focus counts as handled and is dropped.
            if (!m_focus.lock()) return 0;
            WString text;
            text.FromUtf8String(static_cast<seTextInputEvent*>(ev)->text);
            // Each unit goes to the window that has the focus when it is fed, so a
            // character that moves the focus sends the rest to the new focus.
            for (size_t i = 0; i < text.GetSize(); ++i) {
                XWindowPtr focus = m_focus.lock();
                if (!focus) break;
                focus->OnChar(text.GetChar(i));
            }
            return 0;
        }
        default:
            return -1;
    }
}

long XDesktop::DispatchMouseMessage(seMouseEvent* ev) {
    m_pointerId = uint32_t(ev->touchId);
    // Indexing adds an empty slot for a pointer seen for the first time, whose lock then gives
    // null.
    XWindowWeak& pressSlot = m_pressTable[m_pointerId];
    XWindowPtr press = pressSlot.lock();
    m_lastPos = ev->position;
    const XPoint pos = ev->position;
    XWindowPtr capture = m_capture.lock();

    // With a capture the search starts in the capture window and falls back to it, so a point
    // outside still yields that window. Without one the search covers the whole desktop and also
    // updates the mouse-over window, which sends enter and exit notices.
    auto targetForPress = [&]() -> XWindowPtr {
        if (capture) {
            XWindow* t = capture->GetWindowBelowCursor(pos, XWHT_VISIBLE);
            if (!t || t == this) t = capture.get();
            return t->GetSharedPtr();
        }
        XWindow* t = GetMouseMoveWindow(pos, nullptr);
        return t ? t->GetSharedPtr() : XWindowPtr();
    };

    switch (ev->type) {
        case SE_TOUCH_DOWN: {
            XWindowPtr target = targetForPress();
            if (target && target->IsEnabled() && target->IsVisible()) {
                // Recorded before OnMouseDown so that the handler already finds itself through
                // GetPressWindow. The shared target keeps the window alive for the event fired
                // after the handler.
                m_pressTable[m_pointerId] = target;
                const int answer = target->OnMouseDown(1, 0, pos);
                UIEvent e(XWE_MOUSEDOWN, target.get(), 1);
                target->FireEvent(&e);
                return answer;
            }
            return 0;
        }
        case SE_TOUCH_MOVE: {
            XWindow* t = capture ? GetMouseMoveWindow(pos, capture.get()) : GetMouseMoveWindow(pos, nullptr);
            if (capture && (!t || t == this)) t = capture.get();
            XWindowPtr target = t ? t->GetSharedPtr() : XWindowPtr();
            // Moves go only to the window that was pressed. After a press on A, sliding on to B
            // without a capture changes the mouse-over window, but B gets no OnMouseMove and the
            // answer is -1.
            if (target != press) return -1;
            if (!target) return -1;
            if (!target->IsEnabled() || !target->IsVisible()) return 0;
            const int answer = target->OnMouseMove(1, 0, pos);
            UIEvent e(XWE_MOUSEMOVE, target.get(), 1);
            target->FireEvent(&e);
            return answer;
        }
        case SE_TOUCH_UP: {
            // While a cursor item is held, the release goes to the window under the pointer,
            // whatever was pressed or captured, and fires no click. With no usable window there,
            // the ordinary release below runs.
            if (WndSystem::GetInstance()->GetCursorItem()) {
                XWindow* t = GetMouseMoveWindow(pos, nullptr);
                XWindowPtr target = t ? t->GetSharedPtr() : XWindowPtr();
                if (target && target->IsEnabled() && target->IsVisible()) {
                    const int answer = target->OnMouseUp(1, 0, pos);
                    UIEvent e(XWE_MOUSEUP, target.get(), 1);
                    target->FireEvent(&e);
                    return answer;
                }
            }
            XWindowPtr target = targetForPress();
            if (target == press) {
                if (!target || !target->IsEnabled() || !target->IsVisible()) return 0;
                const int answer = target->OnMouseUp(1, 0, pos);
                UIEvent up(XWE_MOUSEUP, target.get(), 1);
                target->FireEvent(&up);
                XRect r;
                target->GetWindowRect(&r);
                // A capture can make the pressed window the target although the pointer has left
                // it; it then gets the release but no click. The rectangle is read after the
                // handlers, so a window they moved is tested at its new place.
                if (PtInRect(&r, pos)) {
                    UIEvent click(XWE_CLICK, target.get(), 1);
                    target->FireEvent(&click);
                }
                return answer;
            }
            if (!press) return 0;
            // Released over another window: the pressed window, or else its parent, is told with
            // flags of all ones if it asks for such calls. No event is fired, and the window under
            // the pointer gets nothing.
            if (press->GetCallMouseUp()) {
                press->OnMouseUp(1, static_cast<unsigned long>(-1), pos);
            } else if (XWindow* parent = press->GetParent()) {
                if (parent->GetCallMouseUp()) parent->OnMouseUp(1, static_cast<unsigned long>(-1), pos);
            }
            return 0;
        }
        default:
            return -1;
    }
}

// Returns the previous focus, w itself when it already has the focus, or null with the focus
// unchanged when w cannot take it. The new focus is stored before OnKillFocus runs, so that
// handler already sees it, and hold keeps w alive until its own notice.
XWindow* XDesktop::SetFocusWindow(XWindow* w) {
    XWindowPtr previous = m_focus.lock();
    if (previous.get() == w) return w;
    if (w && !(w->GetWndTraits() & XWT_FOCUSABLE)) return nullptr;
    XWindowPtr hold = w ? w->GetSharedPtr() : XWindowPtr();
    m_focus = WeakOf(w);
    if (previous) previous->OnKillFocus();
    if (w) {
        w->OnSetFocus();
        if (XWindow* main = w->GetMainWnd()) main->SetActive();
    }
    // Losing the focus, or giving it to a window that takes no text, closes the keyboard; in
    // editor mode any focused window opens it.
    if (m_autoKeyboard) SetIMEEnable(w && (w->IsAcceptInput() || IsEditorMode()));
    return previous.get();
}

XWindow* XDesktop::GetFocusWindow() { return m_focus.lock().get(); }

XWindow* XDesktop::SetCaptureWindow(XWindow* w) {
    XWindowPtr previous = m_capture.lock();
    m_capture = WeakOf(w);
    return previous.get();
}

XWindow* XDesktop::GetCaptureWindow() { return m_capture.lock().get(); }

XWindow* XDesktop::SetActiveWindow(XMainWnd* w) {
    XWindowPtr previous = m_active.lock();
    // Both sides are compared as XWindow pointers, since m_active is stored as the base type.
    if (previous.get() == static_cast<XWindow*>(w)) return w;
    XWindowPtr hold = w ? w->GetSharedPtr() : XWindowPtr();
    m_active = WeakOf(w);
    if (previous) {
        previous->OnActivate(false);
        UIEvent e(XWE_DEACTIVATE, previous.get(), 0);
        FireEvent(&e);
    }
    if (w) {
        // IsMainWindow must be checked before the cast to XMainWnd. The desktop is left out, as it
        // is the root and not an entry in its own list.
        if (w->IsBottommost()) {
            if (XWindow* main = w->GetMainWnd())
                if (main->IsMainWindow() && !main->IsDesktop()) static_cast<XMainWnd*>(main)->BringToBottomLevel();
        }
        if (w->IsTopmost()) {
            if (XWindow* main = w->GetMainWnd())
                if (main->IsMainWindow() && !main->IsDesktop()) static_cast<XMainWnd*>(main)->BringToTopLevel();
        }
        w->OnActivate(true);
        UIEvent e(XWE_ACTIVATE, w, 0);
        FireEvent(&e);
    }
    return previous.get();
}

// The cast holds because SetActiveWindow, which takes an XMainWnd, is the only place that sets
// m_active.
XMainWnd* XDesktop::GetActiveWindow() { return static_cast<XMainWnd*>(m_active.lock().get()); }

XWindow* XDesktop::SetMouseMoveWindow(XWindow* w) {
    XWindowPtr previous;
    auto it = m_mouseOverTable.find(m_pointerId);
    if (it == m_mouseOverTable.end()) {
        // A pointer seen for the first time has no previous window. If pointer 0 is over A and
        // pointer 1 first lands on B, B gets OnMouseEnter and A gets no exit, as pointer 0 is
        // still there.
        m_mouseOverTable[m_pointerId] = m_mouseOver;
    } else {
        m_mouseOver = it->second;
        previous = it->second.lock();
    }
    if (previous.get() == w) return w;
    XWindowPtr hold = w ? w->GetSharedPtr() : XWindowPtr();
    if (previous) previous->OnMouseExit();
    m_mouseOver = WeakOf(w);
    if (w) w->OnMouseEnter();
    // Looked up again by id, because the enter and exit handlers may have cleared or grown the
    // table and made the iterator stale.
    m_mouseOverTable[m_pointerId] = WeakOf(w);
    return previous.get();
}

XWindow* XDesktop::GetMouseMoveWindow(const XPoint& pos, XWindow* root) {
    XWindow* w = (root ? root : this)->GetWindowBelowCursor(pos, XWHT_VISIBLE);
    SetMouseMoveWindow(w);
    // Reads the weak reference back instead of returning w, since a handler may have destroyed w
    // in the meantime.
    return m_mouseOver.lock().get();
}

XWindow* XDesktop::GetMouseMoveWindow() { return m_mouseOver.lock().get(); }

XWindow* XDesktop::GetPressWindow(uint32_t pointerId) {
    // A find, so that asking about an unknown pointer adds no slot.
    auto it = m_pressTable.find(pointerId);
    return it == m_pressTable.end() ? nullptr : it->second.lock().get();
}

// Repeats the hit test at the last touch position for the last pointer, for use after windows have
// changed under it.
void XDesktop::UpdateMouseMoveWindow() { SetMouseMoveWindow(GetWindowBelowCursor(m_lastPos, XWHT_VISIBLE)); }

void XDesktop::SetIMEEnable(bool on) {
    m_keyboardOpen = on;
    engine::InputMethodDispatcher::getInstance()->setKeyboardShown(on);
}

void XDesktop::CenterWindow(XMainWnd* w) {
    if (!w) return;
    w->MoveWindowTo((GetWidth() - w->GetWidth()) / 2, (GetHeight() - w->GetHeight()) / 2);
}

void XDesktop::CenterWindow(XMainWnd* w, float fx, float fy) {
    if (!w || fx > 1.0f || fy > 1.0f) return;
    // The free space is shared out by fraction: 800 wide with a window of 200 and fx 0.25 gives
    // 150; 0.5 centres and 1.0 puts it flush right.
    w->MoveWindowTo(long(float(GetWidth() - w->GetWidth()) * fx), long(float(GetHeight() - w->GetHeight()) * fy));
}

void XDesktop::OnClientRectChanged(XRect rect) {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const ChildList windows = m_children;
    for (auto& w : windows) {
        const XRect r = w->GetWindowXRect();
        const auto align = w->GetAlign();
        int dx = 0;
        // Each shift is the wanted edge minus the present one. For a right-aligned window 200 wide
        // at left 600, a new width of 1000 gives 1000 - 200 - 600 = 200. Other alignments keep
        // their place.
        if (align.first == ASX_CENTER) dx = (width - r.Width()) / 2 - r.left;
        if (align.first == ASX_RIGHT) dx = width - r.Width() - r.left;
        if (dx != 0) w->MoveWindow(dx, 0);
        int dy = 0;
        if (align.second == ASY_CENTER) dy = (height - r.Height()) / 2 - r.top;
        if (align.second == ASY_BOTTOM) dy = height - r.Height() - r.top;
        if (dy != 0) w->MoveWindow(0, dy);
    }
    SetWindowRect(rect);
    if (g_pwsProvider && !g_pwsProvider->IsEditorMode())
        if (WndScript::Host()) ScriptCallbacks::OnFrmRectChanged();
}

long XDesktop::HideAllWnd(WindowVisibleState* state) {
    const ChildList windows = m_children;
    for (auto& w : windows) {
        // The flag is taken before hiding, and hidden windows are recorded as false so that
        // RestoreShowWindow leaves them hidden. A null state only hides.
        if (state) (*state)[w->GetID()] = w->IsVisible();
        if (w->IsVisible()) WndSystem::GetInstance()->ShowWnd(w->GetID(), 0);
    }
    return 0;
}

long XDesktop::RestoreShowWindow(WindowVisibleState* state) {
    if (!state) return 0;
    for (auto& e : *state)
        if (e.second) WndSystem::GetInstance()->ShowWnd(e.first, 1);
    return 0;
}

void XDesktop::BeginTimeUpdate() {
    if (!g_pTimeAxis) return;
    // Stopping the timer first keeps repeated calls from leaving two running.
    g_pTimeAxis->KillTimer(0, this);
    g_pTimeAxis->SetTimer(0, this, 1000, "XDesktop::BeginTimeUpdate", false);
}

boost::shared_ptr<PicResource> XDesktop::SetSysScrollBarBitmap(boost::shared_ptr<PicResource> pic) {
    boost::shared_ptr<PicResource> previous = m_scrollBarPic;
    m_scrollBarPic = pic;
    return previous;
}
