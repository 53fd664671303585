#pragma once
// For the edit tests: a font that measures UTF-8 characters (not bytes), and a fixture
// with a stepped timer axis, the window system and edits made in code.
#include <string>

#include "ITTFont.h"
#include "SrcClient/WndSys/ControlsTestSupport.h"
#include "XEdit.h"

// Every character is 6 pixels wide, whatever its byte count; lines are 10 pixels high.
class CharFont final : public ITTFont {
public:
    static long Chars(const char* text, long length) {
        long n = 0;
        for (long i = 0; i < length && text[i]; ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
        return n;
    }
    long GetHeight() override { return 10; }
    bool IsBold() override { return false; }
    bool IsItalic() override { return false; }
    bool IsUnderline() override { return false; }
    enFontType GetFontType() override { return FONT_TYPE_DEFAULT; }
    long GetLength(const char* text) override { return 6 * Chars(text, 1L << 30); }
    long GetTextWidth(const char* text, long length) override { return 6 * Chars(text, length); }
    int DrawString(int, int, const char*, WPixel, const XRect*, int) override { return 0; }
    int DrawString(int, int, const char*, WPixel, WPixel, const XRect*, int) override { return 0; }
};

class EditFixture {
public:
    EditFixture() : font(new CharFont()) { sys.desktop->SetSysFont(font); }

    // An edit on the desktop, margin 2 (the built-in value), line pitch 12.
    boost::shared_ptr<XEdit> Make(const XRect& rect, bool multiLine = false, bool wrap = false,
                                  XWindow* parent = nullptr) {
        boost::shared_ptr<XEdit> e(new XEdit());
        e->Create(parent ? parent : sys.desktop, 1);
        e->SetMultiLine(multiLine);
        e->SetAutoWrap(wrap);
        e->SetWindowRect(rect);
        return e;
    }
    // Types UTF-16 units one at a time, as the desktop hands them over.
    static void Type(XEdit& e, const std::u16string& units) {
        for (char16_t u : units) e.OnChar(u);
    }

    SteppedTimeAxis axis;  // outlives the windows, whose destructors kill their timers
    WndSysFixture sys;
    boost::shared_ptr<ITTFont> font;
};
