#pragma once
// Composite controls that make their children from their own description and then take
// them by their place in it: the drop-down combo box (a read-only edit, a button at its
// right edge and a popup list of items), a pair of labels set by index, and a label
// beside an edit whose content is set as text or as a number.
#include <string>

#include <boost/shared_ptr.hpp>

#include "UIEvent.h"
#include "XControl.h"
#include "XPopupList.h"

class ResScript;
class XButton;
class XEdit;

class XComboBox : public XControl, public IPopupListWndListener, public IUIEventObserver {
public:
    enum enDropDirection { DROP_DOWN = 0, DROP_UP = 1 };
    enum { LIST_HEIGHT = 100 };

    XComboBox();
    ~XComboBox() override;

    using XWindow::Create;
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    bool IsTransparent(XPoint& pt) override;
    void SetEnabled(bool enable) override;
    bool RefreshConfig(IResObject* obj) override;
    void SetWindowRect(const XRect& rect) override;
    const char* GetWindowTextX() override;
    XWindow* GetChildWindowFromPoint(XPoint pt, int flags) override;
    void OnSetFocus() override {}

    virtual long GetSelectedIndex() const;
    virtual void SetSelectedIndex(int index);
    virtual void SetListAppearPos(enDropDirection dir) { m_drop = dir; }
    void Trigger(const UIEvent& ev) override;
    virtual void SetShowCount(int n);
    virtual int OnBtnDown(unsigned long, unsigned long, unsigned long, unsigned long);
    void OnSelChange(XPopupList* popup, long row, unsigned long data) override;

    long AddItem(const std::string& text);
    long AddItem(const std::string& text, unsigned long data);
    bool RemoveItem(int index);
    void RemoveAll();
    long GetCount() const;
    std::string GetItemText(int index) const;
    void SetItemData(int index, unsigned long data);
    unsigned long GetItemData(int index) const;
    void SetInitText(const std::string& text);
    void RecalcListWndPos(bool) {}
    void AdjustLayout();

    // The box makes its own list in Create; another one may be given instead (not
    // owned, and it must outlive the box). Null leaves the box without a list.
    void SetPopupList(XPopupList* popup);
    XPopupList* GetPopupList() const { return m_popup; }
    XEdit* GetEdit() const { return m_edit; }
    XButton* GetButton() const { return m_button; }
    enDropDirection GetListAppearPos() const { return m_drop; }

private:
    void MakePopupList();
    void DropOwnPopup();
    void OnButtonClick(const UIEvent& ev);

    XEdit* m_edit;
    XButton* m_button;
    XPopupList* m_popup;
    enDropDirection m_drop;
    std::string m_text;  // what GetWindowTextX answered last
    boost::shared_ptr<XPopupList> m_ownPopup;
    boost::shared_ptr<ResScript> m_popupDesc;
    UIEventObserver<XComboBox> m_buttonClick;
};

class XComboLabel : public XControl {
public:
    XComboLabel() : m_first(nullptr), m_second(nullptr) {}
    ~XComboLabel() override {}

    using XWindow::Create;
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    bool IsTransparent(XPoint& pt) override { return !m_rect.PtInRect(pt); }
    void SetEnabled(bool enable) override;
    virtual void SetLabelText(const char* text, int index);
    virtual void SetLabelForeColor(WPixel colour, int index);

    XWindow* GetLabel(int index) const { return index == 0 ? m_first : index == 1 ? m_second : nullptr; }

private:
    XWindow* m_first;
    XWindow* m_second;
};

class XLabelEditCombo : public XControl {
public:
    XLabelEditCombo() : m_label(nullptr), m_edit(nullptr) {}
    ~XLabelEditCombo() override {}

    using XWindow::Create;
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    virtual void SetEditContent(const char* text);
    void SetEditContent(long value);

    XWindow* GetLabel() const { return m_label; }
    XWindow* GetEdit() const { return m_edit; }

private:
    XWindow* m_label;
    XWindow* m_edit;
};
