#pragma once
// Loads the sample controls form (a list box, a tree, an item slot and a progress bar),
// fills it and saves one painted frame as PNG.
#include <string>

class IBasicService;
class IRenderSystem;

// False when the form did not load or the frame could not be saved.
bool DrawListsFrame(IBasicService* hub, IRenderSystem* rs, const std::string& png);
