#pragma once
// Grids of panels built from form descriptions. A panel edit makes every object of its
// description a child and passes presses and releases through to the window beneath
// it; a panel window also keeps the item slot made from its "itemviewbox" object; the
// grid manager instantiates its "PanelWnd" object rows x columns times as panel
// windows laid out in a grid. None takes text, shows a caret or raises focus events.
#include <vector>

#include "XEdit.h"

class IViewBoxMouseListener;
class XItemViewBox;
class WndSystem;

class CPanelEdit : public XEdit {
public:
    CPanelEdit() {}
    ~CPanelEdit() override {}

    using XEdit::Create;
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    // Only outside the window rectangle, whatever the transparency option.
    bool IsTransparent(XPoint& pt) override;
    bool RefreshConfig(IResObject* obj) override;
    int GetWindowType() override { return 3; }
    int OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnKeyDown(unsigned long key, unsigned long flags) override;
    int OnKeyUp(unsigned long key, unsigned long flags) override;
    int OnChar(unsigned long code) override;
    void OnSetFocus() override {}
    void OnKillFocus() override {}
    void OnMouseEnter() override {}
    void OnMouseExit() override;

protected:
    // The object type of a description object, else its "type" property.
    static std::string TypeNameOf(IResObject* obj);
    // Makes the child of one object of the panel's description (its index given).
    virtual void MakeChild(IResObject* sub, int index);
    // The press or release also reaches the enabled window beneath the panel.
    void PassThrough(bool down, unsigned long button, unsigned long flags, XPoint pt);
};

class CPanelWnd : public CPanelEdit {
public:
    CPanelWnd() {}
    ~CPanelWnd() override {}

    // Outside the rectangle, and everywhere with the transparency option 1.
    bool IsTransparent(XPoint& pt) override;
    virtual void SetMouseClick(IViewBoxMouseListener* listener);
    virtual IViewBoxMouseListener* GetMouseClick();

    XItemViewBox* GetItemBox() const { return m_itemBox; }

protected:
    // An "itemviewbox" object becomes the panel's item box.
    void MakeChild(IResObject* sub, int index) override;

private:
    XItemViewBox* m_itemBox = nullptr;  // one of the children
};

class CPanelMgr : public CPanelEdit {
public:
    CPanelMgr() {}
    ~CPanelMgr() override {}

    using XEdit::Create;
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    bool IsTransparent(XPoint& pt) override;
    bool RefreshConfig(IResObject* obj) override;
    virtual XWindowPtr CreatePanelWnd();

    CPanelWnd* GetPanelWnd(int i) const;
    int GetPanels() const { return int(m_panels.size()); }
    // Shows panels 0 .. n-1 and hides the others; nothing when n is out of 0 .. count.
    void ReSize(int n);
    int GetRowCount() const { return m_rows; }
    int GetColumnCount() const { return m_cols; }

private:
    void CreatePanels(IResObject* obj, int& id);

    std::vector<CPanelWnd*> m_panels;  // children, row by row
    int32_t m_rows = 1;
    int32_t m_cols = 1;
    int32_t m_rowOffset = 2;
    int32_t m_colOffset = 2;
};
