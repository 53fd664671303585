/*
 * Draws and measures text in one font, keeping a sprite for each distinct string. DrawString gets
 * the sprite from GetRenderString, which renders the text on a cache miss, then sets clip, colour,
 * position and opacity, draws it, and ends with CheckFree to drop stale strings. Measuring goes
 * straight to the engine and leaves the cache alone. Create has to come first, as it supplies the
 * file and size used by both.
 */
#include "font/XFont.h"

#include <algorithm>
#include <cstring>

#include "Engine/Sprite.h"
#include "Engine/Texture.h"
#include "Engine/TtfText.h"

namespace {

// One sweep tick for every font: each 5-second period sweeps the first font to draw.
TTick g_lastSweep;
bool g_sweepStarted = false;

// A clip edge inside [low, limit]: past the limit gives the limit.
float ClipEdge(long edge, float low, float limit) {
    if (float(edge) > limit) return limit;
    return std::max(float(edge), low);
}

}  // namespace

engine::Color3B ToColor3B(WPixel colour) { return engine::Color3B(colour.red, colour.green, colour.blue); }

XFont::XFont() : m_type(enFontType(0)), m_bold(false), m_italic(false), m_underline(false), m_size(0) {}

XFont::~XFont() {}

// The cache is keyed by text alone and is not emptied here, so strings rendered earlier keep their
// old look until they are swept or ClearTextureCache is called.
bool XFont::Create(const std::string& fontFile, long size, bool bold, bool italic, bool underline,
                   enFontType type) {
    m_fontFile = fontFile;
    m_size = size;
    m_bold = bold;
    m_italic = italic;
    m_underline = underline;
    m_type = type;
    return true;
}

long XFont::GetHeight() { return m_size + 3; }

long XFont::GetTextWidth(const char* text, long length) {
    if (!text || !*text || length < 1) return 0;
    return engine::MeasureTextWidth(text, size_t(length), m_fontFile, float(m_size));
}

void XFont::GetPrefixWidths(const char* text, long length, std::vector<int>& widths) {
    // Sized and zeroed before any return: a length of 5 gives 6 entries, and a length of 0 or less
    // gives a single 0.
    widths.assign(size_t(length > 0 ? length : 0) + 1, 0);
    if (!text || !*text || length < 1) return;
    engine::MeasureTextPrefixWidths(text, size_t(length), m_fontFile, float(m_size), widths.data());
}

long XFont::GetLength(const char* text) {
    if (!text) return 0;
    return GetTextWidth(text, long(std::strlen(text)));
}

stRenderString* XFont::GetRenderString(const char* text) {
    if (!text || !*text) return nullptr;
    std::unordered_map<std::string, stRenderString>::iterator it = m_cache.find(text);
    if (it != m_cache.end()) {
        it->second.lastUse = XGetTickCount();
        return &it->second;
    }
    // Map elements stay in place when others are added, so the returned pointer holds until
    // CheckFree or ClearTextureCache erases this entry.
    stRenderString& entry = m_cache[text];
    engine::Texture* texture = engine::CreateTextTexture(text, m_fontFile, float(m_size));
    // A text whose texture could not be made gets a sprite without one and is cached too, so it is
    // not rendered again on every draw.
    EngineObjectPtr<EngineSprite> sprite(texture ? EngineSprite::createWithTexture(texture) : EngineSprite::create());
    sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    entry.sprite = sprite;
    entry.lastUse = XGetTickCount();
    return &entry;
}

int XFont::DrawString(int x, int y, const char* text, WPixel colour, const XRect* clip, int alpha) {
    return DrawString(x, y, text, colour, WPixel(66, 66, 66), clip, alpha);
}

// The second colour is ignored. The result is 0 whether or not anything was drawn.
int XFont::DrawString(int x, int y, const char* text, WPixel colour, WPixel, const XRect* clip, int alpha) {
    if (!text || !*text) return 0;
    stRenderString* entry = GetRenderString(text);
    if (!entry || !entry->sprite.Get()) return 0;
    EngineSprite* sprite = entry->sprite.Get();

    // The sprite is shared by every draw of this string, so its full rectangle is kept here and
    // put back after a clipped draw.
    const engine::Rect whole = sprite->getTextureRect();
    if (clip) {
        const float w = whole.size.width, h = whole.size.height;
        const float left = ClipEdge(clip->left, 0, w);
        const float top = ClipEdge(clip->top, 0, h);
        // Using left as the lower bound keeps the width from going negative: on a text 100 wide, a
        // clip from 30 to 10 gives 30 to 30, which is empty.
        const float right = ClipEdge(clip->right, left, w);
        const float bottom = ClipEdge(clip->bottom, top, h);
        sprite->setTextureRect(
            engine::Rect(whole.origin.x + left, whole.origin.y + top, right - left, bottom - top));
    }
    sprite->setColor(ToColor3B(colour));
    sprite->setPosition(float(x), float(y));
    sprite->setOpacity(uint8_t(alpha & 0xFF));
    sprite->visit();
    if (clip) sprite->setTextureRect(whole);

    // Runs last because a sweep erases entries; this one was stamped just now, so it survives.
    CheckFree();
    return 0;
}

void XFont::CheckFree() {
    const TTick now = XGetTickCount();
    // The first call only starts the period, so the first sweep comes at least 5 seconds later.
    if (!g_sweepStarted) {
        g_sweepStarted = true;
        g_lastSweep = now;
    }
    if (now - g_lastSweep < kSweepIntervalMs) return;
    g_lastSweep = now;
    for (std::unordered_map<std::string, stRenderString>::iterator it = m_cache.begin(); it != m_cache.end();) {
        // Age is tested only during a sweep: a string unused for 9 s stays until a later sweep of
        // this font.
        if (now - it->second.lastUse > kUnusedMs)
            it = m_cache.erase(it);
        else
            ++it;
    }
}

void XFont::ClearTextureCache() { m_cache.clear(); }
