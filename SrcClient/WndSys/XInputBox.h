#pragma once
// A form that asks for one line of text: a prompt label, an edit with a maximum length
// and an optional digits-only rule, and OK and Cancel operations that hide it. OK and
// Cancel act only while the context names a callback; the box never calls it.
#include <cstdint>
#include <string>

#include "XMainWnd.h"

class WndSystem;
class XEdit;

struct XInputBoxContext {
    void* pCallBack = nullptr;
    std::string prompt;
    bool digitOnly = false;
    int32_t maxLen = 6;
    // Carried with the context for the caller; the box does not read them.
    bool flag1 = false;
    bool flag2 = false;
    int32_t data = 0;
    std::string initText;
};

class XInputBox : public XMainWnd {
public:
    explicit XInputBox(const std::string& name);
    ~XInputBox() override;

    using XMainWnd::Create;
    bool Create(WndSystem* system, XWindow* parent, IResObject* obj, int id);
    // Builds one child per sub-object; parts by position (else by ID): prompt 0, edit 3.
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    int OnKeyDown(unsigned long key, unsigned long flags) override { return XWindow::OnKeyDown(key, flags); }
    virtual void _OnOK();
    virtual void _OnCancel();

    // Copies the context in, fills the prompt and the edit and shows the box.
    void SetContext(const XInputBoxContext& context);
    XInputBoxContext& GetContext() { return m_context; }
    void SetDigitOnly(bool on);
    void SetMaxLen(unsigned long bytes);

    XWindow* GetPrompt() const { return m_prompt; }
    XEdit* GetEdit() const { return m_edit; }
    // The parts at positions 1 and 2, kept for callers.
    XWindow* GetPart(int i) const { return i == 1 ? m_part1 : i == 2 ? m_part2 : nullptr; }

private:
    void Update();
    void Hide();

    XInputBoxContext m_context;
    XWindow* m_prompt = nullptr;
    XWindow* m_part1 = nullptr;
    XWindow* m_part2 = nullptr;
    XEdit* m_edit = nullptr;
};
