#pragma once
// For paint pairs, once before timing: both sides' frames read back and compared, so a
// side that drew less, elsewhere or nothing at all is caught before a ratio is reported.
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Director.h"
#include "Gl/GlHeaders.h"
#include "XGeometry.h"
#include "Gl/FrameCapture.h"

namespace benchframe {

// The channels two frames must agree in (exactly); a side meant to differ in one leaves
// it out.
struct Channels {
    bool red = true, green = true, blue = true, alpha = true;
};

// What a side drew, for the pair's check: the vertices it handed to GL, textured ones
// apart. Draw calls are left out: how quads are batched is the side's own business.
struct Drawn {
    uint64_t vertices = 0, textured = 0;
    bool operator==(const Drawn& o) const { return vertices == o.vertices && textured == o.textured; }
};

inline Drawn DrawnOf(const engine::DrawCounts& d) { return Drawn{d.vertices, d.texturedVertices}; }

// What `draw` hands to GL between the canvas's begin (on black) and end, the frame finished.
template <class Canvas, class Draw>
Drawn DrawnOnCanvas(Canvas* canvas, Draw&& draw) {
    const engine::DrawCounts start = engine::GetDrawCounts();
    canvas->BeginDraw(WPixel(0, 0, 0));
    draw();
    canvas->EndDraw();
    glFinish();
    return DrawnOf(engine::GetDrawCounts() - start);
}

// The director's frame, RGBA top row first.
inline std::vector<uint8_t> ReadFrame() {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    return view ? view->readFramePixels() : std::vector<uint8_t>();
}

// A canvas's content (an ICanvas), RGBA top row first.
template <class Canvas>
std::vector<uint8_t> ReadCanvas(Canvas* canvas) {
    canvas->BeginDrawNoClear();
    std::vector<uint8_t> pixels = engine::ReadFramebufferRGBA(0, 0, canvas->GetWidth(), canvas->GetHeight());
    canvas->EndDraw();
    return pixels;
}

// Empty when the frames agree in the compared channels and the first one shows something
// other than its top-left pixel's colour; else what is wrong, with the first differing pixel.
inline std::string Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h,
                           const Channels& t = Channels()) {
    const size_t size = size_t(w) * size_t(h) * 4;
    if (a.size() != size || b.size() != size) return "a frame could not be read back";
    const bool compared[4] = {t.red, t.green, t.blue, t.alpha};
    size_t differ = 0, drawn = 0;
    std::string first;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t at = (size_t(y) * size_t(w) + size_t(x)) * 4;
            bool same = true, plain = true;
            for (int c = 0; c < 4; ++c) {
                plain = plain && a[at + size_t(c)] == a[size_t(c)];
                if (compared[c] && a[at + size_t(c)] != b[at + size_t(c)]) same = false;
            }
            drawn += !plain;
            if (same) continue;
            if (!differ++) {
                auto rgba = [&](const std::vector<uint8_t>& p) {
                    return "(" + std::to_string(p[at]) + "," + std::to_string(p[at + 1]) + "," +
                           std::to_string(p[at + 2]) + "," + std::to_string(p[at + 3]) + ")";
                };
                first = "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") from the top-left: " + rgba(a) +
                        " against " + rgba(b);
            }
        }
    }
    if (!drawn) return "the frame is empty";
    if (differ) return std::to_string(differ) + " pixels differ, the first at " + first;
    return std::string();
}

}  // namespace benchframe
