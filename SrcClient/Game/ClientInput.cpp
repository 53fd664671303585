// Input routing (desktop first, then the touch controller and the back key) and the
// swipe trails the controller and the scripts make.
#include <cmath>

#include "Client.h"
#include "Engine/BladeTrail.h"
#include "IMapView.h"
#include "ITrace.h"
#include "ScriptCallbacks.h"
#include "SystemEvent.h"
#include "TTick.h"
#include "XDesktop.h"
#include "XWindow.h"

namespace {

// Points a trail keeps.
const int kBladePoints = 50;

}  // namespace

// Decides whether OnSystemEvent handles an event at all. An open keyboard or m_multiTouch lets
// everything through; otherwise the result depends on the event type, because the cast below must
// match the type.
bool Client::CheckCanTriggerMouseClick(seSystemEvent* event) {
    XDesktop* desktop = XDesktop::PeekInstance();
    if (desktop && desktop->GetIsOpenKeyBoard()) return true;
    if (m_multiTouch) return true;
    switch (event->type) {
        case SE_TOUCH_DOWN:
        case SE_TOUCH_MOVE:
        case SE_TOUCH_UP:
        case SE_TOUCH_CANCEL:
            // Only the first finger counts in single-touch mode: id 0 passes, while a second
            // finger with id 1 is dropped before the desktop or the controller sees it.
            return static_cast<seMouseEvent*>(event)->touchId <= 0;
        case SE_TEXT_INPUT:
            // Text has no touch id; it arrives while the keyboard is open.
            return true;
        default:
            // Keys carry their key code where a touch has its id.
            return static_cast<seKeyEvent*>(event)->keyCode <= 0;
    }
}

// Finds the map tile under the desktop's mouse position. False means there is no view or desktop,
// or the point lies outside the viewport or off the valid tiles; tile is meaningful only when the
// result is true.
bool Client::GetCursorPointTile(XPoint& tile) {
    IMapView* view = GetMapView();
    XDesktop* desktop = XDesktop::PeekInstance();
    if (!view || !desktop) return false;
    const XPoint pos = desktop->GetMouseXY();
    const XRect viewport = view->GetViewportRect();
    // The mouse position is compared with the viewport's size, not its place, so the rectangle is
    // moved to the origin: a viewport from x 100 to 900 becomes 0 to 800.
    const XRect local(0, 0, viewport.Width(), viewport.Height());
    if (!local.PtInRect(pos)) return false;
    view->ScreenToTile(pos, tile, false);
    return view->IsValidTile(tile);
}

void Client::OnSystemEvent(seSystemEvent* event) {
    CallScope call(this);  // an exit asked for by what the event reaches runs after it
    if (m_exiting || !event || !CheckCanTriggerMouseClick(event)) return;
    if (event->type == SE_KEY_MENU) return;
    XDesktop* desktop = XDesktop::PeekInstance();
    // Zero from the desktop means the event is used up, so a touch taken by a window does not also
    // act on the map behind it.
    if (desktop && desktop->DispatchSystemEvent(event) == 0) return;
    // The flag is read again because the dispatch may have reached code that asked for an exit;
    // the controller and the scripts must not be called after that.
    if (m_exiting) return;
    switch (event->type) {
        case SE_TOUCH_DOWN:
        case SE_TOUCH_MOVE:
        case SE_TOUCH_UP: {
            XPoint tile;
            // The tile is only a gate here: the controller is given the screen position from the
            // event, not the tile.
            if (!GetCursorPointTile(tile) || !m_controller) return;
            const XPoint pos = static_cast<seMouseEvent*>(event)->position;
            // Positions off the 16-bit range cannot be packed.
            if (pos.x < 0 || pos.y < 0 || pos.x > 0xFFFF || pos.y > 0xFFFF) return;
            const unsigned long packed = PackPoint(pos);
            if (event->type == SE_TOUCH_DOWN)
                m_controller->OnLButtonDown(0, packed);
            else if (event->type == SE_TOUCH_MOVE)
                m_controller->OnMouseMove(0, packed);
            else
                m_controller->OnLButtonUp(0, packed);
            break;
        }
        case SE_KEY_BACK:
            // The back key reaches the scripts only when a script exists and m_stage is 2 or
            // higher; in earlier stages it is dropped.
            if (GetScript() && m_stage > 1) ScriptCallbacks::OnBackKeyDown();
            break;
        default:
            break;
    }
}

// Traces the two numbers and then takes the ordinary route; neither of them affects how the event
// is handled.
void Client::OnSystemEvent(seSystemEvent* event, int a, int b) {
    if (g_pTrace) {
        g_pTrace->TraceLn("num01 %s", std::to_string(a));
        g_pTrace->TraceLn("num02 %s", std::to_string(b));
    }
    OnSystemEvent(event);
}

// Falls back to an empty string when there is no desktop, no focused window, a focus that takes no
// input or a null text, so callers need no null check.
const char* Client::getContentText() {
    XDesktop* desktop = XDesktop::PeekInstance();
    XWindow* focus = desktop ? desktop->GetFocusWindow() : nullptr;
    if (!focus || !focus->IsAcceptInput()) return "";
    const char* text = focus->GetWindowTextX();
    return text ? text : "";
}

// --- swipe trails

bool Client::CreateBlade(const std::string& texture, long stroke, long opacity, long red, long green, long blue) {
    if (m_exiting) return false;
    // The texture is fetched first, so an unknown name fails before a trail is made and m_blades
    // stays as it was.
    EngineObjectPtr<engine::Texture> picture = m_systems->GetTexture(texture);
    if (!picture) return false;
    engine::BladeTrail* trail = engine::BladeTrail::create(picture.Get(), float(stroke), kBladePoints);
    if (!trail) {
        if (g_pTrace) g_pTrace->TraceErrorLn("CreateBlade: no trail of stroke %d from %s", stroke, texture);
        return false;
    }
    // Opacity and colours keep only their low byte, so they wrap instead of clamping: 256 becomes
    // 0 and -1 becomes 255.
    trail->setOpacity(uint8_t(opacity & 0xFF));
    trail->setColor(engine::Color3B(uint8_t(red & 0xFF), uint8_t(green & 0xFF), uint8_t(blue & 0xFF)));
    trail->setAutoDim(true);
    // The trail is given no parent here; m_blades holds it and DrawBlades draws it, so it is
    // entered by hand.
    trail->onEnter();
    m_blades.push_back(EngineObjectPtr<engine::BladeTrail>(trail));
    return true;
}

// The current trail is the one CreateBlade added last; before the first one the result is an empty
// pointer.
EngineObjectPtr<engine::BladeTrail> Client::GetCurrentBlade() {
    return m_blades.empty() ? EngineObjectPtr<engine::BladeTrail>() : m_blades.back();
}

void Client::SwitchBlade(bool on) {
    if (m_exiting || !m_controller) return;
    m_controller->SetStartBlade(on);
}

// Sets the stroke and colour on the controller only; trails already in m_blades keep what
// CreateBlade gave them.
void Client::SetBladeInfo(int red, int green, int blue, int alpha, int stroke) {
    if (!m_controller) return;
    m_controller->SetBladeStroke(stroke);
    m_controller->SetBladeColor(WPixel(red & 0xFF, green & 0xFF, blue & 0xFF, alpha & 0xFF));
}

void Client::SwitchAutoCallPyMouseMsg(bool on) {
    if (m_controller) m_controller->SetAutoCallPyMouseMsg(on);
}

void Client::DrawBlades() {
    const long long now = XGetTickCount().ToInt64();
    // Seconds since the last draw, for example 16 ms gives 0.016. A negative m_lastBladeTick means
    // nothing has been drawn yet; that case and a tick count that went backwards both give 0, so
    // the trails never get a negative or huge step.
    const float dt = m_lastBladeTick < 0 || now < m_lastBladeTick ? 0.0f : float(now - m_lastBladeTick) / 1000.0f;
    m_lastBladeTick = now;
    m_systems->DrawTrails(m_blades, dt);
}
