#pragma once
// Push buttons: a window whose look follows the pointer (normal, hover, pressed), with a
// caption colour and outline per state, long-click and drag-click timers and a pulsing
// picture. XButtonCore holds what the push button and the engine-drawn button share.
#include "ITimeAxis.h"
#include "XWindow.h"

class XButtonCore : public XWindow, public ITimerSink {
public:
    enum enButtonState { BS_NORMAL = 0, BS_HOVER = 1, BS_PRESSED = 2, BS_DISABLED = 3 };
    enum { TIMER_LONG_CLICK = 0, TIMER_FLASH = 1, TIMER_DRAG_CLICK = 2 };

    XButtonCore();
    explicit XButtonCore(XWindow* parent);
    ~XButtonCore() override;

    using XWindow::Create;
    void SetEnabled(bool enable) override;
    bool RefreshConfig(IResObject* obj) override;
    int GetWindowType() override { return 4; }
    void BackUpScal() override;
    int OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseDBClick(unsigned long button, unsigned long flags, XPoint pt) override;
    void OnMouseEnter() override;
    void OnMouseExit() override;
    void OnDraw(ICanvas* canvas, XRect& clip) override;

    virtual void SetState(enButtonState state) { m_state = state; }
    virtual int OnMouseLongClick();
    virtual int OnMouseDragClick() { return 0; }
    void OnTimer(unsigned long id) override;

    // Each takes three numbers r, g, b.
    virtual void SetUpForeColor(const long* rgb);
    virtual void SetDownForeColor(const long* rgb);
    virtual void SetHoverForeColor(const long* rgb);
    virtual void SetDisableForeColor(const long* rgb);
    void SetOutLineForeColor(const long* rgb);
    void SetOutLineDownColor(const long* rgb) { m_outlinePressed = Rgb(rgb); }
    void SetOutLineHoverColor(const long* rgb) { m_outlineHover = Rgb(rgb); }
    void SetOutLineDisableColor(const long* rgb) { m_outlineDisabled = Rgb(rgb); }
    void SetFontOutLineShow(bool on) { m_outlineShown = on; }
    void SetFontOffset(const XPoint* offset) {
        if (offset) m_textOffset = *offset;
    }
    void SetManualRestore(bool on) { m_manualRestore = on; }
    void RestoreButtonState() { SetState(BS_NORMAL); }
    void DownButtonState() { SetState(BS_PRESSED); }
    void EnableLongClick(bool on) { SetWndTraits(XWT_LONGCLICK, on); }
    void EnableDragClick(bool on) { m_dragClick = on; }
    void StartFlashing();
    void StopFlashing();

    enButtonState GetState() const { return m_state; }
    bool IsFlashing() const { return m_flashing; }
    bool GetManualRestore() const { return m_manualRestore; }
    WPixel GetNormalColor() const { return m_normal; }
    WPixel GetHoverColor() const { return m_hover; }
    WPixel GetPressedColor() const { return m_pressed; }
    WPixel GetDisabledColor() const { return m_disabled; }
    WPixel GetOutlineColor() const { return m_outlineNormal; }
    bool GetOutlineShown() const { return m_outlineShown; }
    XPoint GetFontOffset() const { return m_textOffset; }
    // The caption's colour and outline colour for the current state.
    WPixel CaptionColor() const;
    WPixel CaptionOutlineColor() const;

protected:
    static WPixel Rgb(const long* rgb) { return WPixel(int(rgb[0]), int(rgb[1]), int(rgb[2])); }
    // The function text that names this class's press timers in the trace.
    virtual const char* PressTimerPrefix() const { return "virtual uint32 XButton::OnMouseDown(uint32, uint32, XPoint)"; }
    virtual bool LeaveRaisesEvent() const { return true; }
    // Called by the four caption-colour setters after they stored the colour.
    virtual void OnCaptionColorSet(const long*) {}
    bool HeldPressed() const { return m_manualRestore && m_state == BS_PRESSED; }
    void SetButtonTimer(unsigned long id);
    void KillButtonTimer(unsigned long id);
    void FlashStep();

    enButtonState m_state;
    WPixel m_hover, m_pressed, m_disabled, m_normal;
    WPixel m_outlineNormal, m_outlinePressed, m_outlineHover, m_outlineDisabled;
    bool m_outlineShown;
    XPoint m_textOffset;
    bool m_manualRestore;
    bool m_flashing;
    bool m_dragClick;
    float m_flashPhase;
    float m_savedScaleX;
    float m_savedScaleY;

private:
    void InitButton();
};

class XButton : public XButtonCore {
public:
    XButton() : XButtonCore() {}
    explicit XButton(XWindow* parent) : XButtonCore(parent) {}

    bool RefreshConfig(IResObject* obj) override;
    void SetIsOpenShadeEffect(bool on) override;

    bool GetShadeEffect() const { return m_shade; }
    int64_t GetTag1() const { return m_tag1; }
    int64_t GetTag2() const { return m_tag2; }
    void SetTag1(int64_t v) { m_tag1 = v; }

protected:
    bool m_shade = false;
    int64_t m_tag1 = 0;
    int64_t m_tag2 = 0;
};

// A push button whose picture is darkened when pressed and greyed when disabled.
class WButton : public XButton {
public:
    WButton() : XButton() {}
    explicit WButton(XWindow* parent) : XButton(parent) {}

    void SetState(enButtonState state) override;
};
