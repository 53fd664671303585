#pragma once
// Text drawn with a TrueType font file through FreeType: a texture of one line of UTF-8
// text, and the pixel width of a byte prefix of a text without drawing it.
//
// A text's width is the sum of its characters' advances in whole pixels, kerning between
// neighbours included: the width of a prefix is exactly where the pen stands after it in
// the text's texture, and a texture is exactly as wide as its text measures. Bytes of a
// character cut off by the prefix, invalid UTF-8 and control characters add nothing.
// Font files are read through the file utilities (so "assets/" paths work), loaded once
// per file and kept; calls may come from any thread.
#include <cstddef>
#include <string>

namespace engine {

class Texture;

// A texture (autoreleased) holding the text in white, its alpha the glyph coverage
// (premultiplied). The texture is the text's width and the face's line height
// (ascender to descender) at that size; null for an empty text, a text that measures
// 0 pixels, a font file that does not load or a size below 1.
Texture* CreateTextTexture(const std::string& text, const std::string& fontFile, float size);

// Pixel width of the first `bytes` bytes of `text` (a bound, not a terminator: the
// measure stops at the first zero byte too). 0 for a null text, no bytes, or a font
// file that does not load.
int MeasureTextWidth(const char* text, size_t bytes, const std::string& fontFile, float size);

// The widths of every byte prefix in one pass: widths[n] (for n in 0..bytes, so bytes + 1
// values) is MeasureTextWidth(text, n, fontFile, size). Answers the width of the whole.
int MeasureTextPrefixWidths(const char* text, size_t bytes, const std::string& fontFile, float size, int* widths);

// Line height in pixels of the face at that size (ascender to descender); 0 when the
// font file does not load.
int TextLineHeight(const std::string& fontFile, float size);

// Drops every loaded face (tests, shutdown).
void ReleaseFontFaces();

// The font file of the client's start-up fonts. A setting, so a build without the
// original font can name another; "StartupRes/Hiragino Sans GB W6.ttf" until set.
void SetStartupFontFile(const std::string& path);
std::string GetStartupFontFile();

}  // namespace engine
