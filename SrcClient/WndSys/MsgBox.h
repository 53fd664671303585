#pragma once
// A message box: a form showing mark-up in a rich-text control, up to three buttons laid
// out under it and an optional countdown after which it hides itself. Tied to a related
// window, it hides when that window is destroyed or hidden.
#include <string>
#include <vector>

#include "ITimeAxis.h"
#include "UIEvent.h"
#include "XMainWnd.h"

class WndSystem;
class XHtmlControl;

struct MsgBoxContext {
    std::string caption;
    std::string body;  // mark-up
    XWindow* related = nullptr;
    void* callback = nullptr;
    int32_t data1 = 0;
    int32_t data2 = 0;
    int32_t data3 = 0;
    int32_t countdown = 0;  // seconds; 0 for none
};

class MsgBox : public XMainWnd, public ITimerSink {
public:
    explicit MsgBox(const std::string& name);
    ~MsgBox() override;

    using XMainWnd::Create;
    bool Create(WndSystem* system, XWindow* parent, IResObject* obj, int id);
    void SetVisible(bool show) override;
    int GetWindowType() override { return 22; }
    int OnKeyDown(unsigned long key, unsigned long flags) override { return XWindow::OnKeyDown(key, flags); }
    void OnTimer(unsigned long timerId) override;

    void SetContext(const MsgBoxContext& context);
    const MsgBoxContext& GetContext() const { return m_context; }
    bool SetButtonsText(const std::vector<std::string>& texts);
    void OnRelatedWindowChange(const UIEvent& ev);
    void OnBtn1Click() { SetVisible(false); }
    void OnBtn2Click() { SetVisible(false); }
    void OnBtn3Click() { SetVisible(false); }

    XHtmlControl* GetBody() const { return m_body; }
    XWindow* GetButton(int i) const { return m_buttons[i]; }
    XWindow* GetCountdownLabel() const { return m_countdownLabel; }

private:
    void LayOutButtons(size_t n);
    void WatchRelated(bool on);
    void SetCountdownText(const char* text);

    MsgBoxContext m_context;
    std::vector<std::string> m_buttonTexts;
    XHtmlControl* m_body = nullptr;
    XWindow* m_buttons[3] = {nullptr, nullptr, nullptr};
    XWindow* m_countdownLabel = nullptr;
    UIEventObserver<MsgBox> m_observer;
    XWindow* m_watched = nullptr;  // the related window the observer is registered with, until it goes
};
