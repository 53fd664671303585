/*
 * Keeps a creature's frame on the map as an independent copy that fades on its own timer. Create
 * takes the frame with CopyFrame and enters timer and map through Place; OnTimer counts the copy
 * down and ends it with Leave. OnDraw has the creature draw itself with the saved frame, so the
 * shared pointer to it must last as long as the copy.
 */
#include "Effect/StaticObjectCopies.h"

#include "Creature/CreatureView.h"
#include "IClientGlobal.h"
#include "IMapView.h"
#include "ITrace.h"

namespace {

IMapView* Map() { return gp ? gp->GetMapView() : nullptr; }

// Takes the creature's frame, box and tile offset; false without a creature.
template <class T>
bool CopyFrame(T& copy, CreatureView* creature, boost::shared_ptr<CreatureView>& held, SAniContext& frame, XRect& box) {
    if (!creature) return false;
    held = creature->GetCreatureViewSharedPtr();
    box = creature->GetLocalBoundingBox();
    copy.SetTileOffset(creature->GetTileOffset());
    // Without an action state the frame context stays as it was constructed.
    if (CreatureActionState* state = creature->GetCurrentActionState()) frame = state->GetAniContext();
    return true;
}

bool Place(StaticObject& copy, CreatureView* creature, const char* timerName) {
    if (g_pTimeAxis) {
        // Timer 1 and the 20 ms period must match kTimer and kTickMs in both classes, because the
        // fade and countdown sums count in kTickMs.
        g_pTimeAxis->KillTimer(1, &copy);
        g_pTimeAxis->SetTimer(1, &copy, 20, timerName, false);
    }
    IMapView* map = Map();
    return map && map->AddItem(creature->GetTile(), copy.GetSharedPtr());
}

// Removing the copy may release its last reference, so both OnTimer methods touch no member after
// this call.
void Leave(StaticObject& copy) {
    if (g_pTimeAxis) g_pTimeAxis->KillTimer(1, &copy);
    if (IMapView* map = Map()) map->RemoveItem(copy.GetSharedPtr());
}

}  // namespace

// --- after-image

StaticObjectShadow::~StaticObjectShadow() {
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
}

bool StaticObjectShadow::Create(CreatureView* creature, long duration, long alpha) {
    if (!CopyFrame(*this, creature, m_creature, m_frame, m_box)) return false;
    m_alpha = int32_t(alpha);
    // Alpha 200 over 1000 ms gives 200 * 20 / 1000 = 4 per tick, gone after 50 ticks. A duration
    // of 0 or less takes the whole alpha in one tick.
    m_alphaStep = duration > 0 ? int32_t(alpha * kTickMs / duration) : int32_t(alpha);
    if (m_alphaStep < 1) {
        if (g_pTrace)
            g_pTrace->TraceLn("after-image of alpha %d over %d ms fades by 1 per tick", long(alpha), long(duration));
        m_alphaStep = 1;
    }
    return Place(*this, creature, "BasicSys!!StaticObjectShadow::AddToTimerAxis");
}

void StaticObjectShadow::OnTimer(unsigned long) {
    m_alpha -= m_alphaStep;
    // Leaving at 0 or below keeps a negative alpha from reaching the unsigned char cast in OnDraw,
    // where it would wrap to a high value.
    if (m_alpha <= 0) Leave(*this);
}

void StaticObjectShadow::OnDraw(ICanvas* canvas, const XPoint& point, unsigned long) {
    if (!canvas || !m_creature) return;
    m_creature->Draw(canvas, XPoint(point.x + m_tileOffset.x, point.y + m_tileOffset.y), 6, &m_frame,
                     static_cast<unsigned char>(m_alpha));
}

// --- hurt flash

StaticObjectBlowUpHurt::~StaticObjectBlowUpHurt() {
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
}

bool StaticObjectBlowUpHurt::Create(CreatureView* creature, WPixel colour, float startScale, float endScale, long steps,
                                    long interval, long alpha) {
    if (!creature) return false;
    // This also protects the two divisions by steps below.
    if (steps < 1) {
        if (g_pTrace) g_pTrace->TraceErrorLn("hurt flash refused: %d steps", long(steps));
        return false;
    }
    m_scale = startScale;
    m_endScale = endScale;
    m_colour = colour;
    CopyFrame(*this, creature, m_creature, m_frame, m_box);
    m_alpha = int32_t(alpha);
    m_interval = int32_t(interval);
    m_stepsLeft = int32_t(steps);
    m_countdown = int32_t(interval);
    m_alphaStep = int32_t(alpha / steps);
    m_scaleStep = (endScale - startScale) / float(steps);
    return Place(*this, creature, "BasicSys!!StaticObjectBlowUpHurt::AddToTimerAxis");
}

void StaticObjectBlowUpHurt::OnTimer(unsigned long) {
    m_countdown -= kTickMs;
    // The interval is rounded up to whole ticks: 50 counts down 30, 10, -10, so a step comes every
    // 60 ms.
    if (m_countdown >= 1) return;
    m_countdown = m_interval;
    // The last step removes the copy instead of changing it. With alpha 200 and 5 steps the alphas
    // shown are 200, 160, 120, 80 and 40.
    if (--m_stepsLeft < 1) {
        Leave(*this);
        return;
    }
    if (m_alpha >= 0) m_alpha -= m_alphaStep;
    if (!(m_scale > m_endScale)) m_scale += m_scaleStep;
}

void StaticObjectBlowUpHurt::OnDraw(ICanvas* canvas, const XPoint& point, unsigned long) {
    if (!canvas || !m_creature) return;
    m_creature->Draw(canvas, XPoint(point.x + m_tileOffset.x, point.y + m_tileOffset.y), 6, &m_frame,
                     static_cast<unsigned char>(m_alpha), m_scale, m_colour);
}
