#pragma once
// A font of equal glyphs for tests: each glyph is `advance` pixels wide. By default each
// byte is a glyph; with countCharacters each UTF-8 character is one. Draws nothing.
#include <cstring>

#include "ITTFont.h"

class FixedFont : public ITTFont {
public:
    explicit FixedFont(long advance = 6, long height = 10, enFontType type = FONT_TYPE_DEFAULT,
                       bool countCharacters = false)
        : m_advance(advance), m_height(height), m_type(type), m_countCharacters(countCharacters) {}
    virtual ~FixedFont() = default;

    // The characters in the first `bytes` bytes of a UTF-8 text (up to its end).
    static int Chars(const char* text, long bytes) {
        int n = 0;
        for (long k = 0; k < bytes && text[k]; ++k)
            if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) ++n;
        return n;
    }

    long GetHeight() override { return m_height; }
    bool IsBold() override { return false; }
    bool IsItalic() override { return false; }
    bool IsUnderline() override { return false; }
    enFontType GetFontType() override { return m_type; }
    long GetLength(const char* text) override {
        if (!text) return 0;
        return m_countCharacters ? m_advance * Chars(text, 1L << 30) : m_advance * long(std::strlen(text));
    }
    long GetTextWidth(const char* text, long length) override {
        if (!m_countCharacters) return m_advance * length;
        return text && length > 0 ? m_advance * Chars(text, length) : 0;
    }
    void GetPrefixWidths(const char* text, long length, std::vector<int>& widths) override {
        widths.assign(size_t(length > 0 ? length : 0) + 1, 0);
        long chars = 0;
        bool ended = !text;
        for (long n = 1; n <= length; ++n) {
            if (!m_countCharacters) {
                widths[size_t(n)] = int(m_advance * n);
                continue;
            }
            if (!ended && !text[n - 1]) ended = true;
            if (!ended && (static_cast<unsigned char>(text[n - 1]) & 0xC0) != 0x80) ++chars;
            widths[size_t(n)] = int(m_advance * chars);
        }
    }
    int DrawString(int, int, const char*, WPixel, const XRect*, int) override { return 0; }
    int DrawString(int, int, const char*, WPixel, WPixel, const XRect*, int) override { return 0; }

private:
    long m_advance;
    long m_height;
    enFontType m_type;
    bool m_countCharacters;
};
