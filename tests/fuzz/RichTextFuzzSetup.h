#pragma once
// For the rich-text fuzz targets: the window system, the tag handlers and a font of fixed
// metrics (8 pixels a character, 16 high) that the tag parser uses for every name.
#include <string>

#include <boost/shared_ptr.hpp>

#include "SrcClient/WndSys/WndTestSupport.h"
#include "XTagHandlerMgr.h"
#include "XTagParser.h"
#include "support/FixedFont.h"

struct RichTextFuzzSetup {
    RichTextFuzzSetup() : font(new FixedFont(8, 16, FONT_TYPE_SYSTEM, true)) {
        boost::shared_ptr<ITTFont> f = font;
        XTagParser::SetFontLookup([f](const std::string&) { return f; });
        XTagHandlerMgr::GetInstance()->Create();
    }
    WndSysFixture sys;
    boost::shared_ptr<ITTFont> font;
};
