#pragma once
// A frame of the engine's text and particles for the host: a sample particle effect and
// a line of Latin and CJK text in the start-up font, saved as PNG.
#include <string>

#include "Engine/Geometry.h"

// The free font the host's sample data uses in place of the app's start-up font.
extern const char kHostSampleFont[];

// The 320 x 240 view the host's frames are drawn in, made on first use; its size.
engine::Size UseHostView();

// samples: the samples folder; png: the file to write. False with the reason on stderr.
bool DrawEffectFrame(const std::string& samples, const std::string& png);
