/*
 * Builds up and tears down windows, keeps the parent and child links in step, and handles
 * geometry, text, fonts, traits and scrolling. A parent owns its children through shared pointers
 * in an ordered list, while children point back with a raw pointer that is cleared when they
 * leave. Rectangles are in desktop coordinates, so moving a window passes the same shift down the
 * whole subtree. Hiding or disabling a window also makes it give up focus and mouse capture. A
 * window must be owned by a shared pointer before it can be added to a parent.
 */
#include "XWindow.h"

#include <algorithm>

#include "ITrace.h"
#include "IWndSystemServiceProvider.h"
#include "LanguageMsg.h"
#include "ScriptMark.h"
#include "XDesktop.h"
#include "XScrollBar.h"
#include "font/XFontMgr.h"
#include "resource/PicResource.h"
#include "script/IResScript.h"

XWindow::XWindow() { Init(); }

// The parent is not used: during construction no shared pointer owns the window yet, so AddWindow
// could not take it. Joining the tree is left to Create or AddWindow.
XWindow::XWindow(XWindow* /*parent*/) { Init(); }

void XWindow::Init() {
    m_children.clear();
    m_parent = nullptr;
    m_text.clear();
    m_name.clear();
    m_picture.reset();
    m_bkAutoScale = false;
    m_autoScaleDone = true;
    m_drawCxt.Reset();
    m_split9 = XRect();
    m_is9Split = false;
    m_scale9.reset();
    m_rect = XRect();
    m_alpha = 255;
    m_id = 0;
    m_font.reset();
    m_fontName.clear();
    m_traits = XWT_DEFAULT;
    m_foreColor = WPixel(0x00FFFFFFul);
    m_backColor = WPixel(0x00000000ul);
    m_alignX = ASX_CENTER;
    m_alignY = ASY_CENTER;
    m_resObject = nullptr;
    m_drawBackBox = false;
    m_transparent = TO_PICTURE;
    m_observers.clear();  // buckets come with the first observer
    m_effectType = WET_NONE;
    m_userData = 0;
    m_vScroll = nullptr;
    m_hScroll = nullptr;
    m_acceptInput = false;
    m_resPath.clear();
    m_rotationSpeed = 0;
    m_mouseDownPt = XPoint();
    m_mouseMoveCallPy = false;
    m_mouseDownCallPy = false;
    m_layerScrollX = 0;
    m_layerScrollY = 0;
    m_flyTarget = XPoint();
    m_flySpeed = 0;
    m_soundId.clear();
    m_callMouseUp = false;
    m_shaking = false;
    m_shakeOffset = XPoint();
    m_shakeStart = TTick(0);
    m_shakeDuration = 0;
    m_rotated = false;
    m_eventTarget = nullptr;
    // Paired with UnregisterMark in the destructor; both cast to XWindow so that the same address
    // is used whatever the derived class.
    RegisterMark(static_cast<const XWindow*>(this), "XWindow");
}

XWindow::~XWindow() {
    UnregisterMark(static_cast<const XWindow*>(this));
    // The event goes out while the children are still in place. The derived part of the object is
    // already gone by now, so virtual calls on it reach XWindow's versions.
    UIEvent ev(XWE_DESTROY, this);
    FireEvent(&ev);
    ReleaseChildren();
}

void XWindow::ReleaseChildren() {
    // Children are dropped one by one so that each sees a parent that still exists.
    while (!m_children.empty()) {
        // The local pointer keeps the child alive after it has left the list, so a child destroyed
        // at the end of the round is no longer listed here.
        XWindowPtr child = m_children.back();
        m_children.pop_back();
        // A child that someone else still holds outlives this window, so its raw parent pointer
        // must not stay behind.
        if (child && child->m_parent == this) child->m_parent = nullptr;
    }
    m_vScroll = nullptr;
    m_hScroll = nullptr;
}

bool XWindow::Create(XWindow* parent, IResObject* obj, int id) {
    m_resObject = obj;
    // The parent is set just while RefreshConfig runs, so that the configuration can look at it.
    // It is cleared again before AddWindow, which makes the real link, and stays null when the
    // configuration fails.
    m_parent = parent;
    if (!RefreshConfig(obj)) {
        m_parent = nullptr;
        return false;
    }
    m_parent = nullptr;
    // Comes after RefreshConfig so that the caller's id is the one that stays.
    SetID(id);
    if (parent) parent->AddWindow(this, false);
    return true;
}

bool XWindow::Create(XWindow* parent, int id) {
    SetParent(parent);
    SetID(id);
    if (parent) parent->AddWindow(this, false);
    return true;
}

void XWindow::SetFontName(const std::string& name) {
    m_fontName = name;
    SetFont(XFontMgr::GetInstance()->GetFont(name.c_str()));
}

boost::shared_ptr<ITTFont> XWindow::SetFont(boost::shared_ptr<ITTFont> font) {
    // The previous font is the effective one, which may be the system font. Passing that same font
    // to a window without its own stores nothing, so the window keeps following the system font.
    boost::shared_ptr<ITTFont> previous = GetFont();
    if (font != previous) m_font = font;
    return previous;
}

void XWindow::GiveUpFocusAndCapture() {
    // Without a desktop there is no focus or capture to return, and the desktop itself is left
    // alone.
    XDesktop* desktop = XDesktop::PeekInstance();
    if (!desktop || desktop == this) return;
    if (IsFocus()) desktop->SetFocusWindow(nullptr);
    if (IsCapture()) ReleaseCapture();
}

void XWindow::SetVisible(bool show) {
    SetWndTraits(XWT_VISIBLE, show);
    if (!show) GiveUpFocusAndCapture();
    // Fired after the trait and the focus have changed, so observers see the new state. It is
    // fired even when the window was already shown or hidden.
    UIEvent ev(show ? XWE_SHOW : XWE_HIDE, this);
    FireEvent(&ev);
}

void XWindow::SetEnabled(bool enable) {
    SetWndTraits(XWT_ENABLED, enable);
    if (!enable) GiveUpFocusAndCapture();
}

void XWindow::OnEscape() {
    if (CanEscape()) SetVisible(false);
}

void XWindow::AddWindow(XWindow* child, bool append) {
    if (!child) return;
    if (child->m_parent && child->m_parent != this) child->m_parent->RemoveWindow(child);
    XWindowPtr holder = child->GetSharedPtr();
    if (!holder) return;  // only shared windows join a tree
    // Adding a window again moves it rather than listing it twice. The flag spares brand new
    // windows the search through a long list.
    if (child->m_everAdded || child->m_parent) {
        auto it = std::find(m_children.begin(), m_children.end(), holder);
        if (it != m_children.end()) m_children.erase(it);
    }
    child->m_everAdded = true;
    // The front of the list is the bottom of the stack. With append set, even a panel goes on top.
    if (!append && child->IsPanel())
        m_children.push_front(std::move(holder));
    else
        m_children.push_back(std::move(holder));
    child->m_parent = this;
}

void XWindow::RemoveWindow(XWindow* child) {
    if (!child) return;
    XWindowPtr holder = child->GetSharedPtr();  // keeps the child alive while it is hidden
    // Detaching comes first, so hide observers already see a window without a parent. A window
    // that is not a child here is not hidden.
    if (!DetachWindow(child)) return;
    child->SetVisible(false);
}

bool XWindow::DetachWindow(XWindow* child) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const XWindowPtr& p) { return p.get() == child; });
    if (!child || it == m_children.end()) return false;
    // Keeps the child valid for the lines below. If the list held the last reference, the child is
    // destroyed on return, so a caller that still needs it must hold its own, as RemoveWindow
    // does.
    XWindowPtr holder = *it;
    m_children.erase(it);
    if (child == m_vScroll) m_vScroll = nullptr;
    if (child == m_hScroll) m_hScroll = nullptr;
    child->SetParent(nullptr);
    return true;
}

XWindow* XWindow::FindWindowByID(long id) {
    // Looks at direct children only, in list order, so the lowest one wins when ids repeat.
    for (auto& c : m_children)
        if (c->GetID() == id) return c.get();
    return nullptr;
}

XWindow* XWindow::FindWindowByName(const std::string& name) {
    // Compares the stored m_name, not GetName(), which asks the description object.
    for (auto& c : m_children)
        if (c->m_name == name) return c.get();
    return nullptr;
}

void XWindow::ChangeSubWndPos(const std::string& name, const std::string& beforeName) {
    if (name == beforeName) return;
    XWindow* moved = FindWindowByName(name);
    XWindow* before = FindWindowByName(beforeName);
    if (!moved || !before) return;
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [moved](const XWindowPtr& p) { return p.get() == moved; });
    XWindowPtr holder = *it;
    m_children.erase(it);
    // Searched after the erase, so the window lands directly below the other one whichever way it
    // moves: in A, B, C, moving C before A gives C, A, B.
    auto at = std::find_if(m_children.begin(), m_children.end(),
                           [before](const XWindowPtr& p) { return p.get() == before; });
    m_children.insert(at, holder);
}

void XWindow::SetAlpha(int alpha) {
    // Only the low 8 bits are kept, so 300 becomes 44. The copy in the draw context has to change
    // with it.
    m_alpha = static_cast<uint8_t>(alpha);
    m_drawCxt.alpha = m_alpha;
}

void XWindow::SetWindowRect(const XRect& rect) {
    // Replaces only this window's rectangle; unlike MoveWindow it leaves the children where they
    // are.
    m_rect = rect;
    if (m_is9Split && m_picture) {
        const int pw = m_picture->GetWidth(), ph = m_picture->GetHeight();
        // A window smaller than its picture has no room for the fixed borders, so the middle slice
        // is widened to the whole picture on that axis.
        if (GetWidth() < pw) {
            m_split9.left = 0;
            m_split9.right = pw;
        }
        if (GetHeight() < ph) {
            m_split9.top = 0;
            m_split9.bottom = ph;
        }
    }
    if (m_vScroll) {
        // Range and page both become the window's size. The horizontal bar below uses the same
        // page setter with the width.
        m_vScroll->SetScrollRange(0, GetHeight(), false);
        m_vScroll->SetPageHeight(GetHeight());
    }
    if (m_hScroll) {
        m_hScroll->SetScrollRange(0, GetWidth(), false);
        m_hScroll->SetPageHeight(GetWidth());
    }
}

void XWindow::MoveWindow(int dx, int dy) {
    m_rect.OffsetRect(dx, dy);
    // A snapshot: a child's move may not change the list, but stay safe if it does.
    ChildList children = m_children;
    for (auto& c : children) c->MoveWindow(dx, dy);
}

// Turned into a shift so that the children follow: from (50, 20) to (80, 10) is a move by (30,
// -10).
void XWindow::MoveWindowTo(long x, long y) { MoveWindow(int(x - m_rect.left), int(y - m_rect.top)); }

void XWindow::SetWindowTextX(const char* text) {
    if (!text) return;
    std::string value = text;
    // The text after '@' is a message key. The lookup comes before the comparison, so what counts
    // as unchanged is the final text.
    if (!value.empty() && value[0] == '@') value = LanguageMsg::GetInstance()->GetMsg(value.substr(1));
    if (value == m_text) return;
    m_text = value;
    if (!m_text.empty()) {
        boost::shared_ptr<ITTFont> font = GetFont();
        // A window lower than one line of its font grows downward to fit: height 10 with a font of
        // 16 becomes 16. It goes through SetWindowRect so that slices and scroll bars follow, and
        // it never shrinks again here.
        if (font && GetHeight() < font->GetHeight()) {
            XRect r = m_rect;
            r.bottom = r.top + int(font->GetHeight());
            SetWindowRect(r);
        }
    }
    OnTextChanged();
}

std::string XWindow::GetName() const {
    if (!m_resObject) return std::string();
    return m_resObject->GetObjectName();
}

XDesktop* XWindow::GetDesktop() { return XDesktop::GetInstance(); }

ITimeAxis* XWindow::GetTimeAxis() { return g_pTimeAxis; }

XWindow* XWindow::GetMainWnd() {
    // The search starts with the window itself and gives null for a subtree that hangs under
    // neither a main window nor the desktop.
    for (XWindow* w = this; w; w = w->m_parent)
        if (w->IsMainWindow() || w->IsDesktop()) return w;
    return nullptr;
}

// Gives an empty pointer when no shared pointer owns the window, where shared_from_this would
// throw.
XWindowPtr XWindow::GetSharedPtr() { return weak_from_this().lock(); }

// Can still be empty when the window has no font and no desktop exists.
boost::shared_ptr<ITTFont> XWindow::GetFont() { return m_font ? m_font : GetSysFont(); }

boost::shared_ptr<ITTFont> XWindow::GetSysFont() {
    XDesktop* desktop = XDesktop::PeekInstance();
    return desktop ? desktop->GetSysFont() : boost::shared_ptr<ITTFont>();
}

void XWindow::SetWndTraits(unsigned long bits, bool on) {
    if (on)
        m_traits |= uint32_t(bits);
    else
        m_traits &= ~uint32_t(bits);
}

bool XWindow::IsEditorMode() { return g_pwsProvider && g_pwsProvider->IsEditorMode(); }

long XWindow::GetHScroollPos() { return m_hScroll ? m_hScroll->GetScrollPos() : 0; }
long XWindow::GetVScroollPos() { return m_vScroll ? m_vScroll->GetScrollPos() : 0; }
void XWindow::SetHScroollPos(long pos) {
    if (m_hScroll) m_hScroll->SetScrollPos(int(pos), true);
}
void XWindow::SetVScroollPos(long pos) {
    if (m_vScroll) m_vScroll->SetScrollPos(int(pos), true);
}
void XWindow::ScrollToTop() {
    if (m_vScroll) m_vScroll->SetScrollPos(0, true);
}

void XWindow::OnVScrollPosChanged(long previous) {
    // Expects the bar to hold its new position already. Scrolling from 0 to 30 gives -30, so the
    // children move up by 30 while this window stays put.
    const long dy = previous - (m_vScroll ? m_vScroll->GetScrollPos() : 0);
    if (dy == 0) return;
    ChildList children = m_children;
    for (auto& c : children) c->MoveWindow(0, int(dy));
}

XScrollBar* XWindow::MakeScrollBar(int style) {
    // The shared pointer must exist before AddWindow, which asks the bar for it. After the return
    // the child list keeps the bar alive, so the raw result is valid only while the bar remains a
    // child.
    boost::shared_ptr<XScrollBar> bar(new XScrollBar(this));
    bar->Attach(this);
    AddWindow(bar.get(), false);
    bar->SetVisible(true);
    bar->SetStyle(static_cast<XScrollBar::STYLE>(style));
    bar->SetScrollRange(0, 0, false);
    bar->SetScrollPos(0, true);
    bar->SetEnabled(true);
    return bar.get();
}
