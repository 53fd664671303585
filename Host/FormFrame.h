#pragma once
// Loads the sample form through the window system and saves one painted frame as PNG.
#include <string>

class IBasicService;
class IRenderSystem;

// False when the form did not load or the frame could not be saved.
bool DrawFormFrame(IBasicService* hub, IRenderSystem* rs, const std::string& png);
