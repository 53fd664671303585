/*
 * Builds the input box hidden from a resource description, then fills and shows it when a context
 * is set. Create looks up the child parts once; later steps go through those pointers and skip a
 * prompt or edit that was not found. OK and Cancel both hide the box, but Cancel also drops the
 * callback, which disarms both until a callback is set again.
 */
#include "XInputBox.h"

#include <algorithm>
#include <climits>

#include "../BasicSys/Sound/ISoundEngine.h"
#include "ITrace.h"
#include "WndSystem.h"
#include "XEdit.h"
#include "script/IResScript.h"

XInputBox::XInputBox(const std::string& name) : XMainWnd(std::string(), PyObjectPtr()) { m_name = name; }

XInputBox::~XInputBox() {}

// The system argument is ignored; the other overload takes the WndSystem singleton.
bool XInputBox::Create(WndSystem*, XWindow* parent, IResObject* obj, int id) { return Create(parent, obj, id); }

bool XInputBox::Create(XWindow* parent, IResObject* obj, int id) {
    WndSystem* system = WndSystem::GetInstance();
    if (!system || !parent || !obj) return false;
    if (!XMainWnd::Create(parent, obj, id)) return false;
    const int count = obj->GetSubObjectCount();
    for (int i = 0; i < count; ++i) {
        IResObject* sub = obj->GetSubObjectByIndex(i, false);
        if (!sub) return false;
        system->CreateXWindow(this, sub, std::string(), nullptr, false);
    }
    m_prompt = WndSystem::GetCompositeChild(this, 0);
    m_part1 = WndSystem::GetCompositeChild(this, 1);
    m_part2 = WndSystem::GetCompositeChild(this, 2);
    // Null when the part is missing or is not an XEdit, so each use of m_edit checks it first.
    m_edit = dynamic_cast<XEdit*>(WndSystem::GetCompositeChild(this, 3));
    SetVisible(false);
    return true;
}

void XInputBox::SetContext(const XInputBoxContext& context) {
    m_context = context;
    Update();
}

void XInputBox::Update() {
    if (m_prompt) m_prompt->SetWindowTextX(m_context.prompt.c_str());
    if (m_edit) {
        // The rules first, so the initial text obeys them.
        m_edit->SetMaxLen(m_context.maxLen);
        m_edit->SetDigitOnly(m_context.digitOnly);
        m_edit->SetWindowTextX(m_context.initText);
        m_edit->SetFocus();
    }
    WndSystem::GetInstance()->ShowWnd(GetID(), true);
    SetFocus();
}

// Changes the edit only, not the stored context, so the next SetContext replaces this setting.
void XInputBox::SetDigitOnly(bool on) {
    if (m_edit) m_edit->SetDigitOnly(on);
}

void XInputBox::SetMaxLen(unsigned long bytes) {
    // Clamped before the narrowing to int: 3000000000 becomes 2147483647 instead of a negative
    // length.
    if (m_edit) m_edit->SetMaxLen(int(std::min<unsigned long>(bytes, INT32_MAX)));
}

void XInputBox::Hide() {
    IWndSystemServiceProvider* provider = WndSysImpl::GetInstance()->GetWndSystemServiceProvider();
    // Without a provider or sound engine the box is hidden silently.
    if (ISoundEngine* sound = provider ? provider->GetSoundEngine() : nullptr) sound->PlayXSound("10002");
    WndSystem::GetInstance()->ShowWnd(GetID(), false);
}

void XInputBox::_OnOK() {
    if (!m_context.pCallBack) {
        if (g_pTrace) g_pTrace->TraceLn("XInputBox::_OnOK() -> (m_cxt == NULL || m_cxt.pCallBack == NULL)");
        return;
    }
    // The callback stays set after OK, so a second OK would play the sound and hide again.
    Hide();
}

void XInputBox::_OnCancel() {
    if (!m_context.pCallBack) {
        if (g_pTrace) g_pTrace->TraceLn("XInputBox::_OnCancel() -> (m_cxt == NULL || m_cxt.pCallBack == NULL)");
        return;
    }
    Hide();
    m_context.pCallBack = nullptr;
}
