/*
 * Builds a fixed set of sized fonts from one font file and keeps a record of each, so that a font
 * can be found by name and a record by font pointer. Create fills the list through __CreateFont; a
 * lookup made before that gets an empty pointer. Records are added but not removed, so a name
 * keeps its font.
 */
#include "font/XFontMgr.h"

#include <cstring>

#include "Engine/TtfText.h"
#include "ITrace.h"
#include "font/XFont.h"

namespace {

struct StartupFont {
    const char* name;
    int size;
};

const StartupFont kStartupFonts[] = {
    {"system", 18},   {"system14", 14}, {"system16", 16}, {"system20", 20}, {"system22", 22},
    {"system24", 24}, {"system30", 30}, {"system36", 36}, {"system42", 42},
};

}  // namespace

XFontMgr* XFontMgr::GetInstance() {
    static XFontMgr instance;
    return &instance;
}

bool XFontMgr::Create() {
    const std::string file = engine::GetStartupFontFile();
    for (const StartupFont& f : kStartupFonts) {
        // A size that fails to load is skipped: if "system" fails, "system14" becomes the default
        // and Create still succeeds.
        boost::shared_ptr<ITTFont> font = __CreateFont(f.name, file.c_str(), f.size, false, false, false, FONT_TYPE_SYSTEM);
        if (!m_defaultFont) m_defaultFont = font;
    }
    return !!m_defaultFont;
}

boost::shared_ptr<ITTFont> XFontMgr::GetFont(const char* name) {
    if (name) {
        for (const stFontInfo& info : m_fonts)
            if (info.name == name) return info.font;
    }
    return m_defaultFont;
}

// The result points into the vector's storage, so a later __CreateFont may invalidate it.
XFontMgr::stFontInfo* XFontMgr::GetFontInfo(ITTFont* font) {
    for (stFontInfo& info : m_fonts)
        if (info.font.get() == font) return &info;
    return nullptr;
}

void XFontMgr::ClearFontTextureCache() {
    // The cast holds because __CreateFont, the one place that fills the list, stores XFont
    // objects.
    for (stFontInfo& info : m_fonts) static_cast<XFont*>(info.font.get())->ClearTextureCache();
}

void XFontMgr::listenBackToForeground(void*) { ClearFontTextureCache(); }

boost::shared_ptr<ITTFont> XFontMgr::__CreateFont(const char* name, const char* fontFile, int size, bool bold,
                                                  bool italic, bool underline, enFontType type) {
    boost::shared_ptr<XFont> font(new XFont());
    if (!font->Create(fontFile ? fontFile : "", size, bold, italic, underline, type)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("fail to load font %s", name ? name : "");
        return boost::shared_ptr<ITTFont>();
    }
    // The flags add up: a bold system font gets 2 + 8 = 10.
    int style = (bold ? 2 : 0) | (italic ? 1 : 0) | (underline ? 4 : 0) | (type == FONT_TYPE_SYSTEM ? 8 : 0);
    m_fonts.push_back(stFontInfo{name ? name : "", fontFile ? fontFile : "", size, style, font});
    return font;
}
