/*
 * Builds composite controls from the children in their description, above all a drop-down box
 * whose items and selection live in a popup list. The first child becomes the edit and the second
 * the button, while the list hangs on the desktop and not under the box. A button click runs
 * through OnButtonClick to OnBtnDown, which shows or hides the list; a chosen row comes back
 * through OnSelChange, which copies its text into the edit. Item calls are passed on to the list,
 * so without one they do nothing and answer 0, -1 or an empty text.
 */
#include "XComboBox.h"

#include "StringUtil.h"
#include "WndSystem.h"
#include "XButton.h"
#include "XDesktop.h"
#include "XEdit.h"
#include "script/ResScript.h"

namespace {

// Makes a child of every description object; false at the first that makes none.
bool MakeChildren(XWindow* owner, IResObject* obj, bool stopOnFailure) {
    // With stopOnFailure off, an object that makes no window is passed over and the answer is
    // still true. Children made before a failure are not taken back.
    WndSystem* sys = WndSystem::GetInstance();
    if (!sys) return false;
    for (int i = 0; i < obj->GetSubObjectCount(); ++i) {
        IResObject* sub = obj->GetSubObjectByIndex(i, false);
        const bool made = sub && sys->CreateXWindow(owner, sub, "", nullptr, false);
        if (!made && stopOnFailure) return false;
    }
    return true;
}

// A two-part control: the base creation (whatever it answers), every description object
// made a child where it can be, and the children made from the first two objects.
bool MakeParts(XWindow* self, XWindow* parent, IResObject* obj, int id, XWindow*& first, XWindow*& second) {
    // The base Create is named with its class because a virtual call would land in the caller's
    // own override and recurse. Either part may come back null, so the callers test both.
    if (!parent || !obj) return false;
    self->XWindow::Create(parent, obj, id);
    MakeChildren(self, obj, false);
    first = WndSystem::GetCompositeChild(self, 0);
    second = WndSystem::GetCompositeChild(self, 1);
    return true;
}

// Writes left, top, width and height, not the four edges: a rectangle from (10, 20) to (110, 45)
// becomes "10,20,100,25".
std::string RectKey(const XRect& r) {
    return StringUtil::FormatString("%d,%d,%d,%d", r.left, r.top, r.Width(), r.Height());
}

}  // namespace

// ---- XComboBox

XComboBox::XComboBox()
    : m_edit(nullptr),
      m_button(nullptr),
      m_popup(nullptr),
      m_drop(DROP_DOWN),
      m_buttonClick(this, &XComboBox::OnButtonClick) {}

// A list given from outside outlives the box, so it must stop reporting to it.
XComboBox::~XComboBox() {
    if (m_popup) m_popup->SetListener(nullptr);
    DropOwnPopup();
}

// The children must exist before they are taken by position, and a child of another kind leaves
// its pointer null. The parent's hide event is needed because the list is a child of the desktop
// and would otherwise stay open when the parent hides.
bool XComboBox::Create(XWindow* parent, IResObject* obj, int id) {
    if (!parent || !obj || !XWindow::Create(parent, obj, id)) return false;
    if (!MakeChildren(this, obj, true)) return false;
    m_edit = dynamic_cast<XEdit*>(WndSystem::GetCompositeChild(this, 0));
    m_button = dynamic_cast<XButton*>(WndSystem::GetCompositeChild(this, 1));
    parent->RegisterEvent(XWE_HIDE, this);
    // The button's click opens and closes the list.
    if (m_button) m_button->RegisterEvent(XWE_CLICK, &m_buttonClick);
    // Disabling the edit makes it a display for the chosen text.
    if (m_edit) m_edit->SetEnabled(false);
    // A list set before creation is kept, and no own list is made.
    if (!m_popup) MakePopupList();
    if (m_popup) {
        m_popup->SetVisible(false);
        m_popup->SetListener(this);
    }
    AdjustLayout();
    return true;
}

// Writes a small description, a window object holding a listbox object, and creates the popup from
// it. Both get the same rectangle: a box from (10, 20) to (110, 45) gives "10,45,100,100",
// directly below it. The members are set only once everything has worked, so a failure leaves the
// box without a list.
void XComboBox::MakePopupList() {
    XDesktop* desktop = XDesktop::PeekInstance();
    if (!desktop) return;
    XRect r(m_rect.left, m_rect.bottom, m_rect.right, m_rect.bottom + LIST_HEIGHT);
    boost::shared_ptr<ResScript> desc(new ResScript());
    desc->Create(10);
    IResObject* window = desc->GetResObjectRoot()->CreateSubObject(-1, 0);
    IResObject* list = window ? window->CreateSubObject(-1, 0) : nullptr;
    if (!list) return;
    window->SetObjectInfo("ComboList", "window");
    window->AddProperty("rect", RectKey(r).c_str());
    list->SetObjectInfo("List", "listbox");
    list->AddProperty("rect", RectKey(r).c_str());
    boost::shared_ptr<XPopupList> popup(new XPopupList());
    if (!popup->Create(desktop, window, 0) || !popup->GetList()) {
        // Create may have attached the popup to the desktop already, and the local pointer is
        // about to destroy it, so it is detached first.
        if (popup->GetParent()) popup->GetParent()->DetachWindow(popup.get());
        return;
    }
    // The description is kept for as long as the popup made from it.
    m_popupDesc = desc;
    m_ownPopup = popup;
    m_popup = popup.get();
}

// The popup is silenced and detached from its parent before it is destroyed, and its description
// goes last. m_popup is cleared only if it points at the own list, so a list from outside is
// untouched.
void XComboBox::DropOwnPopup() {
    if (!m_ownPopup) return;
    m_ownPopup->SetListener(nullptr);
    if (XWindow* p = m_ownPopup->GetParent()) p->DetachWindow(m_ownPopup.get());
    if (m_popup == m_ownPopup.get()) m_popup = nullptr;
    m_ownPopup.reset();
    m_popupDesc.reset();
}

// The early return matters: passing the box's own list again would otherwise destroy it and then
// store the dead pointer.
void XComboBox::SetPopupList(XPopupList* popup) {
    if (m_popup == popup) return;
    if (m_popup) m_popup->SetListener(nullptr);
    DropOwnPopup();
    m_popup = popup;
    if (m_popup) {
        m_popup->SetVisible(false);
        m_popup->SetListener(this);
    }
}

// An appearPos of 1 opens the list upwards; any other value, or none, opens it downwards.
bool XComboBox::RefreshConfig(IResObject* obj) {
    if (!XWindow::RefreshConfig(obj)) return false;
    long v = 0;
    if (obj) obj->GetPropertyLong("appearPos", v, 0);
    m_drop = v == 1 ? DROP_UP : DROP_DOWN;
    return true;
}

void XComboBox::SetWindowRect(const XRect& rect) {
    XWindow::SetWindowRect(rect);
    AdjustLayout();
}

// The edit fills the whole box and the button keeps its size at the right edge. In a box of 100 by
// 30 at the origin, a 20 by 20 button gets top (30 - 20) / 2 = 5 and spans 80 to 100. A button as
// tall as the box or taller starts at the box's top. Does nothing until both parts exist.
void XComboBox::AdjustLayout() {
    if (!m_edit || !m_button) return;
    m_edit->SetWindowRect(m_rect);
    const XRect b = m_button->GetWindowXRect();
    const int w = b.Width(), h = b.Height();
    const int top = h < m_rect.Height() ? m_rect.top + (m_rect.Height() - h) / 2 : m_rect.top;
    m_button->SetWindowRect(XRect(m_rect.right - w, top, m_rect.right, top + h));
}

bool XComboBox::IsTransparent(XPoint& pt) { return !m_rect.PtInRect(pt); }

// The edit stays disabled whichever way the box is switched; only the button follows.
void XComboBox::SetEnabled(bool enable) {
    if (m_edit) m_edit->SetEnabled(false);
    if (m_button) m_button->SetEnabled(enable);
    XWindow::SetEnabled(enable);
}

// In editor mode only the button can be hit, and any other point answers null.
XWindow* XComboBox::GetChildWindowFromPoint(XPoint pt, int flags) {
    if (!IsEditorMode()) return XWindow::GetChildWindowFromPoint(pt, flags);
    return m_button && m_button->GetWindowXRect().PtInRect(pt) ? m_button : nullptr;
}

long XComboBox::AddItem(const std::string& text) { return m_popup ? m_popup->AddItem(text) : 0; }

long XComboBox::AddItem(const std::string& text, unsigned long data) {
    return m_popup ? m_popup->AddItem(text, data) : 0;
}

// The sign is tested before the cast, since -1 would turn into a huge unsigned index.
bool XComboBox::RemoveItem(int index) { return m_popup && index >= 0 && m_popup->RemoveItem((unsigned long)index); }

void XComboBox::RemoveAll() {
    if (m_edit) m_edit->SetWindowTextX("");
    if (m_popup) m_popup->RemoveAll();
}

long XComboBox::GetCount() const { return m_popup ? m_popup->GetCount() : 0; }

std::string XComboBox::GetItemText(int index) const {
    const char* text = m_popup && index >= 0 ? m_popup->GetText((unsigned long)index) : nullptr;
    return text ? text : "";
}

void XComboBox::SetItemData(int index, unsigned long data) {
    if (m_popup && index >= 0) m_popup->SetItemData((unsigned long)index, data);
}

unsigned long XComboBox::GetItemData(int index) const {
    return m_popup && index >= 0 ? m_popup->GetItemData((unsigned long)index) : 0;
}

long XComboBox::GetSelectedIndex() const { return m_popup ? m_popup->GetCurSel() : -1; }

// The text is copied into the edit here, without relying on the list to report the change.
void XComboBox::SetSelectedIndex(int index) {
    if (!m_popup) return;
    m_popup->SetCurSel((unsigned long)(long)index, 0);
    const char* text = index >= 0 ? m_popup->GetText((unsigned long)index) : nullptr;
    if (text && m_edit) m_edit->SetWindowTextX(text);
}

void XComboBox::SetShowCount(int n) {
    if (m_popup) m_popup->SetShowCount(n);
}

void XComboBox::SetInitText(const std::string& text) {
    if (m_edit) m_edit->SetWindowTextX(text.c_str());
}

// Answers the selected item's text, not what the edit shows, so a text set by SetInitText is not
// reported. The pointer is good until the next call, which rewrites m_text.
const char* XComboBox::GetWindowTextX() {
    m_text = GetSelectedIndex() < 0 ? std::string() : GetItemText(int(GetSelectedIndex()));
    return m_text.c_str();
}

// The place is worked out at each opening, so the list follows a box that has moved, and keeps its
// own height. For a box from y 200 to 220 and a list 100 high, down gives 220 to 320; up shifts
// that by -(20 + 100) to 100 to 200, ending at the box's top.
int XComboBox::OnBtnDown(unsigned long, unsigned long, unsigned long, unsigned long) {
    if (!m_popup) return 0;
    if (m_popup->IsVisible()) {
        m_popup->SetVisible(false);
        return 0;
    }
    XRect r = m_popup->GetWindowXRect();
    const int h = r.Height();
    r.left = m_rect.left;
    r.right = m_rect.right;
    r.top = m_rect.bottom;
    r.bottom = r.top + h;
    if (m_drop == DROP_UP) r.OffsetRect(0, -(m_rect.Height() + h));
    m_popup->SetWindowRect(r);
    m_popup->SetVisible(true);
    return 0;
}

void XComboBox::OnButtonClick(const UIEvent&) { OnBtnDown(0, 0, 0, 0); }

void XComboBox::Trigger(const UIEvent& ev) {
    if (ev.code == XWE_HIDE && m_popup) m_popup->SetVisible(false);
}

void XComboBox::OnSelChange(XPopupList* popup, long row, unsigned long) {
    const char* text = popup && row >= 0 ? popup->GetText((unsigned long)row) : nullptr;
    if (text && m_edit) m_edit->SetWindowTextX(text);
}

// ---- XComboLabel

bool XComboLabel::Create(XWindow* parent, IResObject* obj, int id) {
    if (!MakeParts(this, parent, obj, id, m_first, m_second)) return false;
    if (m_first) m_first->SetEnabled(false);
    if (m_second) m_second->SetEnabled(false);
    return true;
}

void XComboLabel::SetEnabled(bool enable) {
    if (m_first) m_first->SetEnabled(enable);
    if (m_second) m_second->SetEnabled(enable);
    XWindow::SetEnabled(enable);
}

// An index other than 0 or 1 is ignored, and a null text empties the label.
void XComboLabel::SetLabelText(const char* text, int index) {
    if (XWindow* label = GetLabel(index)) label->SetWindowTextX(text ? text : "");
}

void XComboLabel::SetLabelForeColor(WPixel colour, int index) {
    if (XWindow* label = GetLabel(index)) label->SetForeColor(colour);
}

// ---- XLabelEditCombo

bool XLabelEditCombo::Create(XWindow* parent, IResObject* obj, int id) {
    if (!MakeParts(this, parent, obj, id, m_label, m_edit)) return false;
    if (m_label) m_label->SetVisible(true);
    if (m_edit) m_edit->SetVisible(true);
    SetDrawBackBox(false);
    return true;
}

void XLabelEditCombo::SetEditContent(const char* text) {
    if (m_edit) m_edit->SetWindowTextX(text ? text : "");
}

// Goes through the virtual text version, so an override of that one sees numbers too.
void XLabelEditCombo::SetEditContent(long value) { SetEditContent(StringUtil::ToStringInt64(int64_t(value)).c_str()); }
