// The drop-down list window around its list box.
#include "XPopupList.h"

#include "WndSystem.h"
#include "XDesktop.h"
#include "script/IResScript.h"

// m_list stays null until Create finds a list box. The public methods that work on the list test
// it first; AddTextRow does not and relies on its callers for that.
XPopupList::XPopupList()
    : XMainWnd("", PyObjectPtr()),
      m_list(nullptr),
      m_a(0),
      m_b(0),
      m_c(0),
      m_colourA(68, 120, 124),
      m_colourB(255, 242, 188),
      m_listener(nullptr) {}

XPopupList::~XPopupList() {
    // The list is held in the children of a base class, which is destroyed after this body.
    // Detaching it here keeps it from reporting to a popup that is already gone.
    if (m_list) m_list->SetItemEventRecevier(nullptr);
}

bool XPopupList::Create(XWindow* parent, IResObject* obj, int id) {
    if (!parent || !obj) return false;
    XWindow::Create(parent, obj, id);
    for (int i = 0; i < obj->GetSubObjectCount(); ++i) {
        IResObject* sub = obj->GetSubObjectByIndex(i, false);
        if (!sub) return false;
        WndSystem::GetInstance()->CreateXWindow(this, sub, "", nullptr, false);
    }
    m_list = dynamic_cast<XListBox*>(FindWindowByID(0));
    // Object scripts number their objects from 1, so a form file cannot give id 0: the
    // first list box child stands in for it.
    for (auto it = m_children.begin(); !m_list && it != m_children.end(); ++it)
        m_list = dynamic_cast<XListBox*>(it->get());
    if (m_list) {
        m_list->SetItemEventRecevier(this);
        m_list->SetMargin(8);
    }
    // Sending the form's own rectangle through SetWindowRect again stretches the list just found
    // over it. The argument is a reference, so a copy is passed rather than m_rect itself.
    XRect r = m_rect;
    SetWindowRect(r);
    SetMovable(true);
    SetVisible(false);
    return true;
}

void XPopupList::SetWindowRect(const XRect& rect) {
    XWindow::SetWindowRect(rect);
    if (m_list) m_list->SetWindowRect(rect);
}

void XPopupList::MoveWindowTo(long x, long y) {
    XDesktop* d = XDesktop::PeekInstance();
    const long W = GetWidth(), H = GetHeight();
    const long dw = d ? d->GetWidth() : 0, dh = d ? d->GetHeight() : 0;
    // Past the right edge the popup flips to the left of x; past the bottom it slides up to rest
    // on the edge. On an 800 x 600 desktop a 200 x 100 popup asked for at (700, 550) goes to (500,
    // 500).
    if (x + W > dw) {
        x -= W;
        if (x < 0) x = 0;
    }
    if (y + H > dh) {
        y = dh - H;
        if (y < 0) y = 0;
    }
    XWindow::MoveWindowTo(x, y);
}

void XPopupList::SetVisible(bool show) {
    // This calls XWindow's version directly and passes over the one in XMainWnd. The popup is
    // shown, then raised, then made active; activation matters because losing it is what hides the
    // popup again.
    XWindow::SetVisible(show);
    if (!show) return;
    BringToTopLevel();
    SetActive();
}

void XPopupList::OnActivate(bool active) {
    XMainWnd::OnActivate(active);
    // Hiding returns from SetVisible before SetActive is reached, so this does not activate the
    // popup again.
    if (!active) SetVisible(false);
}

void XPopupList::OnClickUp(XListBox*, unsigned long, unsigned long, XPoint&, int row, int, unsigned long data) {
    // The popup is hidden before the listener is told, so a listener that shows it again from
    // OnSelChange is not undone.
    SetVisible(false);
    if (m_listener) m_listener->OnSelChange(this, row, data);
}

long XPopupList::AddTextRow(const std::string& text) {
    const long row = m_list->AddRow();
    tagDrawTextInfo t;
    t.colour = WPixel(255, 255, 255);
    t.text = text;
    t.x = 2;
    t.y = 2;
    m_list->AddItemText(row, 0, t);
    return row;
}

bool XPopupList::InitPopupList(int a, int b, long c, std::vector<item>& items, int showCount, bool sepLine,
                               long lineHeight) {
    if (!m_list) return false;
    m_list->RemoveAll();
    m_c = c;
    m_list->SetDrawSepLine(sepLine);
    // The line height has to be set before GetFullLineHeight is used for the window height below;
    // 0 selects 30.
    m_list->SetLineHeight(lineHeight ? int(lineHeight) : 30);
    XRect r = m_rect;
    // A showCount below 1 makes room for all items: 5 items give 5 line heights.
    r.bottom = r.top + m_list->GetFullLineHeight() * (showCount < 1 ? int(items.size()) : showCount);
    for (size_t i = 0; i < items.size(); ++i) {
        const long row = AddTextRow(items[i].text);
        m_list->SetItemUserData(row, 0, long(items[i].data));
    }
    // The width is read after the rows are in, so that it can take their texts into account.
    r.right = r.left + m_list->GetMaxWidth();
    SetWindowRect(r);
    m_a = a;
    m_b = b;
    return true;
}

long XPopupList::AddItem(const std::string& text) { return m_list ? AddTextRow(text) : 0; }

long XPopupList::AddItem(const std::string& text, unsigned long data) {
    if (!m_list) return 0;
    const long row = AddTextRow(text);
    m_list->SetItemUserData(row, 0, long(data));
    return row;
}

bool XPopupList::RemoveItem(unsigned long row) { return m_list && m_list->RemoveRow(int(row)); }

void XPopupList::RemoveAll() {
    if (m_list) m_list->RemoveAll();
}

long XPopupList::GetCount() { return m_list ? m_list->GetRowCount() : 0; }

const char* XPopupList::GetText(unsigned long row) { return m_list ? m_list->GetText(int(row), 0) : nullptr; }

void XPopupList::SetItemData(unsigned long row, unsigned long data) {
    if (m_list) m_list->SetItemUserData(long(row), 0, long(data));
}

unsigned long XPopupList::GetItemData(unsigned long row) {
    return m_list ? (unsigned long)m_list->GetItemUserData(long(row), 0) : 0;
}

void XPopupList::SetCurSel(unsigned long row, unsigned long col) {
    if (m_list) m_list->SetCurSel(int(row), int(col));
}

// Without a list the result is 0, the same as for a row numbered 0; GetList tells the two apart.
long XPopupList::GetCurSel() { return m_list ? m_list->GetCurSelRow() : 0; }

void XPopupList::SetShowCount(int n) {
    if (!m_list || n < 1 || n == m_list->GetVisibleCount()) return;
    XRect r = m_rect;
    // Only the height changes, and the rows stay: n = 4 with a full line height of 30 gives 120.
    // SetWindowRect then resizes the list along with the form.
    r.bottom = r.top + n * m_list->GetFullLineHeight();
    SetWindowRect(r);
}
