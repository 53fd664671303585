/*
 * Animates the opening or closing of a form by painting it off screen and drawing the picture
 * moved, scaled and rotated. StartEffect borrows a canvas slot and sets the first frame's values,
 * OnEffect advances them by the configured speeds once per call, and StopEffect tells the listener
 * and returns the slot. The state machine hangs on m_cmd and m_type: with m_type 0 nothing is
 * drawn and the window paints itself. The label flasher at the end is independent and is driven by
 * a clock value.
 */
#include "CWndEffect.h"

#include "CEffectCanvasMgr.h"
#include "Engine/DeviceOrientation.h"
#include "IBitmap.h"
#include "ICanvas.h"
#include "XDesktop.h"
#include "XDrawCxt.h"
#include "XMainWnd.h"

bool g_isScreenShot = false;

namespace {

// StartEffect accepts a kind by testing the range kFade to kGrow, so the values must stay
// contiguous with those two at the ends.
enum { kFade = 1, kFromBottom = 2, kFromTop = 3, kFromRight = 4, kFromLeft = 5, kGrow = 6 };

XSize DesktopSize() {
    XDesktop* d = XDesktop::PeekInstance();
    return d ? XSize(d->GetWidth(), d->GetHeight()) : XSize();
}

// The fraction is dropped on each step: 10 with speed 2.5 gives 12, not 12.5.
int Step(int v, float speed) { return int(float(v) + speed); }

}  // namespace

CWndEffect::CWndEffect(XMainWnd* owner)
    : m_owner(owner), m_cmd(EC_NONE), m_type(0), m_listener(nullptr), m_slot(-1) {}

CWndEffect::~CWndEffect() { GiveSlotBack(); }

void CWndEffect::GiveSlotBack() {
    // A slot of -1 means none is held, so a second call does nothing.
    if (m_slot != -1) CEffectCanvasMgr::GetInstance()->SetCanvasCanOtherUse(m_slot, true);
    m_slot = -1;
}

void CWndEffect::StartEffect(IWndEffectListener* listener, int type, enEffectCmd cmd) {
    // Asking again for the command already running does not restart it or replace its listener.
    if (cmd == m_cmd) return;
    // The previous effect ends first, so its listener hears the old command and its slot is back
    // in the pool before another is requested.
    StopEffect(false);
    // Only the six known kinds run; any other value from a form is no effect.
    if (type < kFade || type > kGrow) type = 0;
    m_type = type;
    m_cmd = cmd;
    m_listener = listener;
    if (m_type == 0 || !m_owner) return;
    m_slot = CEffectCanvasMgr::GetInstance()->AllocCanUseCanvasIndex(1024, 768);
    if (m_slot == -1) return;
    const XRect r = m_owner->GetWindowXRect();
    const XSize d = DesktopSize();
    m_param.rotation = 0;
    if (cmd == EC_OPEN) {
        // A fade opens at full size with alpha 0, the other kinds at full alpha with scale 0. The
        // alpha speed defaults to 0, so a fade advances only once SetAlphaSpeed has been given a
        // value.
        m_param.alpha = m_type == kFade ? 0.0f : 255.0f;
        m_param.scale = m_type == kFade ? 1.0f : 0.0f;
        // Slides start just outside the desktop: on one 768 high, a form 200 high starts at y 768
        // from the bottom or y -200 from the top.
        switch (m_type) {
            case kFromBottom: m_param.position = XPoint(r.left, d.height); break;
            case kFromTop: m_param.position = XPoint(r.left, -r.Height()); break;
            case kFromRight: m_param.position = XPoint(d.width, r.top); break;
            case kFromLeft: m_param.position = XPoint(-r.Width(), r.top); break;
            default: m_param.position = XPoint(r.left, r.top); break;
        }
    } else {
        m_param.alpha = 255.0f;
        m_param.scale = 1.0f;
        m_param.position = XPoint(r.left, r.top);
    }
}

void CWndEffect::StopEffect(bool raise) {
    // The listener is called before the state is cleared, so GetCommand still reports the ending
    // command during the callback.
    if (m_listener) m_listener->OnEffectStoped(m_cmd);
    m_cmd = EC_NONE;
    m_type = 0;
    m_listener = nullptr;
    GiveSlotBack();
    if (raise && m_owner && !m_owner->IsEditorMode()) m_owner->OnPythonEvent("OnWndEffect", PyObjectPtr());
}

int CWndEffect::OnEffect(ICanvas* target) {
    if (m_type == 0 || !m_owner) return 0;
    const XSize d = DesktopSize();
    const XRect r = m_owner->GetWindowXRect();
    tagWndEffectParam& p = m_param;
    XPoint& pos = p.position;
    if (m_cmd == EC_OPEN) {
        p.rotation += p.rotationSpeed;
        if (m_type == kFade) {
            pos = XPoint(r.left, r.top);
            p.scale = 1;
            p.alpha += p.alphaSpeed;
            if (p.alpha >= 255) {
                StopEffect(true);
                return 0;
            }
        } else {
            p.scale += p.scaleSpeed;
            // Rotation is dropped once full size is reached, so a form that is still sliding
            // arrives upright.
            if (p.scale >= 1) {
                p.scale = 1;
                p.rotation = 0;
            }
            bool done = false;
            // Position alone ends a slide, whatever the scale. From y 768 to a top of 300 at speed
            // 30, frame 15 is at 318 and frame 16 at 288, which ends it; returning 0 then lets the
            // window paint itself in its real place.
            switch (m_type) {
                case kFromBottom: pos.y = Step(pos.y, -p.moveSpeed), done = pos.y <= r.top; break;
                case kFromTop: pos.y = Step(pos.y, p.moveSpeed), done = pos.y >= r.top; break;
                case kFromRight: pos.x = Step(pos.x, -p.moveSpeed), done = pos.x <= r.left; break;
                case kFromLeft: pos.x = Step(pos.x, p.moveSpeed), done = pos.x >= r.left; break;
                default: done = p.scale >= 1; break;
            }
            if (done) {
                StopEffect(true);
                return 0;
            }
        }
    } else if (m_cmd == EC_CLOSE) {
        p.rotation -= p.rotationSpeed;
        if (m_type == kFade) {
            pos = XPoint(r.left, r.top);
            p.scale = 1;
            p.alpha -= p.alphaSpeed;
            if (p.alpha <= 0) {
                StopEffect(false);
                return 0;
            }
        } else {
            p.scale -= p.scaleSpeed;
            if (p.scale <= 0) {
                p.scale = 0;
                p.rotation = 0;
            }
            bool done = false;
            switch (m_type) {
                case kFromBottom: pos.y = Step(pos.y, p.moveSpeed), done = pos.y >= d.height; break;
                case kFromTop: pos.y = Step(pos.y, -p.moveSpeed), done = pos.y <= -r.Height(); break;
                case kFromRight: pos.x = Step(pos.x, p.moveSpeed), done = pos.x >= d.width; break;
                case kFromLeft: pos.x = Step(pos.x, -p.moveSpeed), done = pos.x <= -r.Width(); break;
                default: done = p.scale <= 0; break;
            }
            if (done) {
                // A finished closing raises no script event, unlike a finished opening; only the
                // listener is told.
                StopEffect(false);
                return 0;
            }
        }
    }

    boost::shared_ptr<ICanvas> canvas = CEffectCanvasMgr::GetInstance()->GetCanvas(m_slot, true);
    if (!canvas) {
        StopEffect(true);
        return 0;
    }
    // Effects nest: a form inside the painted tree may run its own effect, so the flag
    // and the render target are restored rather than reset.
    const bool wasOffScreen = g_isScreenShot;
    g_isScreenShot = true;
    canvas->BeginDraw(WPixel(0, 0, 0, 0));
    // The form is painted in the middle of the 1024 x 768 canvas, or 768 x 1024 in portrait. A 400
    // x 300 form in landscape starts at 312, 234, and the same origin picks it out of the picture
    // below.
    const XPoint origin = engine::IsLandscapeOrientation() ? XPoint(512 - r.Width() / 2, 384 - r.Height() / 2)
                                                   : XPoint(384 - r.Width() / 2, 512 - r.Height() / 2);
    // Alpha is applied through the window itself; the draw context carries only scale and
    // rotation.
    m_owner->SetAlpha(int(p.alpha));
    m_owner->OnPaint(canvas.get(), origin.x, origin.y, false, false);
    canvas->EndDraw();
    g_isScreenShot = wasOffScreen;

    XDrawCxt cxt;
    cxt.scaleX = p.scale;
    cxt.scaleY = p.scale;
    cxt.rotation = p.rotation;
    if (boost::shared_ptr<IBitmap> picture = canvas->GetBitmap())
        target->Draw(picture.get(), pos.x, pos.y, r.Width(), r.Height(), origin.x, origin.y, &cxt);
    return 1;
}

void tagWndTextFlash::FlashText(int now) {
    if (count < 0 || !owner) return;
    // Subtracting as unsigned keeps the elapsed time right when the clock wraps. A period of 1000
    // gives a step every 500.
    if (int32_t(uint32_t(now) - uint32_t(lastStep)) < period / 2) return;
    // With count 3 the label shows flash, saved, flash, then the end text on the step at 0; count
    // then becomes -1, which means idle.
    if (count > 0) {
        if (lastStep == 0) {
            owner->SetForeColor(WPixel(flashColor));
            owner->SetWindowTextX(flashText.c_str());
        } else {
            const bool showingFlash = flashText == owner->GetWindowTextX();
            owner->SetWindowTextX(showingFlash ? savedText.c_str() : flashText.c_str());
            const bool flashColour = uint32_t(owner->GetForeColor()) == flashColor;
            owner->SetForeColor(WPixel(flashColour ? savedColor : flashColor));
        }
    } else {
        owner->SetWindowTextX(endText.c_str());
        owner->SetForeColor(WPixel(endColor));
    }
    --count;
    lastStep = now;
}
