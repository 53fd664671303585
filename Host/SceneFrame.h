#pragma once
// Draws the whole map stack of the sample data as the main loop does: the map with its
// terrain and static objects, two creatures and a magic effect with particles on it, then
// the screen effects over it (a screen magic and a fade that leaves a window clear).
#include <string>

class IRenderSystem;

// False when a part could not be made, did not load or nothing was saved.
bool DrawSceneFrame(IRenderSystem* rs, const std::string& png);
