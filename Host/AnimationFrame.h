#pragma once
// A frame of the render layer for the host: the sample animation sheet facing east and
// west with its attached particle effect, and a line of Latin and CJK text in the
// start-up fonts, drawn over a few paced frames and saved as PNG.
#include <string>

// The sheet and its particle list are read from the writable folder, where the host's
// first-start copy put them. False with the reason on stderr.
bool DrawAnimationFrame(const std::string& png);
