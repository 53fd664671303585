#pragma once
// Walks the sample creature across the sample map and saves the frames as a PNG
// sequence: creature_00.png, creature_01.png, ... in the given folder.
#include <string>

class IRenderSystem;

// The number of frames saved; 0 when the map or the creature could not be made.
int DrawCreatureFrames(IRenderSystem* rs, const std::string& folder);
