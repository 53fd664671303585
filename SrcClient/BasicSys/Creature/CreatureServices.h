#pragma once
// The shell's services as creature code reaches them: the timer axis, the map view, the
// display manager and the editor flag, each null or false while the shell has none.
class ITimeAxis;
class ITimerSink;
class IMapView;
class IDisplayMgr;

namespace CreatureServices {
ITimeAxis* TimeAxis();
IMapView* MapView();
IDisplayMgr* DisplayMgr();
bool IsEditorMode();
// Kills then sets a timer; false when there is no axis or it refuses.
bool ResetTimer(unsigned long id, ITimerSink* sink, unsigned long intervalMs, const char* name);
void KillTimer(unsigned long id, ITimerSink* sink);
void KillAllTimer(ITimerSink* sink);
}  // namespace CreatureServices
