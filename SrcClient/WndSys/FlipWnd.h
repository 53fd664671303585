#pragma once
// A form holding a flip page: pressing another page button hides the current page's
// window and shows the new page's window placed beside the flip window.
#include "XMainWnd.h"

class WndSystem;
class XFlipPage;

enum E_SHOW_FLIP_PAGE_DIR {
    E_SHOW_FLIP_PAGE_DIR_LOC = 0,
    E_SHOW_FLIP_PAGE_DIR_DOWN = 1,
    E_SHOW_FLIP_PAGE_DIR_UP = 2,
    E_SHOW_FLIP_PAGE_DIR_RIGHT = 3,
    E_SHOW_FLIP_PAGE_DIR_LEFT = 4,
};

class FlipWnd : public XMainWnd {
public:
    FlipWnd();
    ~FlipWnd() override;

    using XMainWnd::Create;
    bool Create(WndSystem* system, XWindow* parent, IResObject* obj, int id);
    bool IsTransparent(XPoint& pt) override;
    void SetVisible(bool show) override;

    void SetShowDir(E_SHOW_FLIP_PAGE_DIR dir) { m_showDir = dir; }
    E_SHOW_FLIP_PAGE_DIR GetShowDir() const { return m_showDir; }
    void SetShowLoc(const XPoint& loc) { m_showLoc = loc; }
    XPoint GetShowLoc() const { return m_showLoc; }
    void TurnPage(long index);
    // The page change for a pressed page button (the button's window pointer).
    void OnBtnxPageClickDown(unsigned long button, unsigned long, unsigned long, unsigned long);
    XFlipPage* GetFlipPage() const { return m_flipPage; }

private:
    void PlacePage(XWindow* page);

    XFlipPage* m_flipPage = nullptr;
    E_SHOW_FLIP_PAGE_DIR m_showDir = E_SHOW_FLIP_PAGE_DIR_LOC;
    XPoint m_showLoc;
};
