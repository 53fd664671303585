#pragma once
// Walks the sample creature across the sample map and saves the frames as a PNG
// sequence: creature_00.png, creature_01.png, ... in the given folder.
#include <string>

#include "BasicClientGlobal.h"
#include "Display/DisplayMgr.h"
#include "ITimeAxis.h"
#include "ITrace.h"

class IRenderSystem;

// The shell's services a creature on the sample map reaches: the display manager, the
// map view and the timer axis.
class HostMapGlobal : public BasicClientGlobal {
public:
    IDisplayMgr* GetDisplayMgr() override { return DisplayMgr::GetInstance(); }
    IMapView* GetMapView() override { return view; }
    ITimeAxis* GetTimeAxis() override { return g_pTimeAxis; }
    ITrace* GetTrace() override { return g_pTrace; }
    enGameInitState GetCurStage() override { return eGameInit_Running; }
    IMapView* view = nullptr;
};

constexpr int kCreatureFrames = 12;

// The number of frames saved, each showing the creature; 0 when the map or the creature
// could not be made.
int DrawCreatureFrames(IRenderSystem* rs, const std::string& folder);
