#pragma once
// The drop-down list: a form window holding one list box across its whole rectangle, one
// line of text per item with a data word behind it. It comes to the top when shown,
// stays on the desktop when moved, hides when it loses activation and reports the row
// released in it to one listener.
#include <string>
#include <vector>

#include "XListBox.h"
#include "XMainWnd.h"

class XPopupList;

class IPopupListWndListener {
public:
    virtual void OnSelChange(XPopupList* popup, long row, unsigned long data) = 0;

protected:
    ~IPopupListWndListener() {}
};

class XPopupList : public XMainWnd, public IListBoxListener {
public:
    struct item {
        std::string text;
        unsigned long data = 0;
    };

    XPopupList();
    ~XPopupList() override;

    bool Create(XWindow* parent, IResObject* obj, int id) override;
    using XWindow::Create;
    bool IsTransparent(XPoint&) override { return false; }
    void SetVisible(bool show) override;
    void SetWindowRect(const XRect& rect) override;
    void MoveWindowTo(long x, long y) override;
    void OnActivate(bool active) override;
    long OnEraseBkgnd(ICanvas*, XRect&) override { return 0; }
    void OnClickUp(XListBox* list, unsigned long button, unsigned long flags, XPoint& pt, int row, int col,
                   unsigned long data) override;
    void OnMouseMove(XListBox*, unsigned long, unsigned long, XPoint&, int, int, unsigned long, XRect&) override {}
    using XMainWnd::OnMouseMove;

    bool InitPopupList(int a, int b, long c, std::vector<item>& items, int showCount, bool sepLine, long lineHeight);
    long AddItem(const std::string& text);
    long AddItem(const std::string& text, unsigned long data);
    bool RemoveItem(unsigned long row);
    void RemoveAll();
    long GetCount();
    const char* GetText(unsigned long row);
    void SetItemData(unsigned long row, unsigned long data);
    unsigned long GetItemData(unsigned long row);
    void SetCurSel(unsigned long row, unsigned long col);
    long GetCurSel();
    void SetShowCount(int n);
    void SetListener(IPopupListWndListener* l) { m_listener = l; }
    XListBox* GetList() const { return m_list; }

private:
    long AddTextRow(const std::string& text);

    XListBox* m_list;
    int32_t m_a, m_b;
    long m_c;
    WPixel m_colourA, m_colourB;
    IPopupListWndListener* m_listener;
};
