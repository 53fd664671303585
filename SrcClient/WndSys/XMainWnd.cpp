/*
 * Runs a window that is backed by a script object. Creation, showing, hiding and child messages
 * are passed on to that object, and named events run its functions. Showing the window hides those
 * listed as exclusive with it, and an opening or closing effect can play over the change. The
 * window also keeps models by name and draws them after its ordinary contents. Handlers may change
 * or drop windows and models while a method runs, so SetVisible and OnPaint work on copies and
 * hold shared pointers.
 */
#include "XMainWnd.h"

#include <algorithm>

#include "ITrace.h"
#include "IDisplayMgr.h"
#include "IWndSystemServiceProvider.h"
#include "ScriptCallbacks.h"
#include "StringUtil.h"
#include "WndScript.h"
#include "WndSystem.h"
#include "XDesktop.h"
#include "script/IResScript.h"

// Keeps an object that is passed in; only a null one leads to a new object made from the class
// name.
XMainWnd::XMainWnd(const std::string& className, PyObjectPtr object)
    : XWindow(), m_className(className), m_pyObject(object) {
    SetWndTraits(XWT_MOVABLE, true);
    CheckCreatePyClassObject();
}

// Makes no script object. Until CheckCreatePyClassObject has run, OnCreated, OnChildMessage and
// OnPythonEvent find none and pass nothing on.
XMainWnd::XMainWnd(XWindow* parent, const std::string& className) : XWindow(parent), m_className(className) {
    SetWndTraits(XWT_MOVABLE, true);
}

// Destroys the script object if this window made it or carries XWT_HEADWND; otherwise that is left
// to whoever passed it in. During shutdown, or without the provider, the script host is not
// called.
XMainWnd::~XMainWnd() {
    const bool release = m_madePyObject || (GetWndTraits() & XWT_HEADWND);
    if (g_pwsProvider && !WndSystem::IsClosing() && !!m_pyObject && release) {
        if (IScript* host = WndScript::Host()) host->DestoryClass(m_pyObject);
    }
}

void XMainWnd::CheckCreatePyClassObject() {
    // Calling it again does no harm to an existing object: it is kept, and a window without a
    // class name never gets one.
    if (m_className.empty() || !!m_pyObject) return;
    if (IScript* host = WndScript::Host()) m_pyObject = host->CreateClassObject(m_className);
    m_madePyObject = !!m_pyObject;
    if (!m_pyObject && g_pTrace) g_pTrace->TraceErrorLn("create python class object failed [%s]", m_className);
}

// Removes every entry with this id, so an id listed twice is gone after one call.
void XMainWnd::RemoveMutexWnd(long id) {
    m_mutexWnds.erase(std::remove(m_mutexWnds.begin(), m_mutexWnds.end(), id), m_mutexWnds.end());
}

// The desktop is handed a shared pointer, so a window that cannot supply one stays where it is.
void XMainWnd::BringToTopLevel() {
    if (XWindowPtr self = GetSharedPtr()) GetDesktop()->BringWindowToTop(self, 0);
}

void XMainWnd::BringToBottomLevel() {
    if (XWindowPtr self = GetSharedPtr()) GetDesktop()->BringWindowToBottom(self, 0);
}

void XMainWnd::SetVisible(bool show) {
    // No change means no second effect and no second script call; it also ends a handler's
    // repeated request for the same state.
    if (IsVisible() == show) return;
    XWindowPtr keep = GetSharedPtr();  // a script handler may drop the last holder
    // The state changes before any script runs, so handlers already see the new visibility.
    XWindow::SetVisible(show);
    if (GetWndEffectType() != WET_NONE) m_effect.StartEffect(this, GetWndEffectType(), show ? EC_OPEN : EC_CLOSE);
    XDesktop* desktop = GetDesktop();
    if (show) {
        if (!IsEditorMode()) ScriptCallbacks::OnShow(m_pyObject);
        // Hiding another window runs its close handler, which may alter this list, so the loop
        // walks a copy.
        const std::vector<long> mutex = m_mutexWnds;
        for (long id : mutex) {
            // Looked up afresh for each id, since an earlier handler may have ended the window;
            // ids without a window are skipped.
            XWindow* w = desktop->FindWindowByID(id);
            if (w && w != this && w->IsVisible()) w->SetVisible(false);
        }
        if (GetWndTraits() & XWT_ACTIVATE) SetActive();
    } else {
        // A hidden window must not stay active: the desktop takes its place and the focus is
        // cleared, before the close handler runs.
        if (desktop->GetActiveWindow() == this) {
            desktop->SetActiveWindow(desktop);
            desktop->SetFocusWindow(nullptr);
        }
        if (!IsEditorMode()) ScriptCallbacks::OnClose(m_pyObject);
    }
    // A window that appears or goes under the pointer changes which window the mouse is over, even
    // though the mouse has not moved.
    if (GetWindowXRect().PtInRect(desktop->GetMouseXY())) desktop->UpdateMouseMoveWindow();
}

bool XMainWnd::RefreshConfig(IResObject* obj) {
    if (!XWindow::RefreshConfig(obj)) return false;
    // The order of the keys fixes the meaning of m_effectSpeeds: index 0 goes to SetScalSpeed and
    // 3 to SetMoveSpeed below, so change both places together.
    static const char* const kKeys[4] = {"scalSpeed", "alphaSpeed", "rotationSpeed", "moveSpeed"};
    for (int i = 0; i < 4; ++i) {
        const std::string v = obj->GetPropertyString(kKeys[i], "");
        // A property that is missing or empty keeps the speed set before.
        if (!v.empty()) m_effectSpeeds[i] = StringUtil::ToFloat(v);
    }
    m_effect.SetScalSpeed(m_effectSpeeds[0]);
    m_effect.SetAlphaSpeed(m_effectSpeeds[1]);
    m_effect.SetRotationSpeed(m_effectSpeeds[2]);
    m_effect.SetMoveSpeed(m_effectSpeeds[3]);
    return true;
}

void XMainWnd::SetAlpha(int alpha) {
    XWindow::SetAlpha(alpha);
    // The copy keeps the loop valid should a child's SetAlpha change the child list.
    ChildList children = m_children;
    for (auto& c : children) c->SetAlpha(alpha);
}

bool XMainWnd::SetActive() {
    GetDesktop()->SetActiveWindow(this);
    return true;
}

bool XMainWnd::IsActive() { return GetDesktop()->GetActiveWindow() == this; }

bool XMainWnd::OnCreated() {
    if (!!m_pyObject) ScriptCallbacks::OnCreate(m_pyObject);
    return true;
}

void XMainWnd::OnChildMessage(XWindow* from, XWIN_EVENT ev, long p1, long p2) {
    // Nothing is passed on without a class name, even when an object was given to the window.
    if (!from || m_className.empty() || !m_pyObject) return;
    ScriptCallbacks::OnChildMessage(m_pyObject, int(ev), static_cast<const XWindow*>(from), from->GetWindowName(),
                                    int(from->GetUserData()), int(p1), int(p2));
}

void XMainWnd::OnPythonEvent(const std::string& name, PyObjectPtr args) {
    if (!m_pyObject) return;
    if (IScript* host = WndScript::Host()) host->RunClassFunction(m_pyObject, name, args);
}

long XMainWnd::OnPaint(ICanvas* canvas, XRect* clip) {
    // Comes before the visibility test because SetVisible(false) hides the window first; a closing
    // effect could not be drawn otherwise. A result other than 0 replaces the ordinary painting.
    if (int drawn = m_effect.OnEffect(canvas)) return drawn;
    if (!IsVisible()) return 0;
    const long painted = XWindow::OnPaint(canvas, clip);
    // A model's drawing may end its action and reach the scripts, which may delete it.
    std::vector<boost::shared_ptr<ICreaturePreview>> models;
    models.reserve(m_formModels.size());
    // Sharing each model keeps it alive through its OnDraw, and the separate vector stays whole if
    // a script changes m_formModels.
    for (const auto& m : m_formModels) models.push_back(m.second);
    for (const auto& model : models) model->OnDraw(canvas, model->GetRenderPos(), 4);
    return painted;
}

// Traces a miss together with op, the name of the calling method. The bare pointer holds only
// while the model is kept in m_formModels.
ICreaturePreview* XMainWnd::FindFormModel(const std::string& name, const char* op) const {
    auto it = m_formModels.find(name);
    if (it != m_formModels.end() && it->second) return it->second.get();
    if (g_pTrace) g_pTrace->TraceErrorLn("can't find model object! %s invalid! function: %s", name, op);
    return nullptr;
}

// Unlike FindFormModel it misses without a trace, and its shared pointer keeps the model alive
// after a delete.
boost::shared_ptr<ICreaturePreview> XMainWnd::GetFormModel(const std::string& name) const {
    auto it = m_formModels.find(name);
    return it == m_formModels.end() ? boost::shared_ptr<ICreaturePreview>() : it->second;
}

bool XMainWnd::AddFormMode(const std::string& name, const std::string& resource, const XPoint& pos, float scale) {
    IDisplayMgr* display = g_pwsProvider ? g_pwsProvider->GetDisplayMgr() : nullptr;
    boost::shared_ptr<ICreaturePreview> model = display ? display->CreateCreaturePreview(resource) : nullptr;
    if (!model) return false;
    model->SetNameMark(name);
    model->SetWndMgr(this);
    model->SetRenderPos(pos);
    model->SetModelScal(scale);
    // A name already in use gets the new model in place of the old one, where a list box cell
    // would refuse it. A failed creation returns earlier and leaves the old model in place.
    m_formModels[name] = model;
    return true;
}

bool XMainWnd::DeleteFormMode(const std::string& name) {
    // Asked first so that an unknown name is traced and answered with false.
    if (!FindFormModel(name, "DeleteFormMode")) return false;
    m_formModels.erase(name);
    return true;
}

// As with the setters below, an unknown name is traced and otherwise ignored.
void XMainWnd::SetFormModelAction(const std::string& name, enCreatureAction action, bool loop) {
    if (ICreaturePreview* m = FindFormModel(name, "SetFormModelAction")) m->SetCurrentAction(action, loop);
}

void XMainWnd::SetFormModelDir(const std::string& name, enCreatureDir dir) {
    if (ICreaturePreview* m = FindFormModel(name, "SetFormModelDir")) m->SetDirection(dir);
}

// OnPaint reads the position back from the model, so the move shows at the next paint.
void XMainWnd::SetFormModelPos(const std::string& name, const XPoint& pos) {
    if (ICreaturePreview* m = FindFormModel(name, "SetFormModelPos")) m->SetRenderPos(pos);
}

void XMainWnd::AddFormModelEffect(const std::string& name, const std::string& effect, long playCount, float scale,
                                  int direction) {
    if (ICreaturePreview* m = FindFormModel(name, "AddFormModelEffect")) m->AddEffect(effect, playCount, scale, direction);
}

void XMainWnd::RemoveFormModelEffect(const std::string& name, const std::string& effect) {
    if (ICreaturePreview* m = FindFormModel(name, "RemoveFormModelEffect")) m->RemoveEffect(effect);
}

void XMainWnd::RemoveFormModelAllEffect(const std::string& name) {
    if (ICreaturePreview* m = FindFormModel(name, "RemoveFormModelAllEffect")) m->RemoveAllEffect();
}

void XMainWnd::ChangeFormModelPartColor(const std::string& name, enCreaturePart part, WPixel& colour) {
    if (ICreaturePreview* m = FindFormModel(name, "ChangeFormModelPartColor")) m->ChangePartColor(part, colour);
}

void XMainWnd::ChangeFormModelPartRes(const std::string& name, enCreaturePart part, const std::string& resource) {
    if (ICreaturePreview* m = FindFormModel(name, "ChangeFormModelPartRes")) m->ChangeModule(part, resource);
}
