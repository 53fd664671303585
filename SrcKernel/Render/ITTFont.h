#pragma once
// A named font as the canvas draws through it: measures a text and draws it centred on
// a point in engine coordinates (y up).
#include <vector>

#include "XGeometry.h"

enum enFontType {
    FONT_TYPE_DEFAULT = 0,
    FONT_TYPE_SYSTEM = 1,  // every font the font manager makes
};

class ITTFont {
public:
    virtual long GetHeight() = 0;  // line height in pixels
    virtual bool IsBold() = 0;
    virtual bool IsItalic() = 0;
    virtual bool IsUnderline() = 0;
    virtual enFontType GetFontType() = 0;
    virtual long GetLength(const char* text) = 0;  // pixel width of the whole text
    virtual long GetTextWidth(const char* text, long length) = 0;
    // The width of every byte prefix of text[0, length): widths[n] = GetTextWidth(text, n)
    // for n in 0..length (length + 1 values). A font that can measures them in one pass.
    virtual void GetPrefixWidths(const char* text, long length, std::vector<int>& widths) {
        widths.assign(size_t(length > 0 ? length : 0) + 1, 0);
        for (long n = 0; n <= length; ++n) widths[size_t(n)] = int(GetTextWidth(text, n));
    }
    // clip: in pixels of the string's texture, origin top-left; null for none. The
    // results carry no meaning.
    virtual int DrawString(int x, int y, const char* text, WPixel colour, const XRect* clip, int alpha) = 0;
    virtual int DrawString(int x, int y, const char* text, WPixel colour, WPixel secondColour, const XRect* clip,
                           int alpha) = 0;

protected:
    ~ITTFont() {}
};
