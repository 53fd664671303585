/*
 * Implements push buttons: state changes from the mouse, caption colours per state, press timers
 * and a pulsing flash. Mouse handlers call SetState and start or stop timers, OnTimer turns those
 * timers into long clicks, drag clicks or flash steps, and OnDraw picks the caption colours from
 * the resulting state. WButton's SetState turns the state into tint and grey mode in the draw
 * context, which the flash also changes through its scale.
 */
#include "XButton.h"

#include <cmath>
#include <string>

#include "ICanvas.h"
#include "IWndSystemServiceProvider.h"
#include "font/XFontMgr.h"
#include "script/IResScript.h"

namespace {
const WPixel kCaption(251, 245, 211);
const WPixel kOutline(60, 58, 49);
}  // namespace

XButtonCore::XButtonCore() : XWindow() { InitButton(); }

XButtonCore::XButtonCore(XWindow* parent) : XWindow(parent) { InitButton(); }

// The time axis holds a pointer to this button for each timer, so they must go before the object
// does.
XButtonCore::~XButtonCore() {
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
}

void XButtonCore::InitButton() {
    m_state = BS_NORMAL;
    m_hover = m_pressed = m_disabled = m_normal = kCaption;
    m_outlineNormal = m_outlinePressed = m_outlineHover = m_outlineDisabled = kOutline;
    m_outlineShown = true;
    m_manualRestore = false;
    m_flashing = false;
    m_dragClick = false;
    m_flashPhase = 0;
    m_savedScaleX = 0;
    m_savedScaleY = 0;
    if (boost::shared_ptr<ITTFont> font = XFontMgr::GetInstance()->GetFont("system")) SetFont(font);
    SetForeColor(kCaption);
    // Only the horizontal alignment is forced to centre; the vertical one is passed back
    // unchanged.
    SetAlign(ASX_CENTER, GetAlign().second);
}

bool XButtonCore::RefreshConfig(IResObject* obj) {
    if (!XWindow::RefreshConfig(obj)) return false;
    typedef void (XButtonCore::*Setter)(const long*);
    static const struct {
        const char* key;
        Setter set;
    } kColours[] = {
        {"forecolor", &XButtonCore::SetUpForeColor},
        {"downforecolor", &XButtonCore::SetDownForeColor},
        {"hoverforecolor", &XButtonCore::SetHoverForeColor},
        {"disableforecolor", &XButtonCore::SetDisableForeColor},
        {"OutlineColor", &XButtonCore::SetOutLineForeColor},
        {"DownOutlineColor", &XButtonCore::SetOutLineDownColor},
        {"HoverOutlineColor", &XButtonCore::SetOutLineHoverColor},
        {"DisableOutlineColor", &XButtonCore::SetOutLineDisableColor},
    };
    // One buffer for every colour key: a key with fewer numbers keeps the earlier ones.
    long rgb[3] = {255, 255, 255};
    // The table order matters. "forecolor" and "OutlineColor" set all their states at once, so
    // they come before the keys that refine a single state. A form with only "forecolor" uses that
    // colour for all four states.
    for (const auto& c : kColours)
        if (obj->GetArrayLong(c.key, rgb, 3) > 0) (this->*c.set)(rgb);
    long v = 0;
    // The outline is on unless the form sets this to 0, since the default is 1.
    obj->GetPropertyLong("withOutLine", v, 1);
    m_outlineShown = v != 0;
    long offset[2] = {0, 0};
    if (obj->GetArrayLong("FontOffset", offset, 2) > 0) {
        const XPoint pt{int(offset[0]), int(offset[1])};
        SetFontOffset(&pt);
    }
    obj->GetPropertyLong("flashbutton", v, 0);
    if (v != 0) StartFlashing();
    obj->GetPropertyLong("ManualRestore", v, 0);
    m_manualRestore = v != 0;
    SetMovable(false);
    return true;
}

// Overwrites the hover, pressed and disabled colours too, so a caller that wants them different
// must set them afterwards.
void XButtonCore::SetUpForeColor(const long* rgb) {
    m_normal = Rgb(rgb);
    m_hover = m_pressed = m_disabled = m_normal;
    OnCaptionColorSet(rgb);
}

void XButtonCore::SetDownForeColor(const long* rgb) {
    m_pressed = Rgb(rgb);
    OnCaptionColorSet(rgb);
}

void XButtonCore::SetHoverForeColor(const long* rgb) {
    m_hover = Rgb(rgb);
    OnCaptionColorSet(rgb);
}

void XButtonCore::SetDisableForeColor(const long* rgb) {
    m_disabled = Rgb(rgb);
    OnCaptionColorSet(rgb);
}

void XButtonCore::SetOutLineForeColor(const long* rgb) {
    m_outlineNormal = Rgb(rgb);
    m_outlinePressed = m_outlineHover = m_outlineDisabled = m_outlineNormal;
}

void XButtonCore::SetEnabled(bool enable) {
    XWindow::SetEnabled(enable);
    // The normal caption is drawn with the window's fore colour and not with m_normal, so the fore
    // colour has to follow the enabled state here.
    SetForeColor(enable ? m_normal : m_disabled);
    SetState(enable ? BS_NORMAL : BS_DISABLED);
}

void XButtonCore::BackUpScal() {
    m_savedScaleX = m_drawCxt.scaleX;
    m_savedScaleY = m_drawCxt.scaleY;
}

// The old timer is killed first, so a repeated press starts a full new interval. An id that is
// neither of the two press timers gets the flash settings.
void XButtonCore::SetButtonTimer(unsigned long id) {
    if (!g_pTimeAxis) return;
    g_pTimeAxis->KillTimer(id, this);
    std::string name;
    unsigned long interval = 0;
    if (id == TIMER_LONG_CLICK) {
        name = std::string(PressTimerPrefix()) + " LONG_CLICK timer";
        interval = 600;
    } else if (id == TIMER_DRAG_CLICK) {
        name = std::string(PressTimerPrefix()) + " TIMER_DRAG_CLICK_TIME";
        interval = 100;
    } else {
        name = "flash";
        interval = 60;
    }
    g_pTimeAxis->SetTimer(id, this, interval, name.c_str(), false);
}

void XButtonCore::KillButtonTimer(unsigned long id) {
    if (g_pTimeAxis) g_pTimeAxis->KillTimer(id, this);
}

// Only one press timer is started: a button with drag clicks does not also wait for a long click.
// While HeldPressed answers true, the mouse leaves the state alone.
int XButtonCore::OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) {
    XWindow::OnMouseDown(button, flags, pt);
    if (!HeldPressed() && button == 1 && IsEnabled()) SetState(BS_PRESSED);
    if (m_dragClick)
        SetButtonTimer(TIMER_DRAG_CLICK);
    else if (GetWndTraits() & XWT_LONGCLICK)
        SetButtonTimer(TIMER_LONG_CLICK);
    PlayOwnSound();
    return 0;
}

int XButtonCore::OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) {
    XWindow::OnMouseUp(button, flags, pt);
    if (!HeldPressed()) {
        if (IsEnabled()) SetState(BS_NORMAL);
        // A disabled button skips SetState, so its drawn look is untouched, yet a pressed state
        // does not linger. Its caption keeps the disabled colour, because CaptionColor tests
        // IsEnabled first.
        m_state = BS_NORMAL;
    }
    if (m_dragClick) KillButtonTimer(TIMER_DRAG_CLICK);
    // A release before the timer fires cancels the long click.
    if (GetWndTraits() & XWT_LONGCLICK) KillButtonTimer(TIMER_LONG_CLICK);
    return 0;
}

int XButtonCore::OnMouseDBClick(unsigned long button, unsigned long flags, XPoint pt) {
    XWindow::OnMouseDBClick(button, flags, pt);
    return 0;
}

void XButtonCore::OnMouseEnter() {
    XWindow::OnMouseEnter();
    if (IsEnabled() && !HeldPressed()) SetState(BS_HOVER);
}

// Leaving cancels a waiting long click but lets a waiting drag click run on.
void XButtonCore::OnMouseExit() {
    XWindow::OnMouseExit();
    if (!IsEnabled()) return;
    if (!HeldPressed()) {
        SetState(BS_NORMAL);
        if (LeaveRaisesEvent()) OnChildMessage(this, XWE_LEAVEBUTTON, 0, 0);
    }
    if (GetWndTraits() & XWT_LONGCLICK) KillButtonTimer(TIMER_LONG_CLICK);
}

int XButtonCore::OnMouseLongClick() {
    OnChildMessage(this, XWE_LONGPRESS, 0, 0);
    return 0;
}

// Both press timers are killed before their handler runs, so each press reports at most once. The
// flash timer keeps running, but its phase stands still while the button is hidden.
void XButtonCore::OnTimer(unsigned long id) {
    switch (id) {
        case TIMER_LONG_CLICK:
            KillButtonTimer(TIMER_LONG_CLICK);
            OnMouseLongClick();
            break;
        case TIMER_FLASH:
            if (IsVisible()) FlashStep();
            break;
        case TIMER_DRAG_CLICK:
            KillButtonTimer(TIMER_DRAG_CLICK);
            OnMouseDragClick();
            break;
        default:
            break;
    }
}

// The early return protects the saved scales: saving again in mid-flash would take an enlarged
// scale as the base.
void XButtonCore::StartFlashing() {
    if (m_flashing) return;
    SetButtonTimer(TIMER_FLASH);
    m_flashing = true;
    m_savedScaleX = m_drawCxt.scaleX;
    m_savedScaleY = m_drawCxt.scaleY;
    m_flashPhase = 0;
}

void XButtonCore::StopFlashing() {
    if (!m_flashing) return;
    KillButtonTimer(TIMER_FLASH);
    m_flashing = false;
    m_drawCxt.scaleX = m_savedScaleX;
    m_drawCxt.scaleY = m_savedScaleY;
    m_flashPhase = 0;
    m_rotated = false;
}

// Width and height swell in turn by up to 5 percent. With saved scales of 1, phase 0 gives 1.05 by
// 1.0, and a phase near 1.57 gives about 1.0 by 1.05. Working from the saved scales keeps the
// growth from adding up. After 27 steps the phase reaches 3.24, passes 3.14 and restarts at 0.
void XButtonCore::FlashStep() {
    m_drawCxt.scaleX = float(m_savedScaleX * (1 + 0.05 * std::fabs(std::cos(m_flashPhase))));
    m_drawCxt.scaleY = float(m_savedScaleY * (1 + 0.05 * std::fabs(std::sin(m_flashPhase))));
    m_flashPhase += 0.12f;
    if (m_flashPhase > 3.14f) m_flashPhase = 0;
    m_rotated = true;
}

WPixel XButtonCore::CaptionColor() const {
    if (!IsEnabled()) return m_disabled;
    if (m_state == BS_HOVER) return m_hover;
    if (m_state == BS_PRESSED) return m_pressed;
    return GetForeColor();
}

WPixel XButtonCore::CaptionOutlineColor() const {
    if (!IsEnabled()) return m_outlineDisabled;
    if (m_state == BS_HOVER) return m_outlineHover;
    if (m_state == BS_PRESSED) return m_outlinePressed;
    return m_outlineNormal;
}

// For a width of 100 and a text width of 40, centred text starts at x = 30 and right-aligned text
// at 58. A pressed button shifts its caption by one pixel right and down.
void XButtonCore::OnDraw(ICanvas* canvas, XRect& clip) {
    boost::shared_ptr<ITTFont> font = GetFont();
    if (m_text.empty() || !font) return;
    const int tw = font->GetLength(m_text.c_str()), th = font->GetHeight();
    int y = (GetHeight() - th) / 2;
    int x = 2;  // left, and any alignment that is not centred or right
    if (m_alignX == ASX_CENTER)
        x = (GetWidth() - tw) / 2;
    else if (m_alignX == ASX_RIGHT)
        x = GetWidth() - tw - 2;
    if (IsEnabled() && m_state == BS_PRESSED) ++x, ++y;
    const int left = m_rect.left + x, top = m_rect.top + y;
    XRect text(left, top, left + tw, top + th);
    // A caption wider than the button gets a negative x when centred, so the text rectangle is cut
    // to the clip before drawing.
    text &= clip;
    if (m_outlineShown)
        canvas->DrawClipTextEx(font.get(), left, top, m_text.c_str(), CaptionColor(), CaptionOutlineColor(), text,
                               m_alpha);
    else
        canvas->DrawClipText(font.get(), left, top, m_text.c_str(), CaptionColor(), text, m_alpha);
}

bool XButton::RefreshConfig(IResObject* obj) {
    if (!XButtonCore::RefreshConfig(obj)) return false;
    long v = 0;
    obj->GetPropertyLong("tag1", v, 0);
    // Keeps the low 32 bits and extends their sign, so where long has 64 bits a value of
    // 4294967295 becomes -1.
    m_tag1 = int64_t(int32_t(v));
    obj->GetPropertyLong("tag2", v, 0);
    m_tag2 = int64_t(int32_t(v));
    return true;
}

void XButton::SetIsOpenShadeEffect(bool on) {
    // Set before SetState, which may read the flag while it builds the draw context.
    m_shade = on;
    SetState(on ? BS_DISABLED : BS_NORMAL);
}

// Edits a copy of the draw context and applies it in one call. Hover changes neither tint nor grey
// mode, so it keeps what the previous state left.
void WButton::SetState(enButtonState state) {
    m_state = state;
    XDrawCxt cxt = m_drawCxt;
    if (state == BS_PRESSED) {
        cxt.color = WPixel(85, 85, 85);
    } else if (state == BS_NORMAL) {
        cxt.rgbReset();
        cxt.grayMode = false;
    } else if (state != BS_HOVER) {
        cxt.grayMode = true;
    }
    // Comes last so that it overrides each state: switching the shade on passes BS_DISABLED, which
    // sets grey mode, and this turns it off again in favour of the dark tint.
    if (m_shade) {
        cxt.color = WPixel(85, 85, 85);
        cxt.grayMode = false;
    }
    SetDrawCxt(&cxt);
}
