#pragma once
// A push button that keeps one of the engine's control buttons next to its window: the
// caption colours tint it and a 9-slice picture becomes its background. The window
// draws only its caption.
#include "Engine/ControlButton.h"
#include "EngineObjectPtr.h"
#include "XButton.h"

class XEngineButton : public XButtonCore {
public:
    XEngineButton() : XButtonCore() {}
    explicit XEngineButton(XWindow* parent) : XButtonCore(parent) {}

    bool Create(XWindow* parent, IResObject* obj, int id) override;
    bool Create(XWindow* parent, int id) override;
    long OnEraseBkgnd(ICanvas*, XRect&) override { return 0; }
    void OnDraw(ICanvas* canvas, XRect& clip) override;
    virtual void SetBitmap(const std::string& path, const XDrawCxt* cxt);

    engine::ControlButton* GetControlButton() const { return m_control.Get(); }

protected:
    const char* PressTimerPrefix() const override {
        return "virtual uint32 XEngineButton::OnMouseDown(uint32, uint32, XPoint)";
    }
    bool LeaveRaisesEvent() const override { return false; }
    void OnCaptionColorSet(const long* rgb) override;

private:
    void MakeControl();

    EngineObjectPtr<engine::ControlButton> m_control;
};
