#pragma once
// Loads the sample chat form, fills its chat window with mark-up and saves one frame
// as PNG.
#include <string>

class IBasicService;
class IRenderSystem;

// False when the form did not load or the frame could not be saved.
bool DrawChatFrame(IBasicService* hub, IRenderSystem* rs, const std::string& png);
