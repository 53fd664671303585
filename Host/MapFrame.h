#pragma once
// Draws the sample map (its terrain and two static objects of the sample static table)
// through the map view and saves the frame as PNG.
#include <string>

class IRenderSystem;

// False when the map could not be made, its pictures did not load or nothing was saved.
bool DrawMapFrame(IRenderSystem* rs, const std::string& png);
