/*
 * Starts and stops the UI window tree and turns script descriptions into live windows. WndSystem
 * is the outward face and forwards creation to WndSysImpl, which keeps the provider and the
 * services taken from it. Both CreateXWindow forms end in MakeWindow, which picks a class by type
 * name, configures the window, builds its direct children and answers with the window or an empty
 * pointer. CreateWndSys has to run before a form is loaded by file name, because the script
 * manager comes from the provider. Showing, hiding and linking look windows up by id through the
 * desktop.
 */
#include "WndSystem.h"

#include "CEffectCanvasMgr.h"
#include "XCursor.h"

#include "IBasicService.h"
#include "IClientGlobal.h"
#include "ITrace.h"
#include "StringUtil.h"
#include "WndClassFactory.h"
#include "XDesktop.h"
#include "XItemViewBox.h"
#include "XMainWnd.h"
#include "XTagHandlerMgr.h"
#include "font/XFontMgr.h"
#include "script/IResScript.h"
#include "script/ResScript.h"
#include "script/IScriptUpdateManager.h"
#include "tagDragObj.h"

// Set by CreateWndSys and cleared as the last step of CloseWndSys; it is borrowed, never deleted
// here. Readers such as GetIniData and XAniPlayer::AddEffect test it for null before use.
IWndSystemServiceProvider* g_pwsProvider = nullptr;

namespace {

// Gives the form name for traces. A null object, or one without a script, gives an empty string,
// so callers need no check of their own.
std::string FileOf(IResObject* obj) {
    IResScript* script = obj ? obj->GetResScript() : nullptr;
    return script ? script->GetScriptFileName() : std::string();
}

}  // namespace

// --- WndSysImpl

WndSysImpl* WndSysImpl::GetInstance() {
    static WndSysImpl s_impl;
    return &s_impl;
}

// Accepts a null provider: the services are then skipped and the desktop keeps its size, but it is
// still configured and returned. Loading a form by file name fails in that case, since there is no
// script manager.
XDesktop* WndSysImpl::CreateWndSys(IWndSystemServiceProvider* provider) {
    if (g_pTrace) g_pTrace->TraceLn("begin create wndsys");
    m_provider = provider;
    if (provider) {
        if (IBasicService* hub = provider->GetBasicService()) {
            m_ioServer = hub->GetIOServer();
            m_timeAxis = hub->GetTimeAxis();
        }
        m_font = provider->GetTTFont();
    }
    // Published before the desktop is touched, because window code reads the provider through this
    // global and not through WndSysImpl.
    g_pwsProvider = provider;
    XDesktop* desktop = XDesktop::GetInstance();
    IDisplayMode* mode = provider ? provider->GetDisplayMode() : nullptr;
    // The desktop covers the whole display, so a 1024 by 768 mode gives the rectangle
    // 0,0,1024,768. ShowWnd later measures windows against this size.
    if (mode) desktop->OnClientRectChanged(XRect(0, 0, mode->GetDisplayWidth(), mode->GetDisplayHeight()));
    desktop->SetMovable(false);
    desktop->SetSysFont(XFontMgr::GetInstance()->GetDefaultFont());
    desktop->BeginTimeUpdate();
    XTagHandlerMgr::GetInstance()->Create();
    if (g_pTrace) g_pTrace->TraceLn("create wndsys ok");
    return desktop;
}

// Only drops borrowed pointers and deletes nothing. Afterwards GetCanvas answers null and loading
// a form by file name returns an empty pointer.
void WndSysImpl::Forget() {
    m_provider = nullptr;
    m_ioServer = nullptr;
    m_timeAxis = nullptr;
    m_font = nullptr;
}

XWindowPtr WndSysImpl::NewWindow(const char* type, const std::string& scriptClass) {
    return WndClassFactory::GetInstance()->Make(type, scriptClass);
}

// Loads the form's script through the provider's manager and builds the first object under its
// root; further objects at that level are not looked at. A missing manager counts as a failed
// load. A script without a root or a first object gives an empty pointer without a trace.
XWindowPtr WndSysImpl::CreateXWindow(XWindow* parent, const std::string& file, XWindow* existing, bool recurse) {
    IScriptUpdateManager* manager = m_provider ? m_provider->GetScriptManager() : nullptr;
    boost::shared_ptr<IResScript> script =
        manager ? manager->LoadResScript(file.c_str(), false, false, false, false) : boost::shared_ptr<IResScript>();
    if (!script) {
        if (g_pTrace) g_pTrace->TraceErrorLn("load %s falied!", file);
        return XWindowPtr();
    }
    IResObject* root = script->GetResObjectRoot();
    IResObject* obj = root ? root->GetSubObjectByIndex(0, false) : nullptr;
    if (!obj) return XWindowPtr();
    // The script class is derived from the form's own file name, with the directory dropped and
    // the extension changed to "py".
    const std::string scriptClass = StringUtil::ChangeFileExtension(StringUtil::ExtractFileName(file), "py");
    return MakeWindow(parent, obj, scriptClass, existing, recurse, file);
}

XWindowPtr WndSysImpl::CreateXWindow(XWindow* parent, IResObject* obj, const std::string& scriptClass,
                                     XWindow* existing, bool recurse) {
    return MakeWindow(parent, obj, scriptClass, existing, recurse, FileOf(obj));
}

// Builds in a fixed order: find the type, get the window, hand over the script, Create, children,
// OnCreated. Failure before the children returns at once. From the children on, a failure is only
// remembered in ok, so OnCreated still runs for a window whose child could not be made.
XWindowPtr WndSysImpl::MakeWindow(XWindow* parent, IResObject* obj, const std::string& scriptClass,
                                  XWindow* existing, bool recurse, const std::string& file) {
    if (!obj) return XWindowPtr();
    // The object's type name wins; the "type" property is read only when that name is null or
    // empty. An object with neither cannot be matched to a class.
    std::string type = obj->GetTypeName() ? obj->GetTypeName() : "";
    if (type.empty()) type = obj->GetPropertyString("type", "");
    if (type.empty()) {
        if (g_pTrace) g_pTrace->TraceErrorLn("WndSysImpl::CreateXWindow() object  not find 'type' property!");
        return XWindowPtr();
    }
    // An existing window is configured in place and the factory is not asked, but the description
    // must still name a type. Taking the shared pointer keeps the window alive for the rest of the
    // build.
    XWindowPtr window = existing ? existing->GetSharedPtr() : NewWindow(type.c_str(), scriptClass);
    if (!window) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("form %s: object '%s' has type '%s', which no window class has", file,
                                   std::string(obj->GetObjectName()), type);
        return XWindowPtr();
    }
    // The form gets its script before Create, so it is already there while the form is configured.
    // If no shared pointer owns the script, lock() yields an empty one and the form is given that.
    if (window->IsMainWindow()) {
        IResScript* owner = obj->GetResScript();
        if (owner)
            static_cast<XMainWnd*>(window.get())
                ->SetResScript(owner->weak_from_this().lock());
    }
    if (!window->Create(parent, obj, int(obj->GetID()))) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("form %s: object '%s' could not be configured", file,
                                   std::string(obj->GetObjectName()));
        return XWindowPtr();
    }
    bool ok = true;
    if (recurse) {
        const int count = obj->GetSubObjectCount();
        // Children are made with recurse false, so this loop goes one level down and no further.
        // They get an empty script class, and the first one that fails ends the loop; later
        // siblings are not tried.
        for (int i = 0; i < count && ok; ++i) {
            IResObject* sub = obj->GetSubObjectByIndex(i, false);
            if (!sub || !MakeWindow(window.get(), sub, std::string(), nullptr, false, file)) ok = false;
        }
    }
    if (!window->OnCreated()) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("form %s: object '%s' refused its creation", file, std::string(obj->GetObjectName()));
        ok = false;
    }
    if (!ok) {
        // The form and the children made before the failure stay attached to the parent;
        // only the answer is empty.
        return XWindowPtr();
    }
    return window;
}

// --- WndSystem

WndSystem* WndSystem::GetInstance() {
    static WndSystem s_system;
    return &s_system;
}

XDesktop* WndSystem::CreateWndSys(IWndSystemServiceProvider* provider) {
    return WndSysImpl::GetInstance()->CreateWndSys(provider);
}

void WndSystem::SetCursorItem(ICursorItem* item) { XCursor::SetCursorItem(item); }

ICursorItem* WndSystem::GetCursorItem() { return XCursor::GetCursorItem(); }

namespace {
// Raised only around the destruction of the desktop; see IsClosing.
bool g_closing = false;
}  // namespace

bool WndSystem::IsClosing() { return g_closing; }

// The order matters. The cursor item and the drag object are released while the windows still
// exist, then the flag covers the destruction of the tree. The provider pointers go after that, so
// g_pwsProvider can still be read while windows are being destroyed.
void WndSystem::CloseWndSys() {
    XCursor::SetCursorItem(nullptr);
    g_GlobalTagObj.Clear();
    g_closing = true;
    XDesktop::DestroyInstance();
    g_closing = false;
    WndSysImpl::GetInstance()->Forget();
    CEffectCanvasMgr::GetInstance()->Reset();  // its canvases hold GL objects
    g_pwsProvider = nullptr;
}

XWindowPtr WndSystem::CreateXWindow(XWindow* parent, const std::string& file, XWindow* existing, bool recurse) {
    return WndSysImpl::GetInstance()->CreateXWindow(parent, file, existing, recurse);
}

XWindowPtr WndSystem::CreateXWindow(XWindow* parent, IResObject* obj, const std::string& scriptClass,
                                    XWindow* existing, bool recurse) {
    return WndSysImpl::GetInstance()->CreateXWindow(parent, obj, scriptClass, existing, recurse);
}

// Peeks instead of calling GetInstance, so a paint request without a desktop draws nothing.
void WndSystem::RenderUI(ICanvas* canvas) {
    if (XDesktop* d = XDesktop::PeekInstance()) d->OnPaint(canvas, nullptr);
}

XDesktop* WndSystem::GetGameDesktop() { return XDesktop::GetInstance(); }

// Returns false only when no window has this id. A show value of 1 shows, 0 hides, and other
// values change nothing but still return true. A window that is already visible is neither moved
// nor raised.
bool WndSystem::ShowWnd(long id, int show) {
    XDesktop* desktop = XDesktop::GetInstance();
    XWindow* w = desktop->FindWindowByID(id);
    if (!w) return false;
    if (show == 1) {
        if (w->IsVisible()) return true;
        const XRect r = w->GetWindowXRect();
        const int dw = desktop->GetWidth(), dh = desktop->GetHeight();
        // A window is pulled back once more than three quarters of it lie beyond an edge. On an
        // 800 wide desktop, a window from 780 to 980 gives 780 + 50 = 830 > 800 and is shifted by
        // 800 - 980 = -180, which puts its right edge at 800. One from 700 to 900 gives 750 and
        // stays where it is.
        if (r.left + r.Width() / 4 > dw)
            w->MoveWindow(dw - r.right, 0);
        else if (r.right - r.Width() / 4 < 0)
            w->MoveWindow(-r.left, 0);
        // Same test for height, independent of the first, so a window lost past a corner is
        // shifted twice.
        if (r.top + r.Height() / 4 > dh)
            w->MoveWindow(0, dh - r.bottom);
        else if (r.bottom - r.Height() / 4 < 0)
            w->MoveWindow(0, -r.top);
        // SetVisible can run script code that removes the window from the tree. This reference
        // keeps w valid for the checks that follow, and the parent test then tells whether it is
        // still on the desktop.
        XWindowPtr keep = w->GetSharedPtr();
        w->SetVisible(true);
        // A form that a script deleted from its "OnShow" stays deleted.
        if (w->IsMainWindow() && w->GetParent() == desktop) static_cast<XMainWnd*>(w)->BringToTopLevel();
        return true;
    }
    if (show == 0 && w->IsVisible()) w->SetVisible(false);
    return true;
}

bool WndSystem::IsWindowVisible(long id) {
    XWindow* w = XDesktop::GetInstance()->FindWindowByID(id);
    return w && w->IsVisible();
}

// An unknown id returns false, like ShowWnd. Going through ShowWnd means that a toggle to visible
// also gets the move back on screen and the raise to the top.
bool WndSystem::ToggleWnd(long id) {
    XWindow* w = XDesktop::GetInstance()->FindWindowByID(id);
    if (!w) return false;
    return ShowWnd(id, w->IsVisible() ? 0 : 1);
}

// Links the main windows pairwise: ids 1, 2, 3 give 1 the partners 2 and 3, 2 the partners 1 and
// 3, and so on. The first id that is unknown or not a main window ends the call, and links already
// added for earlier ids remain.
void WndSystem::MakeMutexWindows(const std::vector<long>& ids) {
    for (long id : ids) {
        XWindow* w = XDesktop::GetInstance()->FindWindowByID(id);
        if (!w || !w->IsMainWindow()) {
            if (g_pTrace) g_pTrace->TraceLn("can not find wndID: %d or is not main window to make mutex window", id);
            return;
        }
        for (long other : ids)
            if (other != w->GetID()) static_cast<XMainWnd*>(w)->AddMutexWnd(other);
    }
}

namespace {

// Copies a description with its sub-objects, keeping their ids.
void CopyDescription(IResObject* from, IResObject* to) {
    to->SetObjectInfo(from->GetObjectName(), from->GetTypeName());
    // The position of this walk is kept inside the source object, so nothing in the loop may start
    // another walk over the same object. An empty key marks the end.
    for (std::string key = from->GetFirstProperty(); !key.empty(); key = from->GetNextProperty())
        to->AddProperty(key.c_str(), from->GetPropertyString(key.c_str(), ""));
    for (int k = 0; k < from->GetSubObjectCount(); ++k) {
        IResObject* sub = from->GetSubObjectByIndex(k, false);
        // Passing the source id on lets lookups by id find the same parts in the copy. A
        // sub-object that is null or cannot be created is skipped with everything below it.
        IResObject* copy = sub ? to->CreateSubObject(-1, int(sub->GetID())) : nullptr;
        if (copy) CopyDescription(sub, copy);
    }
}

// A description script of one window, owned by that window: the cached description of a
// form file stays as the file has it.
boost::shared_ptr<ResScript> NewOwnDescription() {
    boost::shared_ptr<ResScript> desc(new ResScript());
    desc->Create(0);
    return desc;
}

}  // namespace

// Replaces a named child by a window of another type with the same name, id, properties and
// sub-objects. The child must come from a description. Once the copy is made the old child is
// removed, so a failed build returns null with the old child already gone.
XWindow* WndSystem::TransformWnd(XMainWnd* form, const char* type, const char* name) {
    if (!form) return nullptr;
    const std::string typeText = type ? type : "", nameText = name ? name : "";
    XWindow* child = form->FindWindowByName(nameText);
    if (!child) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("Function:TransformWnd; Can't find WndType: %s WndName: %s window. Transform failed.",
                                   typeText, nameText);
        return nullptr;
    }
    IResObject* obj = child->GetResObject();
    if (!obj) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("Function:TransformWnd; window %s was not built from a description. Transform failed.",
                                   nameText);
        return nullptr;
    }
    // The retyped window is built from a copy of its description, owned by the new window.
    boost::shared_ptr<ResScript> desc = NewOwnDescription();
    IResObject* copy = desc->GetResObjectRoot()->CreateSubObject(-1, int(obj->GetID()));
    if (!copy) return nullptr;
    // The copy has to be finished before the child is removed: a child made by an earlier call
    // owns its description, and obj could go away with it. The new type is set after copying,
    // because copying writes the old one.
    CopyDescription(obj, copy);
    copy->SetObjectInfo(nameText.c_str(), typeText.c_str());
    form->RemoveWindow(child);
    XWindowPtr made = CreateXWindow(form, copy, std::string(), nullptr, true);
    if (made) made->HoldDescription(desc);
    return made.get();
}

// The form only supplies the script that numbers the new window; the window itself is attached to
// parent, which may be a different one. It is built without children.
XWindowPtr WndSystem::AddSubWnd(XMainWnd* form, XWindow* parent, const std::string& name, const std::string& type) {
    boost::shared_ptr<IResScript> script = form ? form->GetResScript() : boost::shared_ptr<IResScript>();
    IResObject* root = script ? script->GetResObjectRoot() : nullptr;
    if (!root) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("WndSystem::AddSubWnd() window %s: the form has no form script", name);
        return XWindowPtr();
    }
    // A new id past the form file's, as before; the description is the new window's own.
    ResScript* file = dynamic_cast<ResScript*>(script.get());
    const int id = file ? int(file->NextMaxID()) : 0;
    boost::shared_ptr<ResScript> desc = NewOwnDescription();
    IResObject* obj = desc->GetResObjectRoot()->CreateSubObject(-1, id);
    if (!obj) return XWindowPtr();
    obj->SetObjectInfo(name.c_str(), type.c_str());
    obj->AddProperty("erect", "0,0,80,60");
    XWindowPtr made = CreateXWindow(parent, obj, std::string(), nullptr, false);
    // The window refers to obj, which lives inside desc. Without this hold, desc would be released
    // on return and leave the window with a dangling description.
    if (made) made->HoldDescription(desc);
    return made;
}

// Answers nullopt when there is no provider, manager, script or root. A key that is not in the
// file takes the default "" instead, so the caller gets a present but empty string.
std::optional<std::string> WndSystem::GetIniData(const char* form, const char* key) {
    const std::string formName = form ? form : "";
    const std::string path = "Data/Forms/" + formName + ".ini";
    IWndSystemServiceProvider* provider = g_pwsProvider;
    IScriptUpdateManager* manager = provider ? provider->GetScriptManager() : nullptr;
    if (!manager) return std::nullopt;
    boost::shared_ptr<IResScript> script = manager->LoadResScript(path.c_str(), false, false, false, false);
    if (!script) {
        if (g_pTrace) g_pTrace->TraceErrorLn("Cant find window ini config: %s.ini", formName);
        return std::nullopt;
    }
    IResObject* root = script->GetResObjectRoot();
    if (!root) return std::nullopt;
    return std::string(root->GetPropertyString(key ? key : "", ""));
}

void WndSystem::CancelAllDragOperate() { XItemViewBox::CancelAllDragOperate(); }

// Tries n as an index first, then as an id. With three sub-objects, n = 1 looks for the child
// built from the second one, while n = 1001 goes straight to the id search. An index in range
// whose child is not found also falls through to the id search.
XWindow* WndSystem::GetCompositeChild(XWindow* composite, long n) {
    if (!composite) return nullptr;
    IResObject* desc = composite->GetResObject();
    if (desc && n >= 0 && n < desc->GetSubObjectCount()) {
        IResObject* sub = desc->GetSubObjectByIndex(int(n), false);
        for (auto& c : composite->GetChildWindowList())
            if (sub && c->GetResObject() == sub) return c.get();
    }
    return composite->FindWindowByID(n);
}
