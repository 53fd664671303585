#pragma once
// A font over one TrueType file and size: each distinct string is rendered once into a
// texture, kept in the font's cache with the sprite that shows it, and dropped after 10 s
// without a draw.
#include <string>
#include <unordered_map>

#include "Engine/Geometry.h"
#include "EngineObjectPtr.h"
#include "EngineTypes.h"
#include "ITTFont.h"
#include "TTick.h"

// The engine's three-byte colour of a 0xAARRGGBB word; the alpha is dropped.
engine::Color3B ToColor3B(WPixel colour);

struct stRenderString {
    TTick lastUse;  // 0 when made
    EngineObjectPtr<EngineSprite> sprite;
};

class XFont : public ITTFont {
public:
    XFont();
    virtual ~XFont();

    long GetHeight() override;
    bool IsBold() override { return m_bold; }
    bool IsItalic() override { return m_italic; }
    bool IsUnderline() override { return m_underline; }
    enFontType GetFontType() override { return m_type; }
    long GetLength(const char* text) override;
    long GetTextWidth(const char* text, long length) override;
    void GetPrefixWidths(const char* text, long length, std::vector<int>& widths) override;
    int DrawString(int x, int y, const char* text, WPixel colour, const XRect* clip, int alpha) override;
    int DrawString(int x, int y, const char* text, WPixel colour, WPixel secondColour, const XRect* clip,
                   int alpha) override;

    // Keeps the values; the font file is opened by the first rendered string.
    virtual bool Create(const std::string& fontFile, long size, bool bold, bool italic, bool underline,
                        enFontType type);
    virtual void ClearTextureCache();

    // The cache entry of a text, rendered when missing; null for a null or empty text.
    stRenderString* GetRenderString(const char* text);
    // Every 5 s (one tick shared by all fonts) drops this font's strings not drawn for
    // more than 10 s.
    void CheckFree();

    size_t GetCacheSize() const { return m_cache.size(); }
    const std::string& GetFontFile() const { return m_fontFile; }
    long GetSize() const { return m_size; }

    static constexpr int64_t kSweepIntervalMs = 5000;
    static constexpr int64_t kUnusedMs = 10000;

private:
    enFontType m_type;
    bool m_bold;
    bool m_italic;
    bool m_underline;
    std::unordered_map<std::string, stRenderString> m_cache;
    std::string m_fontFile;
    long m_size;
};
