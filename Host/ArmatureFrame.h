#pragma once
// Draws the sample map with an armature creature on it and a window showing the sample
// creature's model, and saves the frame as PNG.
#include <string>

class IRenderSystem;

// False when the map, the armature creature or the model could not be made, or nothing
// was saved.
bool DrawArmatureFrame(IRenderSystem* rs, const std::string& png);
