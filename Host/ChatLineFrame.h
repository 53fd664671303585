#pragma once
// Types a line of Latin and CJK text through the engine's input method into the sample
// form's chat line, in front of the item link that the sample script put there, shows the
// line's mark-up in the chat window above it and saves one frame as PNG.
#include <string>

class IBasicService;
class IRenderSystem;

// False when the form did not load, the text did not reach the line, the line does not
// end with the script's link or the frame could not be saved.
bool DrawChatLineFrame(IBasicService* hub, IRenderSystem* rs, const std::string& png);
