#pragma once
// A test picture for the host: draws a frame of known shapes and saves it as PNG.
#include <string>

namespace engine {

// Draws one frame into the director's GL view (made at 320x240 when there is none)
// and saves it to `path`. Needs a current GL context. False when nothing could be
// drawn or saved.
bool DrawTestPicture(const std::string& path);

}  // namespace engine
