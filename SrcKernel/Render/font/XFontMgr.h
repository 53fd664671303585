#pragma once
// The client's named fonts, made once at start-up and handed out by name.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "ITTFont.h"

class XFontMgr {
public:
    struct stFontInfo {
        std::string name;
        std::string fontFile;
        int size;
        int style;  // 2 bold, 1 italic, 4 underline, 8 type 1
        boost::shared_ptr<ITTFont> font;
    };

    static XFontMgr* GetInstance();

    // Makes the start-up fonts from the engine's start-up font file setting, "system"
    // first (the default font); true when the default font exists.
    bool Create();
    // The first font of that exact name; the default font when none has it.
    boost::shared_ptr<ITTFont> GetFont(const char* name);
    boost::shared_ptr<ITTFont> GetDefaultFont() { return m_defaultFont; }
    stFontInfo* GetFontInfo(ITTFont* font);
    void ClearFontTextureCache();
    // An engine notification handler's form of ClearFontTextureCache.
    void listenBackToForeground(void* sender);

    boost::shared_ptr<ITTFont> __CreateFont(const char* name, const char* fontFile, int size, bool bold,
                                            bool italic, bool underline, enFontType type);

private:
    XFontMgr() = default;

    boost::shared_ptr<ITTFont> m_defaultFont;
    std::vector<stFontInfo> m_fonts;
};
