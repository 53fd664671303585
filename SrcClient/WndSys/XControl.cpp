/*
 * Builds windows out of their description's child objects: a panel that needs every child, and a
 * flip page that collects its button children as pages. TurnPage marks the current page by holding
 * its button pressed. The window bound to a page is kept as a number in the button's first tag.
 */
#include "XControl.h"

#include "WndSystem.h"
#include "XButton.h"
#include "script/IResScript.h"

namespace {

XWindowPtr MakeChild(XWindow* parent, IResObject* sub) {
    return WndSystem::GetInstance()->CreateXWindow(parent, sub, std::string(), nullptr, false);
}

}  // namespace

bool XPanel::Create(XWindow* parent, IResObject* obj, int id) {
    if (!XControl::Create(parent, obj, id)) return false;
    const int count = obj->GetSubObjectCount();
    for (int i = 0; i < count; ++i)
        if (!MakeChild(this, obj->GetSubObjectByIndex(i, false))) return false;
    return true;
}

bool XFlipPage::Create(XWindow* parent, IResObject* obj, int id) {
    if (!parent || !obj) return false;
    // The base answer is not tested, so the pages are built whatever it is.
    XControl::Create(parent, obj, id);
    const int count = obj->GetSubObjectCount();
    for (int i = 0; i < count; ++i) {
        IResObject* sub = obj->GetSubObjectByIndex(i, false);
        if (!sub) return false;
        XWindowPtr child = MakeChild(this, sub);
        // Only buttons can be pages; another kind of child stays a plain child.
        if (XButton* button = dynamic_cast<XButton*>(child.get())) m_pages.push_back(button);
    }
    m_visibleNum = int32_t(m_pages.size());
    // Must follow the loop, as it picks from m_pages; without buttons it does nothing.
    TurnPage(0);
    return true;
}

bool XFlipPage::IsTransparent(XPoint& pt) {
    for (XButton* b : m_pages) {
        XRect r;
        b->GetWindowRect(&r);
        if (r.PtInRect(pt)) return false;
    }
    return true;
}

// Of five pages, 3 shows indexes 0 to 2 and hides 3 and 4; 0 also hides the flip page itself.
void XFlipPage::SetVisibleNum(long n) {
    m_visibleNum = int32_t(n);
    for (size_t i = 0; i < m_pages.size(); ++i) m_pages[i]->SetVisible(long(i) < n);
    SetVisible(n != 0);
}

XButton* XFlipPage::GetPageBtnx(int index) {
    return index >= 0 && size_t(index) < m_pages.size() ? m_pages[index] : nullptr;
}

void XFlipPage::DisablePage(int index) {
    XButton* b = GetPageBtnx(index);
    if (!b) return;
    static const long kGrey[3] = {127, 127, 127};
    b->SetUpForeColor(kGrey);
    b->SetEnabled(false);
}

void XFlipPage::BtnxBindWnd(int index, int windowId) {
    if (XButton* b = GetPageBtnx(index)) b->SetTag1(int64_t(windowId));
}

// A page never bound answers 0, the tag's starting value; a missing page answers -1.
int XFlipPage::GetPageWndID(int index) {
    XButton* b = GetPageBtnx(index);
    return b ? int(int32_t(b->GetTag1())) : -1;
}

// The target is in the loop too, so all are reset before it is pressed. Pressed together with
// manual restore is what HeldPressed tests, so one button at a time is held. A bad index keeps the
// current page.
void XFlipPage::TurnPage(int index) {
    XButton* target = GetPageBtnx(index);
    if (!target) return;
    for (XButton* b : m_pages) {
        b->SetState(XButton::BS_NORMAL);
        b->SetManualRestore(false);
    }
    target->SetState(XButton::BS_PRESSED);
    target->SetManualRestore(true);
    m_current = target;
}

int XFlipPage::SetCurPageBtnx(XButton*) {
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i]) {
            m_current = m_pages[i];
            return int(i);
        }
    }
    return -1;
}
