#pragma once
// Types a line of Latin and CJK text into the sample form's chat line through the
// engine's input method, adds a link, shows the line's mark-up in the chat window above
// it and saves one frame as PNG.
#include <string>

class IBasicService;
class IRenderSystem;

// False when the form did not load, the text did not reach the line or the frame could
// not be saved.
bool DrawChatLineFrame(IBasicService* hub, IRenderSystem* rs, const std::string& png);
