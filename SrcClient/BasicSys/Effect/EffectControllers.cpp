/*
 * Leaves copies of a creature's current frame on the map, as fading after-images or hurt flashes.
 * Each controller counts nested Start and Stop calls, and its timer callback builds a copy through
 * NewCopy and hands it the stored parameters. The copies run on timers of their own, so stopping a
 * controller does not take away those already made.
 */
#include "Effect/EffectControllers.h"

#include "Creature/CreatureView.h"
#include "Effect/StaticObjectCopies.h"
#include "IClientGlobal.h"
#include "IDisplayMgr.h"

namespace {

const char kTimerName[] = "BasicSys!!ShadowController::Create";

// A new map copy of the class from the display manager, with an empty context.
template <class T>
boost::shared_ptr<T> NewCopy(enMapItemClassID cls) {
    IDisplayMgr* display = gp ? gp->GetDisplayMgr() : nullptr;
    if (!display) return {};
    SStaticObjectCreateContext context;
    // The cast gives an empty pointer when the display manager returns nothing or another class,
    // so callers test the result.
    return boost::dynamic_pointer_cast<T>(display->CreateItem(cls, &context));
}

}  // namespace

// --- after-images

ShadowController::~ShadowController() {
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
}

bool ShadowController::Start(CreatureView* view, long interval, long duration, int alpha) {
    if (!view) return false;
    m_view = view;
    // A nested start changes only the creature; interval, duration and alpha stay those of the
    // first start.
    if (m_count++ != 0) return true;
    m_interval = int32_t(interval);
    m_duration = int32_t(duration);
    m_alpha = alpha;
    OnTimer(kTimer);
    if (g_pTimeAxis) {
        g_pTimeAxis->KillTimer(kTimer, this);
        g_pTimeAxis->SetTimer(kTimer, this, unsigned(m_interval), kTimerName, false);
    }
    return true;
}

void ShadowController::Stop() {
    // The guard keeps a surplus Stop from making the count negative, which would make the next
    // Start look nested and set no timer.
    if (m_count > 0 && --m_count == 0 && g_pTimeAxis) g_pTimeAxis->KillTimer(kTimer, this);
}

void ShadowController::OnTimer(unsigned long) {
    if (!m_view || m_view->IsDeaded()) return;
    boost::shared_ptr<StaticObjectShadow> copy = NewCopy<StaticObjectShadow>(MIC_AFTER_IMAGE);
    if (copy) copy->Create(m_view, m_duration, m_alpha);
}

// --- hurt flashes

BlowUpHurtController::~BlowUpHurtController() {
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
}

bool BlowUpHurtController::Start(CreatureView* view, WPixel colour, float startScale, float endScale, long steps,
                                 long interval, int alpha) {
    if (!view) return false;
    ++m_count;
    // The key is a running number and the value 0 marks the request as pending. Two nested starts
    // before a tick thus give two copies, both with the second call's parameters.
    m_flashes[++m_flashCount] = 0;
    m_view = view;
    m_colour = colour;
    m_startScale = startScale;
    m_endScale = endScale;
    m_steps = steps;
    m_interval = interval;
    m_alpha = alpha;
    if (m_count == 1) {
        OnTimer(kTimer);  // the first flash comes at once
    } else if (!m_ticking && g_pTimeAxis) {
        g_pTimeAxis->KillTimer(kTimer, this);
        m_ticking = g_pTimeAxis->SetTimer(kTimer, this, unsigned(m_timerInterval), kTimerName, false);
    }
    return true;
}

void BlowUpHurtController::Stop() {
    if (m_count > 0 && --m_count == 0) StopTicking();
}

void BlowUpHurtController::StopTicking() {
    if (g_pTimeAxis) g_pTimeAxis->KillTimer(kTimer, this);
    m_ticking = false;
}

void BlowUpHurtController::OnTimer(unsigned long) {
    // Requests for a dead creature are dropped, not kept for later.
    if (!m_view || m_view->IsDeaded()) {
        m_flashes.clear();
        StopTicking();
        return;
    }
    for (auto& flash : m_flashes) {
        if (flash.second != 0) continue;
        flash.second = 1;
        MakeEffectModel();
    }
    // Made flashes are done with; the timer waits for the next request.
    m_flashes.clear();
    StopTicking();
}

void BlowUpHurtController::MakeEffectModel() {
    boost::shared_ptr<StaticObjectBlowUpHurt> copy = NewCopy<StaticObjectBlowUpHurt>(MIC_HURT_FLASH);
    if (copy) copy->Create(m_view, m_colour, m_startScale, m_endScale, m_steps, m_interval, m_alpha);
}

size_t BlowUpHurtController::GetPending() const {
    size_t n = 0;
    for (const auto& flash : m_flashes) n += flash.second == 0;
    return n;
}
