#pragma once
// Loads the sample button form, opens it with its effect and saves frames of the
// opening and the settled form as PNG.
#include <string>

class IBasicService;
class IRenderSystem;

// Frames go to `folder` as "controls_open_NN.png" and "controls.png"; false when the
// form did not load or a frame could not be saved.
bool DrawControlsFrames(IBasicService* hub, IRenderSystem* rs, const std::string& folder);
