#pragma once
// Draws the sample pictures through the render system, the resource manager and a
// canvas, and saves the canvas as PNG.
#include <string>

class IBasicService;

// Needs a current GL context. False when nothing could be drawn or saved.
bool DrawPictureFrame(IBasicService* hub, const std::string& png);
