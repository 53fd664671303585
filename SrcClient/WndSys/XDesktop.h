#pragma once
// The root window: its children are the top-level windows. It takes every system event,
// finds the target through capture and hit testing, keeps focus, capture, the active
// form and, per pointer, the pressed window and the window under it. The tables refer
// to windows weakly, so a destroyed window is never reached.
#include <unordered_map>

#include "ITimeAxis.h"
#include "SystemEvent.h"
#include "XMainWnd.h"

class PicResource;

// Window id -> visible flag, filled by HideAllWnd and read by RestoreShowWindow.
typedef std::unordered_map<long, bool> WindowVisibleState;

class XDesktop : public XMainWnd, public ITimerSink {
public:
    // Made on first use.
    static XDesktop* GetInstance();
    // The desktop when one exists; never makes one.
    static XDesktop* PeekInstance();
    // Destroys the desktop and its whole tree; the next GetInstance makes a new one.
    static void DestroyInstance();

    ~XDesktop() override;

    XWindow* FindWindowByID(long id) override { return XWindow::FindWindowByID(id); }
    XWindow* FindWindowByName(const std::string& name) override { return XWindow::FindWindowByName(name); }
    int GetWindowType() override { return 0; }
    int OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseUp(unsigned long, unsigned long, XPoint) override { return -1; }
    int OnMouseMove(unsigned long, unsigned long, XPoint) override { return -1; }
    int OnMouseWheel(unsigned long, unsigned long, short, XPoint) override { return -1; }
    long OnPaint(ICanvas* canvas, XRect* clip) override;
    using XMainWnd::OnPaint;
    long OnEraseBkgnd(ICanvas* canvas, XRect& rect) override;
    void OnTimer(unsigned long) override {}

    virtual XWindow* GetFirstVisibleEnableWindow();
    virtual bool BringWindowToTop(XWindowPtr w, long id);
    virtual bool BringWindowToBottom(XWindowPtr w, long id);

    long DispatchSystemEvent(seSystemEvent* ev);
    long DispatchMouseMessage(seMouseEvent* ev);
    long DispatchKeyMessage(unsigned long, unsigned long, unsigned long) { return -1; }

    XWindow* SetFocusWindow(XWindow* w);
    XWindow* GetFocusWindow();
    XWindow* SetCaptureWindow(XWindow* w);
    XWindow* GetCaptureWindow();
    XWindow* SetActiveWindow(XMainWnd* w);
    XMainWnd* GetActiveWindow();

    XWindow* SetMouseMoveWindow(XWindow* w);
    XWindow* GetMouseMoveWindow(const XPoint& pos, XWindow* root);
    XWindow* GetMouseMoveWindow();  // the desktop's mouse-over window
    XWindow* GetPressWindow(uint32_t pointerId);
    void UpdateMouseMoveWindow();
    void ClearMouseMoveWndMap() { m_mouseOverTable.clear(); }
    XPoint GetMouseXY() const { return m_lastPos; }

    void SetIMEEnable(bool on);
    bool GetIsOpenKeyBoard() const { return m_keyboardOpen; }
    void SetAutoKeyboard(bool on) { m_autoKeyboard = on; }
    bool GetAutoKeyboard() const { return m_autoKeyboard; }

    void CenterWindow(XMainWnd* w);
    void CenterWindow(XMainWnd* w, float fx, float fy);
    void OnClientRectChanged(XRect rect);
    long HideAllWnd(WindowVisibleState* state);
    long RestoreShowWindow(WindowVisibleState* state);

    void BeginTimeUpdate();

    void SetSysFont(boost::shared_ptr<ITTFont> font) { m_sysFont = font; }
    boost::shared_ptr<ITTFont> GetSysFont() const { return m_sysFont; }
    void SetBakPoint(XPoint pt) { m_anchorPoint = pt; }
    XPoint GetBakPoint() const { return m_anchorPoint; }
    void SetBakRect(const XRect& r) { m_anchorRect = r; }
    XRect GetBakRect() const { return m_anchorRect; }
    boost::shared_ptr<PicResource> SetSysScrollBarBitmap(boost::shared_ptr<PicResource> pic);
    boost::shared_ptr<PicResource> GetSysScrollBarBitmap() const { return m_scrollBarPic; }

private:
    XDesktop();
    // Takes w out of the top-level list; false for a window of another parent.
    bool TakeTopLevel(const XWindowPtr& w);
    static XWindowWeak WeakOf(XWindow* w) { return w ? w->weak_from_this() : XWindowWeak(); }

    boost::shared_ptr<ITTFont> m_sysFont;
    XPoint m_anchorPoint;
    XRect m_anchorRect;
    XWindowWeak m_active;
    XWindowWeak m_focus;
    XWindowWeak m_capture;
    XWindowWeak m_mouseOver;
    boost::shared_ptr<PicResource> m_scrollBarPic;
    bool m_keyboardOpen;
    uint32_t m_pointerId;
    std::unordered_map<uint32_t, XWindowWeak> m_pressTable;
    std::unordered_map<uint32_t, XWindowWeak> m_mouseOverTable;
    XPoint m_lastPos;
    bool m_autoKeyboard;
};
