// Forms and the operations on the whole interface.
#include <Python.h>

#include <algorithm>
#include <optional>

#include "GuiRefusals.h"
#include "IClientGlobal.h"
#include "IPY_GAMEGUI.h"
#include "ITrace.h"
#include "ScriptMark.h"
#include "StringUtil.h"
#include "WndSystem.h"
#include "XDesktop.h"
#include "XMainWnd.h"
#include "XWinUtil.h"

namespace {

// The module's state, used on the script thread only.
WindowVisibleState& SavedVisibility() {
    // Created on first use and never deleted, so it has no destructor run at process exit and
    // stays usable while other static objects are being destroyed.
    static WindowVisibleState* state = new WindowVisibleState;
    return *state;
}
std::string& GroupPosText() {
    static std::string* text = new std::string;
    return *text;
}
std::string& IniText() {
    // Holds the value behind the pointer that GetIniData returns, which must outlive that
    // function's local copy.
    static std::string* text = new std::string;
    return *text;
}

// The live form of the mark; a live window that is not a form is refused with the class text.
XMainWnd* Form(intptr_t mark, const char* op, const GuiMarkText& how) {
    return GuiRefusals::WindowAs<XMainWnd>(mark, op, how, "XMainWnd");
}

// Windows are turned into marks for the script here, whether they are new, transformed or found by
// name.
intptr_t WindowMark(XWindow* w) { return MakeMark(w); }

}  // namespace

// Builds a form, ties it to the script object if there is one, puts it on the game desktop and
// returns its mark.
intptr_t IPY_GAMEGUI::NewGameForm(const char* name, PyObject* instance) {
    PyObjectPtr holder;
    IScript* host = gp ? gp->GetScript() : nullptr;
    // The holder stays empty if the instance is null or None, or if no script host exists yet; the
    // form is then created without a script object.
    if (instance != nullptr && instance != Py_None && host != nullptr) holder = host->GetPythonObjectPtr(instance, false);
    boost::shared_ptr<XMainWnd> form(new XMainWnd(name ? name : "", holder));
    XDesktop* desktop = WndSystem::GetInstance()->GetGameDesktop();
    // Without a desktop the local shared pointer gives up the new form on return, and the script
    // gets 0 instead of a mark.
    if (desktop == nullptr) return 0;
    desktop->AddWindow(form.get(), false);
    return WindowMark(form.get());
}

void IPY_GAMEGUI::CreateGameForm(intptr_t mark, const char* formName) {
    XMainWnd* form = Form(mark, "CreateGameForm", GuiMark::formMark);
    if (!form) return;
    // The script gives a form name, and the folder and extension are added here: "Bag" leads to
    // Data\Forms\Bag.scp.
    const std::string path =
        StringUtil::ChangeFileExtension(std::string("Data\\Forms\\") + (formName ? formName : ""), "scp");
    // Holds a reference for the length of the call, so the form cannot be destroyed while its
    // windows are being created, even if something else releases it.
    XWindowPtr keep = form->GetSharedPtr();
    WndSystem::GetInstance()->CreateXWindow(WndSystem::GetInstance()->GetGameDesktop(), path, form, true);
}

void IPY_GAMEGUI::DeleteGameForm(intptr_t mark) {
    XMainWnd* form = Form(mark, "DeleteGameForm", GuiMark::formMark);
    if (!form) return;
    // The form is taken off the desktop and not deleted directly, because forms are held by shared
    // pointers.
    if (XDesktop* desktop = WndSystem::GetInstance()->GetGameDesktop()) desktop->RemoveWindow(form);
}

PyObject* IPY_GAMEGUI::GetFormPyInstance(intptr_t mark) {
    XMainWnd* form = Form(mark, "GetFormPyInstance", GuiMark::formMark);
    PyObjectPtr holder = form ? form->GetPyClassObject() : PyObjectPtr();
    // A refused mark and a form without a script object both give None, so the caller does not get
    // a null pointer.
    PyObject* obj = !holder ? Py_None : static_cast<PyObject*>(holder);
    // Must happen while holder is still in scope, since holder gives up its own reference on
    // return. None is counted like any other object.
    Py_INCREF(obj);  // the script's own reference
    return obj;
}

// The mark is not looked at, so the answer is true even for one that names no form.
bool IPY_GAMEGUI::IsFormCreate(intptr_t) { return true; }

void IPY_GAMEGUI::ShowForm(intptr_t mark) {
    if (XMainWnd* form = Form(mark, "ShowForm", GuiMark::FormMark)) WndSystem::GetInstance()->ShowWnd(form->GetID(), 1);
}

// Sends the same request as ShowForm with 0 instead of 1, and does not take the form off the
// desktop as DeleteGameForm does.
void IPY_GAMEGUI::CloseForm(intptr_t mark) {
    if (XMainWnd* form = Form(mark, "CloseForm", GuiMark::FormMark)) WndSystem::GetInstance()->ShowWnd(form->GetID(), 0);
}

bool IPY_GAMEGUI::IsFormShow(intptr_t mark) {
    XMainWnd* form = Form(mark, "IsFormShow", GuiMark::FormMark);
    return form && form->IsVisible();
}

void IPY_GAMEGUI::SetFormPos(intptr_t mark, int x, int y) {
    XMainWnd* form = Form(mark, "SetFormPos", GuiMark::FormMark);
    if (!form) return;
    // The pair 0, 0 is a request to centre the form, so it cannot be placed at the exact origin
    // this way. One nonzero value is enough for a normal move: 0, 40 goes to the left edge at
    // height 40.
    if (x != 0 || y != 0) {
        // CutToFormCoords works on the array itself, so the move below must read the values back
        // from p and not use x and y.
        long p[2] = {x, y};
        XWindow::CutToFormCoords(p, 2, "pos", form->GetWindowName(), "Function SetFormPos:");
        form->MoveWindowTo(int(p[0]), int(p[1]));
        return;
    }
    XDesktop* desktop = WndSystem::GetInstance()->GetGameDesktop();
    // Each call aligns one axis, so centring takes both.
    XWinUtil::AlignWindow(desktop, form, XWinUtil::XUA_CENTER_H, 0, 0);
    XWinUtil::AlignWindow(desktop, form, XWinUtil::XUA_CENTER_V, 0, 0);
}

// A refused mark returns the position as IpyPos constructs it, with no separate sign of failure.
IpyPos IPY_GAMEGUI::GetFormPos(intptr_t mark) {
    IpyPos pos;
    if (XMainWnd* form = Form(mark, "GetFormPos", GuiMark::FormMark)) {
        XRect r;
        form->GetWindowRect(&r);
        pos.PosX = r.left;
        pos.PosY = r.top;
    }
    return pos;
}

intptr_t IPY_GAMEGUI::CreateNewWnd(intptr_t mark, intptr_t parentMark, const char* typeName, const char* wndName) {
    XMainWnd* form = Form(mark, "CreateNewWnd", GuiMark::formMark);
    if (!form) return 0;
    // The parent is a live window too; an unknown one is refused like the form.
    XWindow* parent = GuiRefusals::Window(parentMark, "CreateNewWnd", GuiMark::wndMark);
    if (!parent) return 0;
    XWindowPtr made = WndSystem::GetInstance()->AddSubWnd(form, parent, wndName ? wndName : "", typeName ? typeName : "");
    // A failed creation gives 0, the same result as a refused form or parent.
    return made ? WindowMark(made.get()) : 0;
}

intptr_t IPY_GAMEGUI::TransformWnd(intptr_t mark, const char* typeName, const char* wndName) {
    XMainWnd* form = Form(mark, "TransformWnd", GuiMark::formMark);
    if (!form) return 0;
    return WindowMark(WndSystem::GetInstance()->TransformWnd(form, typeName, wndName));
}

intptr_t IPY_GAMEGUI::GetWndMark(intptr_t mark, const char* wndName) {
    XMainWnd* form = Form(mark, "GetWndMark", GuiMark::formMark);
    // A null name is answered with 0 before any search is made.
    if (!form || !wndName) return 0;
    return WindowMark(form->FindWindowByName(wndName));
}

std::string IPY_GAMEGUI::GetWndGroupPos(intptr_t mark, const char* names) {
    std::string& out = GroupPosText();
    // The buffer keeps its text between calls, so it is cleared before the mark is checked;
    // otherwise a refused mark would return the previous result.
    out.clear();
    XMainWnd* form = Form(mark, "GetWndGroupPos", GuiMark::formMark);
    if (!form) return out;
    std::string list = names ? names : "";
    // Spaces are removed everywhere, not just around the commas, so "my wnd" is looked up as
    // "mywnd".
    list.erase(std::remove(list.begin(), list.end(), ' '), list.end());
    // No empty names ("" or "a,,b"): they would only be traced as missing windows.
    std::vector<std::string> parts = StringUtil::split(list, ",");
    parts.erase(std::remove(parts.begin(), parts.end(), std::string()), parts.end());
    for (size_t i = 0; i < parts.size(); ++i) {
        XWindow* child = form->FindWindowByName(parts[i]);
        if (!child) {
            if (g_pTrace) g_pTrace->TraceErrorLn("Function GetWndGroupPos: can not find wnd: [%s], skipped it.", parts[i]);
            continue;
        }
        const XRect r = child->GetWindowXRect();
        // Name, left and top are written as one flat list: two windows at 10,20 and 30,40 give
        // "a,10,20,b,30,40".
        out += parts[i] + "," + StringUtil::ToString(r.left) + "," + StringUtil::ToString(r.top);
        if (i + 1 < parts.size()) out += ",";
    }
    return out;
}

const char* IPY_GAMEGUI::GetIniData(const char* formName, const char* key) {
    std::optional<std::string> value = WndSystem::GetInstance()->GetIniData(formName, key);
    // Null means that no value was found; a value that is present but empty gives "" instead.
    if (!value) return nullptr;
    // The returned pointer refers to this buffer, so the next successful call replaces its text.
    IniText() = *value;
    return IniText().c_str();
}

void IPY_GAMEGUI::ShowAndHideAllVisibleWnd() {
    XDesktop* desktop = WndSystem::GetInstance()->GetGameDesktop();
    if (!desktop) return;
    WindowVisibleState& state = SavedVisibility();
    // An empty record means nothing is waiting to be restored, so this call hides the windows and
    // fills the record. If nothing was recorded, the following call hides again.
    if (state.empty()) {
        desktop->HideAllWnd(&state);
    } else {
        desktop->RestoreShowWindow(&state);
        // Without this clear the record would stay filled, and later calls would keep restoring
        // and never hide again.
        state.clear();
    }
}

// With no desktop the result is the position as IpyPos constructs it.
IpyPos IPY_GAMEGUI::GetMouseXY() {
    IpyPos pos;
    if (XDesktop* desktop = WndSystem::GetInstance()->GetGameDesktop()) {
        const XPoint p = desktop->GetMouseXY();
        pos.PosX = p.x;
        pos.PosY = p.y;
    }
    return pos;
}

void IPY_GAMEGUI::CancelAllDragOperate() { WndSystem::GetInstance()->CancelAllDragOperate(); }

void IPY_GAMEGUI::SetDrawRectangle(bool on) { WndSystem::GetInstance()->SetDrawRectangle(on); }

void IPY_GAMEGUI::RegNetMsg(int head, const char* module, const char* function, bool flag) {
    // The casts only match the char* parameters of the registration call. While gp is null nothing
    // is registered, and the script is not told.
    if (gp) gp->RegisterPythonNetEvent(head, const_cast<char*>(module), const_cast<char*>(function), flag);
}
