/*
 * Collects the map's draw settings in one value, read afresh on each call from the set source or
 * the display manager.
 */
#include "MapView/MapDrawSettings.h"

#include "Display/DisplayMgr.h"

namespace {
MapDrawSettingsSource g_source = nullptr;
}

void SetMapDrawSettingsSource(MapDrawSettingsSource source) { g_source = source; }

MapDrawSettings GetMapDrawSettings() {
    // A set source answers alone; the display manager is not consulted.
    if (g_source) return g_source();
    const DisplayMgr* mgr = DisplayMgr::GetInstance();
    MapDrawSettings s;
    s.drawFlags = mgr->GetDrawFlag();
    s.hideMask = mgr->GetHideMask();
    s.excludeMask = mgr->GetExcludeMask();
    return s;
}
