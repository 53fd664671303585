#pragma once
// Read-back of the bound framebuffer and PNG writing.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Called before every read-back, so draws still waiting above this layer go out first.
void SetBeforeReadBack(void (*hook)());

// RGBA pixels of the rectangle (x, y, w, h) of the bound framebuffer, GL's bottom-left
// origin, returned top row first (the order of an image file). Empty for a bad size.
std::vector<uint8_t> ReadFramebufferRGBA(int x, int y, int w, int h);

// Writes w x h RGBA pixels, top row first, as an 8-bit RGBA PNG file.
bool SavePngRGBA(const std::string& path, int w, int h, const uint8_t* rgba);

}  // namespace engine
