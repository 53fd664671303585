#pragma once
// A frame of the render layer for the host: the sample animation sheet facing east and
// west with its attached particle effect, and a line of Latin and CJK text in the
// start-up fonts, drawn over a few paced frames and saved as PNG.
#include <string>

// samples: the samples folder; writable: the writable folder, where the sample sheet
// and particle list are copied as the first start copies packaged data; png: the file
// to write. False with the reason on stdout.
bool DrawAnimationFrame(const std::string& samples, const std::string& writable, const std::string& png);
