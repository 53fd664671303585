#pragma once
// The draw flag word, hide mask and exclude mask that the map's draw passes and hit
// tests consult: the display manager's, unless a source is set (tests).
struct MapDrawSettings {
    unsigned long drawFlags = 0x808;
    unsigned long hideMask = 0x40;
    unsigned long excludeMask = 0xC0000000;
};

// Draw flag: the terrain pictures are not drawn.
const unsigned long kDrawFlagNoTerrain = 0x4;

typedef MapDrawSettings (*MapDrawSettingsSource)();
// Null goes back to the display manager.
void SetMapDrawSettingsSource(MapDrawSettingsSource source);
MapDrawSettings GetMapDrawSettings();
