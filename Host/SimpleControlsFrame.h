#pragma once
// Loads the sample form of simple controls (labels, a marquee, a link, a check box, a
// radio, a slide bar, a static bitmap and a picture viewer) and saves it as PNG.
#include <string>

class IBasicService;
class IRenderSystem;

// False when the form did not load or the frame could not be saved.
bool DrawSimpleControlsFrame(IBasicService* hub, IRenderSystem* rs, const std::string& png);
