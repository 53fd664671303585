/*
 * Builds a flip form and swaps the desktop window that belongs to the pressed page button. Each
 * button's tag holds the ID of its page window, which is looked up on the desktop, so pages are
 * not children of this form. The old page is hidden before the new one is placed by PlacePage and
 * shown.
 */
#include "FlipWnd.h"

#include "FormParts.h"
#include "WndSystem.h"
#include "XButton.h"
#include "XControl.h"
#include "XDesktop.h"
#include "script/IResScript.h"

FlipWnd::FlipWnd() : XMainWnd(std::string(), PyObjectPtr()) {}
FlipWnd::~FlipWnd() {}

bool FlipWnd::Create(WndSystem* system, XWindow* parent, IResObject* obj, int) {
    if (!BuildFormWithParts(system, this, parent, obj)) return false;
    long dir = 0;
    obj->GetPropertyLong("ShowDir", dir, 0);
    m_showDir = E_SHOW_FLIP_PAGE_DIR(dir);
    long loc[2] = {0, 0};
    if (obj->GetArrayLong("ShowLoc", loc, 2) >= 2)
        m_showLoc = XPoint(int(loc[0]), int(loc[1]));
    else
        m_showLoc = XPoint(0, 0);
    // The first sub-object's window, else the child with ID 0.
    m_flipPage = dynamic_cast<XFlipPage*>(WndSystem::GetCompositeChild(this, 0));
    SetVisible(false);
    return true;
}

// Hit tests are left to the flip page; without one the form is transparent everywhere.
bool FlipWnd::IsTransparent(XPoint& pt) { return m_flipPage ? m_flipPage->IsTransparent(pt) : true; }

void FlipWnd::SetVisible(bool show) {
    XWindow::SetVisible(show);
    if (show) BringToTopLevel();
}

void FlipWnd::TurnPage(long index) {
    if (m_flipPage) m_flipPage->TurnPage(int(index));
}

namespace {

int BoundID(XButton* button) { return int(int32_t(button->GetTag1())); }

}  // namespace

void FlipWnd::OnBtnxPageClickDown(unsigned long button, unsigned long, unsigned long, unsigned long) {
    XButton* pressed = reinterpret_cast<XButton*>(button);
    // A press on the current button is ignored, so this has to run before the flip page makes the
    // pressed button current.
    if (!pressed || !m_flipPage || pressed == m_flipPage->GetCurPageBtnx()) return;
    WndSystem* system = WndSystem::GetInstance();
    XDesktop* desktop = system->GetGameDesktop();
    if (!desktop) return;
    const int newID = BoundID(pressed);
    XWindow* page = desktop->FindWindowByID(newID);
    // Looking up the new page before touching the old one keeps the old page on screen when the ID
    // is unknown.
    if (!page) return;
    if (XButton* current = m_flipPage->GetCurPageBtnx()) {
        const int oldID = BoundID(current);
        if (XWindow* old = desktop->FindWindowByID(oldID)) old->RemoveWindow(this);
        system->ShowWnd(oldID, false);
    }
    PlacePage(page);
    system->ShowWnd(page->GetID(), true);
}

void FlipWnd::PlacePage(XWindow* page) {
    XRect f, p;
    GetWindowRect(&f);
    page->GetWindowRect(&p);
    // Up and left subtract the page's own size so that it touches the form: a form top of 400 and
    // a page 150 high give y 250. The default case passes a distance from the page's present
    // corner: form left 100, offset 20 and page left 300 give -220, which puts the page at 80.
    switch (m_showDir) {
        case E_SHOW_FLIP_PAGE_DIR_DOWN: page->MoveWindowTo(f.left, f.bottom); break;
        case E_SHOW_FLIP_PAGE_DIR_UP: page->MoveWindowTo(f.left, f.top - p.Height()); break;
        case E_SHOW_FLIP_PAGE_DIR_RIGHT: page->MoveWindowTo(f.right, f.top); break;
        case E_SHOW_FLIP_PAGE_DIR_LEFT: page->MoveWindowTo(f.left - p.Width(), f.top); break;
        default: page->MoveWindow(f.left - m_showLoc.x - p.left, f.top - m_showLoc.y - p.top); break;
    }
}
