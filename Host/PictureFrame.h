#pragma once
// Draws the sample pictures through the render system, the resource manager and a
// canvas, and saves the canvas as PNG.
#include <string>

class IBasicService;
class IRenderSystem;

// The screen parameters as the Java side reports them, then the render system over the
// hub. Needs a current GL context; null when it fails.
IRenderSystem* StartRenderSystem(IBasicService* hub);

// False when nothing could be drawn or saved.
bool DrawPictureFrame(IRenderSystem* rs, const std::string& png);
