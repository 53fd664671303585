#pragma once
// Lets the finger drag a group of child windows along the unlocked axes; after the
// finger lifts or leaves, a 30 ms timer eases the group back so that no empty space
// shows at the start or the end of the scrolling axis.
#include <vector>

#include "ITimeAxis.h"
#include "XWindow.h"

class WndScrollMgr : public XWindow, public ITimerSink {
public:
    enum { LOCK_NONE = 0, LOCK_VERTICAL = 1, LOCK_HORIZONTAL = 2, LOCK_ALL = 3 };

    WndScrollMgr() : XWindow() {}
    ~WndScrollMgr() override;

    using XWindow::Create;
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    bool RefreshConfig(IResObject* obj) override;
    int GetWindowType() override { return 2; }
    int OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) override;
    void OnMouseExit() override;
    void OnTimer(unsigned long id) override;

    void ScrollMoveWindow(long dx, long dy);
    // The correction still needed to close a gap at either end of the axis; false
    // when no easing applies.
    bool GetNeedAutoMove(long& dx, long& dy, long marginX, long marginY);

    int GetLockType() const { return m_lockType; }
    void SetLockType(int lock) { m_lockType = lock; }
    bool GetMoveChild() const { return m_moveChild; }
    const std::vector<XWindow*>& GetManagedWindows() const { return m_managed; }
    void AddManagedWindow(XWindow* w) { m_managed.push_back(w); }

private:
    // Kills the easing timer and sets it again.
    void RestartEasing(const char* name);

    std::vector<XWindow*> m_managed;
    XPoint m_dragPoint;
    int32_t m_lockType = LOCK_ALL;
    bool m_moveChild = false;
};
