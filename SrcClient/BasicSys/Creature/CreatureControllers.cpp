/*
 * Implements the timed effects on a creature view. Fading, jumping, spinning and shaking each
 * register themselves with the timer axis and do one small step per tick; the statue has no timer
 * and works by pausing an action. Fading combines its open requests, spinning counts its starts
 * against its stops, and a new jump ends the one before it. The controllers keep a plain pointer
 * to the view, and those with a timer remove it in their destructor so that no tick reaches a dead
 * object.
 */
#include "Creature/CreatureControllers.h"

#include <algorithm>
#include <cmath>

#include "Creature/CreatureServices.h"
#include "Creature/CreatureView.h"
#include "IMapView.h"
#include "ITrace.h"

// --- alpha

AlphaController::AlphaController()
    : m_view(nullptr), m_current(255), m_target(255), m_smooth(true), m_step(2.0f), m_fadedOut(false) {}

AlphaController::~AlphaController() { CreatureServices::KillAllTimer(this); }

void AlphaController::AddAlpha(long alpha, bool smooth, float step) {
    // Equal values are stored separately, so each call needs its own RemoveAlpha with the same
    // value.
    m_requests.push_back(static_cast<int32_t>(alpha));
    m_smooth = smooth;
    SetTransitionValue(step);
    UpdateAlpha();
}

void AlphaController::SetTransitionValue(float step) {
    // Written as a negation so that NaN is caught too. The alpha is cut to a whole number after
    // each step, so 100 + 0.5 would stay at 100.
    if (!(step >= 1.0f)) {
        if (m_smooth && g_pTrace) g_pTrace->TraceErrorLn("alpha step %f is below 1: fading by 1 per tick", step);
        step = 1.0f;
    }
    m_step = step;
}

void AlphaController::RemoveAlpha(long alpha, bool smooth) {
    m_smooth = smooth;
    auto it = std::find(m_requests.begin(), m_requests.end(), static_cast<int32_t>(alpha));
    // An unknown value leaves the target alone, though the smooth setting above has already
    // changed.
    if (it == m_requests.end()) return;
    m_requests.erase(it);
    UpdateAlpha();
}

void AlphaController::CleanAlpha() {
    m_requests.clear();
    UpdateAlpha();
}

void AlphaController::Stop() {
    CleanAlpha();
    // Comes after CleanAlpha, which can start the timer again through UpdateAlpha.
    CreatureServices::KillAllTimer(this);
}

void AlphaController::UpdateAlpha() {
    int32_t target = 255;
    // The lowest request wins: 120 and 60 give 60, and removing the 60 brings the target back to
    // 120. With no requests it is 255.
    for (int32_t r : m_requests) target = std::min(target, r);
    m_target = std::max(0, std::min(255, target));
    OnChangeAlpha();
    CreatureServices::ResetTimer(kTimerId, this, kIntervalMs, "change_alpha");
    // OnChangeAlpha may have arrived already, but its own kill ran before the timer was reset just
    // above, so the check is repeated.
    if (m_current == m_target) CreatureServices::KillTimer(kTimerId, this);
}

void AlphaController::OnChangeAlpha() {
    if (m_target > m_current) {
        m_current = m_smooth ? static_cast<int32_t>(static_cast<float>(m_current) + m_step) : m_target;
        // Stops an overshoot: 254 with a step of 2 would give 256 and is held at the target, at
        // most 255.
        m_current = std::min(m_current, m_target);
        if (m_current > 0) m_fadedOut = false;
    } else if (m_target < m_current) {
        m_current = m_smooth ? static_cast<int32_t>(static_cast<float>(m_current) - m_step) : m_target;
        m_current = std::max(m_current, m_target);
        if (m_current <= 0) m_fadedOut = true;
    }
    if (m_view != nullptr) m_view->SetHeadWndAlpha(m_current);
    if (m_current == m_target) CreatureServices::KillTimer(kTimerId, this);
}

void AlphaController::OnTimer(unsigned long id) {
    if (id == kTimerId) OnChangeAlpha();
}

// --- change of location

ChangeLocController::~ChangeLocController() { CreatureServices::KillAllTimer(this); }

XPoint ChangeLocController::GetTargetWorld() const {
    XPoint world;
    if (IMapView* map = CreatureServices::MapView()) map->TileToWorld(m_request.tile, world);
    return world;
}

bool ChangeLocController::Start(SChangeLocEffectContxt* request, CreatureView* view) {
    // Ends a jump still running, with its pause and after-images undone, before its request is
    // overwritten.
    Stop();
    if (request == nullptr || view == nullptr) return true;
    m_request = *request;
    m_view = view;
    if (m_request.action != CA_NONE) m_view->PauseAction(m_request.action, true, APO_FIRST, 0);
    if ((m_request.flags & SChangeLocEffectContxt::kAnimated) == 0) {
        if (IMapView* map = CreatureServices::MapView()) map->MoveItem(m_request.tile, m_view->GetSharedPtr());
        m_view->SetDirection(m_request.dir);
        return true;
    }
    if (m_request.flags & SChangeLocEffectContxt::kAfterImages) {
        m_view->AddShadowEffect(100, 1000, 110);
        // Remembered so that Stop removes the shadow effect only when this jump added it.
        m_afterImages = true;
    }
    CreatureServices::ResetTimer(kTimerId, this, 10, "BasicSys!!ChangeLocController::Create");
    return true;
}

void ChangeLocController::OnTimer(unsigned long) {
    if (m_view == nullptr) return;
    IMapView* map = CreatureServices::MapView();
    if (map == nullptr) return;
    const XPoint cur = m_view->GetPreciseWorld();
    const XPoint target = GetTargetWorld();
    // The timer runs every 10 ms, so a speed of 2500 gives 25 pixels per tick.
    int step = static_cast<int>((m_speed * 10) / 1000.0);
    // Squares are computed in 64 bits, where large map distances do not overflow, and the root is
    // needed only for the last stretch.
    const long long ddx = target.x - cur.x, ddy = target.y - cur.y;
    const long long d2 = ddx * ddx + ddy * ddy;
    if (d2 == 0) {
        Stop();
        return;
    }
    // With 7 pixels left the step shrinks from 25 to 7, so the creature does not pass its target.
    if (static_cast<long long>(step) * step > d2) step = static_cast<int>(std::sqrt(static_cast<float>(d2)));
    const XPoint next = GetNextPoint(cur, target, static_cast<float>(step));
    XPoint tile;
    map->WorldToTile(next, tile);
    // Reaching the target tile is enough; the exact world point need not be hit.
    if (tile == m_request.tile) {
        Stop();
        return;
    }
    map->MoveItemByWorld(m_view->GetSharedPtr(), next);
}

void ChangeLocController::Stop() {
    // Makes a repeated call harmless, since the request is cleared at the end.
    if (!m_request.IsValid()) return;
    CreatureServices::KillAllTimer(this);
    if (m_view != nullptr) {
        if (m_afterImages) {
            m_view->RemoveShadowEffect();
            m_afterImages = false;
        }
        if (m_request.action != CA_NONE && m_view->IsCurrentActionPaused())
            m_view->PauseAction(m_request.action, false, APO_KEEP, 0);
        m_view->SetDirection(m_request.dir);
    }
    // Has to be last: the action and direction above are read from the request.
    m_request.Clear();
}

// --- rotate

RotateController::~RotateController() { CreatureServices::KillAllTimer(this); }

bool RotateController::Start(CreatureView* view, long interval, enCreatureAction action, long frame) {
    if (view == nullptr) return false;
    m_action = action;
    m_dir = view->GetDirection();
    m_frame = static_cast<int32_t>(frame);
    const int32_t before = m_count++;
    m_view = view;
    // Only the first of several overlapping starts sets the timer. Later ones replace action,
    // direction and frame but keep the running rate.
    if (before == 0) {
        m_interval = static_cast<int32_t>(interval);
        CreatureServices::ResetTimer(kTimerId, this, static_cast<unsigned long>(interval), "BasicSys!!RotateController::Create");
    }
    return true;
}

void RotateController::OnTimer(unsigned long) {
    if (m_view == nullptr || m_view->IsDeaded()) return;
    // Counts down through the eight directions and wraps from 0 to 7.
    m_dir = static_cast<enCreatureDir>(m_dir <= 0 ? 7 : m_dir - 1);
}

void RotateController::Stop() {
    // Two starts need two stops. A stop too many leaves the count at 0, not below it.
    if (--m_count > 0) return;
    CreatureServices::KillTimer(kTimerId, this);
    m_count = 0;
}

// --- model shake

ModelSakeController::~ModelSakeController() { CreatureServices::KillAllTimer(this); }

bool ModelSakeController::Start(CreatureView* view, long dx, long dy, long duration, long interval) {
    if (view == nullptr) return false;
    m_view = view;
    m_dx = static_cast<int32_t>(dx);
    m_dy = static_cast<int32_t>(dy);
    m_duration = static_cast<int32_t>(duration);
    m_start = XGetTickCount();
    if (++m_count == 1) {
        CreatureServices::ResetTimer(kTimerId, this, static_cast<unsigned long>(interval), "BasicSys!!ModelSakeController::start");
        // Saved only by the first start; during a shake the current offset is already displaced
        // and must not become the resting place.
        m_saved = m_view->GetDrawOffset();
    }
    return true;
}

void ModelSakeController::Shake() {
    if (m_view == nullptr) return;
    if (XGetTickCount() - m_start > m_duration) {
        m_view->SetDrawOffset(m_saved);
        Stop();
        return;
    }
    // Worked out from the saved offset, so nothing drifts: with dx 3 and a saved x of 0 the
    // creature goes to -3, then 3, then -3.
    m_view->SetDrawOffset(XPoint(m_saved.x - m_dx, m_saved.y - m_dy));
    m_dx = -m_dx;
    m_dy = -m_dy;
}

void ModelSakeController::Stop() {
    CreatureServices::KillTimer(kTimerId, this);
    // Ends the shake however many starts there were. The offset is not touched here; Shake
    // restores it before calling.
    m_count = 0;
}

// --- statue

bool StatueController::Start(enCreatureAction action, long frame) {
    if (IsInStatueStatus()) {
        if (g_pTrace) g_pTrace->TraceErrorLn(" is already in statue status!");
        return false;
    }
    if (m_view == nullptr) return false;
    m_frame = static_cast<int32_t>(frame);
    // An action already under way is started afresh before it is frozen.
    if (action == m_view->GetCurrentAction()) m_view->RestartCurrentAction();
    m_view->PauseAction(action, true, APO_FRAME, frame);
    m_action = action;
    return true;
}

void StatueController::Stop() {
    // The action is resumed only if it was frozen here, and Reset must wait because m_action is
    // still needed.
    if (IsInStatueStatus() && m_view != nullptr) m_view->PauseAction(m_action, false, APO_KEEP, 0);
    Reset();
}
