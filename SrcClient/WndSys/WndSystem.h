#pragma once
// The window system: started once by the client shell, it loads forms from object-script
// files through the class factory, shows and hides windows by id and paints the desktop.
#include <optional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "IWndSystemServiceProvider.h"
#include "XWindow.h"

class ICursorItem;
class IIoServer;
class IResObject;
class XDesktop;
class XMainWnd;

class WndSysImpl {
public:
    static WndSysImpl* GetInstance();

    XDesktop* CreateWndSys(IWndSystemServiceProvider* provider);
    void CloseWndSys() {}
    XWindowPtr CreateXWindow(XWindow* parent, const std::string& file, XWindow* existing, bool recurse);
    XWindowPtr CreateXWindow(XWindow* parent, IResObject* obj, const std::string& scriptClass, XWindow* existing,
                             bool recurse);
    XWindowPtr NewWindow(const char* type, const std::string& scriptClass);
    IWndSystemServiceProvider* GetWndSystemServiceProvider() { return m_provider; }
    ICanvas* GetCanvas() { return m_provider ? m_provider->GetCanvas() : nullptr; }
    ITTFont* GetDefaultFont() { return m_font; }
    void Forget();

private:
    WndSysImpl() = default;
    // One window of a form; `file` names the form in traces.
    XWindowPtr MakeWindow(XWindow* parent, IResObject* obj, const std::string& scriptClass, XWindow* existing,
                          bool recurse, const std::string& file);

    IIoServer* m_ioServer = nullptr;
    ITimeAxis* m_timeAxis = nullptr;
    ITTFont* m_font = nullptr;
    IWndSystemServiceProvider* m_provider = nullptr;
    bool m_drawRectangle = false;
    friend class WndSystem;
};

class WndSystem {
public:
    static WndSystem* GetInstance();
    virtual ~WndSystem() {}

    static XDesktop* CreateWndSys(IWndSystemServiceProvider* provider);
    // Tears the window tree down and drops the provider. Call it before the script host
    // and the engine go away.
    static void CloseWndSys();
    // True while CloseWndSys tears the windows down: the provider (and its script host)
    // may already be gone, so windows reach neither.
    static bool IsClosing();

    XWindowPtr CreateXWindow(XWindow* parent, const std::string& file, XWindow* existing, bool recurse);
    XWindowPtr CreateXWindow(XWindow* parent, IResObject* obj, const std::string& scriptClass, XWindow* existing,
                             bool recurse);
    void RenderUI(ICanvas* canvas);
    XDesktop* GetGameDesktop();
    bool ShowWnd(long id, int show);
    bool IsWindowVisible(long id);
    bool ToggleWnd(long id);
    void MakeMutexWindows(const std::vector<long>& ids);
    XWindow* TransformWnd(XMainWnd* form, const char* type, const char* name);
    virtual XWindowPtr AddSubWnd(XMainWnd* form, XWindow* parent, const std::string& name, const std::string& type);
    // The value of a per-form setting as an owned copy; empty when there is none.
    std::optional<std::string> GetIniData(const char* form, const char* key);
    void CancelAllDragOperate();
    void SetCursorItem(ICursorItem* item);
    ICursorItem* GetCursorItem();
    void SetDrawRectangle(bool on) { WndSysImpl::GetInstance()->m_drawRectangle = on; }

    // Part n of a composite control: the child made from the composite's n-th
    // sub-object (file order), else the child whose id is n.
    static XWindow* GetCompositeChild(XWindow* composite, long n);
};
