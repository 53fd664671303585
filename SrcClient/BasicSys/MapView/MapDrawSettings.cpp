#include "MapView/MapDrawSettings.h"

namespace {
MapDrawSettingsSource g_source = nullptr;
}

void SetMapDrawSettingsSource(MapDrawSettingsSource source) { g_source = source; }

MapDrawSettings GetMapDrawSettings() { return g_source ? g_source() : MapDrawSettings(); }
