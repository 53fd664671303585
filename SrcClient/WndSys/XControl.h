#pragma once
// Windows that hold windows: the base of composite controls, a panel that builds every
// object of its description as a child, and a flip page, a row of page buttons with
// one current page, each button able to name a bound window.
#include <vector>

#include "XWindow.h"

class XButton;

class XControl : public XWindow {
public:
    XControl() : XWindow() {}
    explicit XControl(XWindow*) : XWindow() {}
    ~XControl() override {}

    int GetWindowType() override { return 3; }
};

class XPanel : public XControl {
public:
    XPanel() : XControl() {}

    using XWindow::Create;
    // False when a description child makes no window; those made before it stay.
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    bool IsPanel() override { return true; }
};

class XFlipPage : public XControl {
public:
    XFlipPage() : XControl() {}

    using XWindow::Create;
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    // Transparent except over a page button.
    bool IsTransparent(XPoint& pt) override;

    void SetVisibleNum(long n);
    long GetVisibleNum() const { return m_visibleNum; }
    XButton* GetPageBtnx(int index);
    XButton* GetCurPageBtnx() { return m_current; }
    void DisablePage(int index);
    void BtnxBindWnd(int index, int windowId);
    int GetPageWndID(int index);
    void TurnPage(int index);
    // Makes the first page button current; its index, or -1 without buttons.
    int SetCurPageBtnx(XButton* button);
    size_t GetPageCount() const { return m_pages.size(); }

private:
    std::vector<XButton*> m_pages;
    XButton* m_current = nullptr;
    int32_t m_visibleNum = 0;
};
