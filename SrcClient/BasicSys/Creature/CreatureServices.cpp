/*
 * Gives creature code null-tolerant access to the client's services, looking the global pointers
 * up on each call instead of keeping them, so it works before the shell exists and after it has
 * gone.
 */
#include "Creature/CreatureServices.h"

#include "IClientGlobal.h"
#include "ITimeAxis.h"

namespace CreatureServices {

// The published axis first: the timer sinks' destructors kill their timers there.
ITimeAxis* TimeAxis() {
    if (g_pTimeAxis != nullptr) return g_pTimeAxis;
    return gp != nullptr ? gp->GetTimeAxis() : nullptr;
}

IMapView* MapView() { return gp != nullptr ? gp->GetMapView() : nullptr; }

IDisplayMgr* DisplayMgr() { return gp != nullptr ? gp->GetDisplayMgr() : nullptr; }

bool IsEditorMode() { return gp != nullptr && gp->IsEditorMode(); }

bool ResetTimer(unsigned long id, ITimerSink* sink, unsigned long intervalMs, const char* name) {
    ITimeAxis* axis = TimeAxis();
    if (axis == nullptr) return false;
    // Clearing the same id and sink first makes a repeated call replace the old interval.
    axis->KillTimer(id, sink);
    return axis->SetTimer(id, sink, intervalMs, name, false);
}

void KillTimer(unsigned long id, ITimerSink* sink) {
    if (ITimeAxis* axis = TimeAxis()) axis->KillTimer(id, sink);
}

void KillAllTimer(ITimerSink* sink) {
    if (ITimeAxis* axis = TimeAxis()) axis->KillAllTimer(sink);
}

}  // namespace CreatureServices
