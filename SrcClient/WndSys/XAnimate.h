#pragma once
// A window that plays one magic effect, named by its description's "ResID", centred in
// its rectangle. Forms name it "animate" or "FlashBitmap".
#include <string>

#include "Magic/IAnimationView.h"
#include "XWindow.h"

class XAnimate : public XWindow {
public:
    XAnimate() : XWindow() {}
    explicit XAnimate(XWindow* parent) : XWindow(parent) {}
    ~XAnimate() override;

    using XWindow::Create;
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    int GetWindowType() override { return 21; }
    // Draws the effect only: no background, text, picture or children.
    long OnPaint(ICanvas* canvas, XRect* clip) override;
    using XWindow::OnPaint;

    // Starts (making the effect on first use, with `playCount`; 0 keeps the configured
    // count) or stops the effect; a stopped effect is kept for the next start.
    virtual void PlayAni(bool play, long playCount);

    const std::string& GetResID() const { return m_resId; }
    bool IsPlaying() const { return m_playing; }
    AnimationViewPtr GetView() const { return m_view; }

private:
    std::string m_resId;
    AnimationViewPtr m_view;
    bool m_playing = false;
};
