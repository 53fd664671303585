#pragma once
// Draws the sample map (its terrain and two static objects of the sample static table)
// through the map view and saves the frame as PNG.
#include <string>

class IRenderSystem;
class MapView;

// The sample map (1024 x 512, viewport 480 x 320 at (100, 50)) as the display manager's
// map view, empty or read from a map file; null when it could not be made.
MapView* CreateSampleMapView(IRenderSystem* rs, const std::string& mapFile = std::string());

// False when the map could not be made, its pictures did not load or nothing was saved.
bool DrawMapFrame(IRenderSystem* rs, const std::string& png);
