/*
 * Copies a rectangle of the bound framebuffer into memory as top-down RGBA rows, and writes such
 * rows to a PNG file through libpng. What the read-back returns has the layout the PNG writer
 * expects, so a capture can be saved directly.
 */
#include "Gl/FrameCapture.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "Gl/EngineLog.h"
#include "Gl/GlHeaders.h"

namespace engine {

namespace {
void (*g_beforeReadBack)() = nullptr;
}

void SetBeforeReadBack(void (*hook)()) { g_beforeReadBack = hook; }

std::vector<uint8_t> ReadFramebufferRGBA(int x, int y, int w, int h) {
    // Comes before the size check, so the hook runs even when the answer is empty.
    if (g_beforeReadBack) g_beforeReadBack();
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return {};
    const size_t stride = size_t(w) * 4;
    std::vector<uint8_t> pixels(stride * size_t(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL gives the bottom row first.
    std::vector<uint8_t> row(stride);
    // Swaps rows from both ends inward: with h = 5, row 0 trades with 4 and 1 with 3, while row 2
    // stays.
    for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels.data() + size_t(top) * stride;
        uint8_t* b = pixels.data() + size_t(bottom) * stride;
        memcpy(row.data(), a, stride);
        memcpy(a, b, stride);
        memcpy(b, row.data(), stride);
    }
    return pixels;
}

bool SavePngRGBA(const std::string& path, int w, int h, const uint8_t* rgba) {
    if (w <= 0 || h <= 0 || !rgba) {
        LogError("png save %s: empty image", path.c_str());
        return false;
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        LogError("png save: cannot open %s", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = false;
    // libpng reports an error by jumping back here; setjmp then answers non-zero, the block is
    // skipped and ok is still false.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < h; ++y) png_write_row(png, rgba + size_t(y) * size_t(w) * 4);
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Buffered bytes may reach the disk only now, so a failed close also counts as a failed save.
    if (fclose(f) != 0) ok = false;
    if (!ok) LogError("png save: writing %s failed", path.c_str());
    return ok;
}

}  // namespace engine
