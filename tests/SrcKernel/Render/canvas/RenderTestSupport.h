#pragma once
// Shared by the canvas and bitmap tests: bitmaps over test textures, and pixel reads in
// canvas coordinates (origin top-left, y down) on the frame or on a saved PNG.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Engine/Image.h"
#include "Platform/GlTestSupport.h"
#include "SpriteBitmap.h"
#include "WCanvas.h"

namespace rendertest {

using gltest::Rgba;

// A texture whose pixel (x, y), y from the top, is f(x, y).
template <class F>
engine::Texture* PaintedTexture(int w, int h, F f) {
    std::vector<Rgba> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back(f(x, y));
    return gltest::MakeTexture(w, h, px);
}

inline boost::shared_ptr<SpriteBitmap> BitmapOf(engine::Texture* texture) {
    boost::shared_ptr<SpriteBitmap> b(new SpriteBitmap("", "test.png"));
    b->SetSprite(EngineObjectPtr<EngineSprite>(EngineSprite::createWithTexture(texture)));
    return b;
}

// A PNG file's pixels, top row first; empty when it cannot be read.
struct PngPixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    Rgba At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1, -1};
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

inline PngPixels ReadPng(const std::string& path) {
    PngPixels out;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return out;
    engine::AutoreleaseScope scope;
    engine::Image* image = engine::Image::create();
    if (!image->initWithData(bytes.data(), bytes.size(), engine::Image::PNG, 0, 0, 8, false)) return out;
    out.width = image->width();
    out.height = image->height();
    out.rgba.assign(image->data(), image->data() + image->dataSize());
    return out;
}

class CanvasTest : public gltest::GlTest {
protected:
    // The frame's pixel at canvas point (x, y) of the screen canvas.
    Rgba CanvasAt(int x, int y) { return At(x, m_screen.GetHeight() - 1 - y); }

    WCanvas m_screen;  // no render texture: draws into the frame
};

#define EXPECT_CANVAS(name, x, y, ...) EXPECT_TRUE(Near(name, CanvasAt(x, y), gltest::ToRgba(__VA_ARGS__)))

}  // namespace rendertest
