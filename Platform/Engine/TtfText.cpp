/*
 * Measures text and renders it into textures with FreeType. Each public call locks the shared
 * fonts, gets a face at the wanted size from FaceAt, and lets Layout turn UTF-8 into glyphs and
 * pen positions. Measuring stops at the width; CreateTextTexture also renders the placed glyphs
 * into a pixel buffer and uploads it. Faces, their file bytes and glyph advances stay cached until
 * ReleaseFontFaces.
 */
#include "Engine/TtfText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Engine/FileUtils.h"
#include "Engine/Image.h"
#include "Engine/Texture.h"
#include "Gl/EngineLog.h"

namespace engine {

namespace {

constexpr int kMaxTextTextureSide = 16384;

struct Face {
    FT_Face face = nullptr;
    std::unique_ptr<unsigned char[]> data;  // FreeType reads the face from here
    // Advance in pixels by (size in 1/64 pixel, glyph index).
    std::unordered_map<uint64_t, int> advances;
    // Size last set on the face, in 1/64 pixel. FaceAt accepts sizes from 1 up, which is 64 here,
    // so the initial 0 never matches and the first use sets the size.
    FT_F26Dot6 currentSize = 0;
};

// The mutex guards all the other members, and also the current size and glyph slot inside each
// face, which every load overwrites.
struct Fonts {
    std::mutex mutex;
    FT_Library library = nullptr;
    std::map<std::string, std::unique_ptr<Face>> faces;  // null entry: the file did not load
    std::string startupFont = "StartupRes/Hiragino Sans GB W6.ttf";

    ~Fonts() { clear(); }
    // The order matters: faces are closed while their file bytes still exist, then the bytes are
    // freed, and the library goes last.
    void clear() {
        for (auto& f : faces)
            if (f.second && f.second->face) FT_Done_Face(f.second->face);
        faces.clear();
        if (library) FT_Done_FreeType(library);
        library = nullptr;
    }
};

Fonts& GetFonts() {
    static Fonts fonts;
    return fonts;
}

// The face of a file at a size, or null; the fonts' mutex is held.
Face* FaceAt(Fonts& fonts, const std::string& file, float size) {
    // Written as a negation so that NaN is refused too.
    if (!(size >= 1) || size > 4096) return nullptr;
    auto it = fonts.faces.find(file);
    if (it == fonts.faces.end()) {
        std::unique_ptr<Face> face;
        // A failed start is not remembered, so the next call tries again; a font file that fails
        // is stored as null and not read again.
        if (!fonts.library && FT_Init_FreeType(&fonts.library) != 0) {
            fonts.library = nullptr;
            LogError("FreeType does not start");
            return nullptr;
        }
        unsigned long bytes = 0;
        unsigned char* raw = FileUtils::getInstance()->getFileData(file.c_str(), "rb", &bytes);
        if (raw) {
            face.reset(new Face);
            face->data.reset(raw);
            // FreeType does not copy the bytes, so the Face owns them for as long as the face is
            // open. On failure the reset frees them.
            if (FT_New_Memory_Face(fonts.library, raw, FT_Long(bytes), 0, &face->face) != 0) {
                face.reset();
            }
        }
        if (!face) LogError("font file does not load: %s", file.c_str());
        it = fonts.faces.emplace(file, std::move(face)).first;
    }
    Face* f = it->second.get();
    if (!f) return nullptr;
    // At 72 dpi a point is a pixel, so a size of 12.5 becomes 800 and means 12.5 pixels.
    const FT_F26Dot6 size64 = FT_F26Dot6(std::lround(size * 64));
    if (f->currentSize != size64) {
        if (FT_Set_Char_Size(f->face, 0, size64, 72, 72) != 0) return nullptr;
        f->currentSize = size64;
    }
    return f;
}

// Next code point of text[i, end); advances i. -1 for a byte that starts no complete,
// valid character (it is skipped alone).
int32_t NextCodePoint(const unsigned char* text, size_t end, size_t& i) {
    const unsigned char c = text[i];
    size_t len = 0;
    int32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        // Stray continuation bytes end here, as do 0xC0, 0xC1 and 0xF5 upwards, which can start no
        // valid character.
        ++i;
        return -1;
    }
    if (end - i < len) {
        ++i;
        return -1;
    }
    for (size_t k = 1; k < len; ++k) {
        const unsigned char cc = text[i + k];
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest code point for each length, indexed by len. It refuses overlong forms: E0 80 80
    // decodes to 0, below 0x800.
    static const int32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += len;
    return cp;
}

// One placed character: its glyph and the pen position before it.
struct Placed {
    FT_UInt glyph;
    int penX;
};

// Lays out the first `bytes` bytes; answers the width. With `prefix`, also the width of
// each byte prefix (bytes + 1 values): a character cut by a prefix adds nothing to it.
// The fonts' mutex is held.
int Layout(Face& f, const char* text, size_t bytes, std::vector<Placed>* placed, int* prefix = nullptr) {
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
    size_t end = 0;
    while (end < bytes && t[end]) ++end;
    const bool kerning = FT_HAS_KERNING(f.face);
    int pen = 0;
    FT_UInt prev = 0;
    if (prefix) prefix[0] = 0;
    for (size_t i = 0; i < end;) {
        const size_t from = i;
        const int32_t cp = NextCodePoint(t, end, i);
        // Offsets inside a character get the width before it. With the pen at 7, a two-byte
        // character leaves 7 at its middle offset, and its own advance counts only from its end.
        if (prefix)
            for (size_t c = from + 1; c < i; ++c) prefix[c] = std::max(pen, 0);
        // The -1 for an invalid byte is below 0x20, so one test covers both. prev is kept, so
        // kerning still applies between the characters on either side.
        if (cp < 0x20 || cp == 0x7F) {  // invalid bytes and control characters
            if (prefix) prefix[i] = std::max(pen, 0);
            continue;
        }
        const FT_UInt glyph = FT_Get_Char_Index(f.face, FT_ULong(cp));
        // Glyph 0 is the font's missing-character glyph: it is placed and advances the pen but
        // takes no part in kerning.
        if (kerning && prev && glyph) {
            FT_Vector delta;
            if (FT_Get_Kerning(f.face, prev, glyph, FT_KERNING_DEFAULT, &delta) == 0) pen += int(delta.x >> 6);
        }
        if (placed) placed->push_back({glyph, pen});
        // The size fills the high 32 bits and the glyph the low 32, so one map serves every size
        // of the face.
        const uint64_t key = (uint64_t(f.currentSize) << 32) | glyph;
        auto it = f.advances.find(key);
        int advance = 0;
        if (it != f.advances.end()) {
            advance = it->second;
        } else {
            // Rounds to the nearest pixel: 650 gives 10 and 680 gives 11. A glyph that does not
            // load is cached with an advance of 0.
            if (FT_Load_Glyph(f.face, glyph, FT_LOAD_DEFAULT) == 0)
                advance = int((f.face->glyph->advance.x + 32) >> 6);
            f.advances.emplace(key, advance);
        }
        pen += advance;
        prev = glyph;
        if (prefix) prefix[i] = std::max(pen, 0);
    }
    if (prefix)
        for (size_t c = end + 1; c <= bytes; ++c) prefix[c] = std::max(pen, 0);  // past a zero byte
    return std::max(pen, 0);
}

// The descender is negative below the baseline, so subtracting adds it. Adding 63 rounds up: 900
// and -250 make 1150, which gives 18 pixels.
int LineHeight(const Face& f) {
    const FT_Size_Metrics& m = f.face->size->metrics;
    return int((m.ascender - m.descender + 63) >> 6);
}

}  // namespace

int MeasureTextWidth(const char* text, size_t bytes, const std::string& fontFile, float size) {
    if (!text || !bytes) return 0;
    Fonts& fonts = GetFonts();
    std::lock_guard<std::mutex> lock(fonts.mutex);
    Face* f = FaceAt(fonts, fontFile, size);
    return f ? Layout(*f, text, bytes, nullptr) : 0;
}

// widths needs room for bytes + 1 values. They are zeroed first, so an unusable font or null text
// leaves zeros rather than old contents.
int MeasureTextPrefixWidths(const char* text, size_t bytes, const std::string& fontFile, float size, int* widths) {
    if (!widths) return 0;
    std::fill(widths, widths + bytes + 1, 0);
    if (!text || !bytes) return 0;
    Fonts& fonts = GetFonts();
    std::lock_guard<std::mutex> lock(fonts.mutex);
    Face* f = FaceAt(fonts, fontFile, size);
    return f ? Layout(*f, text, bytes, nullptr, widths) : 0;
}

int TextLineHeight(const std::string& fontFile, float size) {
    Fonts& fonts = GetFonts();
    std::lock_guard<std::mutex> lock(fonts.mutex);
    Face* f = FaceAt(fonts, fontFile, size);
    return f ? LineHeight(*f) : 0;
}

Texture* CreateTextTexture(const std::string& text, const std::string& fontFile, float size) {
    if (text.empty()) return nullptr;
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    {
        // The block ends the lock before the GL upload. Layout and rendering share one lock
        // because another call could change the face's size between them.
        Fonts& fonts = GetFonts();
        std::lock_guard<std::mutex> lock(fonts.mutex);
        Face* f = FaceAt(fonts, fontFile, size);
        if (!f) return nullptr;
        std::vector<Placed> placed;
        width = Layout(*f, text.data(), text.size(), &placed);
        height = LineHeight(*f);
        // Text made only of control characters or invalid bytes has no width and gives no texture.
        if (width <= 0 || height <= 0) return nullptr;
        // A font file's metrics can ask for any size: a texture past the picture budget
        // or past what GL makes on a side is refused before its pixels are allocated.
        if (width > kMaxTextTextureSide || height > kMaxTextTextureSide ||
            uint64_t(width) * uint64_t(height) > Image::maxPixels()) {
            LogError("text texture of %d x %d pixels refused (font %s)", width, height, fontFile.c_str());
            return nullptr;
        }
        const int baseline = int((f->face->size->metrics.ascender + 63) >> 6);
        pixels.assign(size_t(width) * size_t(height) * 4, 0);
        for (const Placed& p : placed) {
            // Rendering reuses the face's single glyph slot, so the bitmap must be copied out
            // before the next load.
            if (FT_Load_Glyph(f->face, p.glyph, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = f->face->glyph;
            const FT_Bitmap& bm = g->bitmap;
            const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
            if (!mono && bm.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
            const int x0 = p.penX + g->bitmap_left, y0 = baseline - g->bitmap_top;
            for (int row = 0; row < int(bm.rows); ++row) {
                const int y = y0 + row;
                if (y < 0 || y >= height) continue;
                // pitch is the byte step between rows; it may exceed the width and is signed,
                // hence the signed product.
                const unsigned char* src = bm.buffer + ptrdiff_t(row) * bm.pitch;
                for (int col = 0; col < int(bm.width); ++col) {
                    const int x = x0 + col;
                    if (x < 0 || x >= width) continue;  // overhang past the measured box is cut
                    // Mono bitmaps hold eight pixels a byte, highest bit first: column 10 is byte
                    // 1, shifted right by 5.
                    const unsigned v = mono ? ((src[col >> 3] >> (7 - (col & 7))) & 1) * 255u : src[col];
                    unsigned char* d = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
                    // The larger coverage wins where glyphs overlap, so a neighbour's empty pixels
                    // cannot erase ink. All four channels get it, which is white premultiplied by
                    // alpha.
                    const unsigned char a = static_cast<unsigned char>(std::max<unsigned>(d[3], v));
                    d[0] = d[1] = d[2] = d[3] = a;
                }
            }
        }
    }
    Texture* t = Texture::create();
    if (!t || !t->initWithData(pixels.data(), PF_RGBA8888, width, height, Size(float(width), float(height))))
        return nullptr;
    // Must follow initWithData, which resets the flag to false.
    t->setPremultipliedAlpha(true);
    return t;
}

// Also forgets files that failed to load, so they are tried again. The startup font path is kept.
void ReleaseFontFaces() {
    Fonts& fonts = GetFonts();
    std::lock_guard<std::mutex> lock(fonts.mutex);
    fonts.clear();
}

void SetStartupFontFile(const std::string& path) {
    Fonts& fonts = GetFonts();
    std::lock_guard<std::mutex> lock(fonts.mutex);
    fonts.startupFont = path;
}

// Returns a copy, since a reference would be read after the lock is gone.
std::string GetStartupFontFile() {
    Fonts& fonts = GetFonts();
    std::lock_guard<std::mutex> lock(fonts.mutex);
    return fonts.startupFont;
}

}  // namespace engine
