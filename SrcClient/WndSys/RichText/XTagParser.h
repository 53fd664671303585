#pragma once
// Reads one mark-up text into rich-text items: plain text becomes text items in the
// current style, each "#(name,argument,key=value,...)" tag goes to the handler
// registered under its name, and keys between back-quotes stand for language texts.
// The style state lives as long as the parser, across parses.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "ITTFont.h"
#include "XItem.h"

class IXPageModelController;
class XColumn;
class XHtmlControl;
class XItemEx;
class XItemLinkText;
class XLine;

class XTag {
public:
    std::string GetProperty(const std::string& key) const;
    int GetPropertyInt32(const std::string& key, int defaultValue) const;
    // Empty gives the default; otherwise whether the number is not 0.
    bool GetPropertyBool(const std::string& key, bool defaultValue) const;

    std::string name;
    std::string argument;
    std::vector<std::pair<std::string, std::string>> pairs;
};

class XTagParser {
public:
    // How the parser finds a font by name; the font manager unless replaced.
    typedef std::function<boost::shared_ptr<ITTFont>(const std::string&)> FontLookup;
    static void SetFontLookup(FontLookup lookup);

    XTagParser();
    virtual ~XTagParser();
    void Reset();

    bool Parse(const std::string& text, XHtmlControl* control, IXPageModelController* listener);
    bool ParseTag();
    bool ParseText(const std::string& text, int colorSelector);
    // Takes the group: it is placed with the new link text, or released when no link
    // is made (an empty text, no font) or the group is refused.
    XItemLinkText* ParseLinkText(const std::string& text, XItemEx* group, WPixel color);
    bool ParseTimerText(const std::string& text, int seconds, XItemEx* group);

    // For the tag handlers. AddItem owns the item from here on: false when it was
    // refused (and released).
    bool AddItem(XItem* item);
    XLine* AddEmptyLine();
    // Empty lines that br tags may still make in this text: one text makes at most
    // kMaxBreakLines of them, however many it asks for.
    enum { kMaxBreakLines = 500 };
    int TakeBreakLines(int wanted);
    void AddLine(XLine* line);
    XLine* GetLastLine();
    void BeginColumnMode(XColumn* column);
    void EndColumnMode();
    IXPageModelController* GetListener() const { return m_listener; }
    XColumn* GetColumn() const { return m_column; }

    void SetColor(WPixel c) { Set(m_color, m_prevColor, c); }
    void RestoreColor() { m_color = m_prevColor; }
    void SetTxtBckColor(WPixel c) { Set(m_backColor, m_prevBackColor, c); }
    void RestoreTxtBckColor() { m_backColor = m_prevBackColor; }
    void SetFont(const std::string& name) { Set(m_fontName, m_prevFontName, name); }
    void RestoreFont() { m_fontName = m_prevFontName; }
    void SetFontSize(long n) { Set(m_fontSize, m_prevFontSize, int32_t(n)); }
    void RestoreFontSize() { m_fontSize = m_prevFontSize; }
    void SetBold(bool on) { Set(m_bold, m_prevBold, on); }
    void RestoreBold() { m_bold = m_prevBold; }
    void SetItalic(bool on) { Set(m_italic, m_prevItalic, on); }
    void RestoreItalic() { m_italic = m_prevItalic; }
    void SetUnderline(bool on) { Set(m_underline, m_prevUnderline, on); }
    void RestoreUnderline() { m_underline = m_prevUnderline; }
    void SetOutline(bool on) { Set(m_outline, m_prevOutline, on); }
    void RestoreOutline() { m_outline = m_prevOutline; }
    void SetHorzAlign(enHorzAlign a) { m_align = a; }
    void SetLineSpace(long s) { m_lineSpace = int32_t(s); }
    bool GetFontType() const { return m_outline; }
    void SkipBlank();

    WPixel GetColor() const { return m_color; }
    WPixel GetTxtBckColor() const { return m_backColor; }
    const std::string& GetFontName() const { return m_fontName; }
    int GetFontSize() const { return m_fontSize; }
    bool GetBold() const { return m_bold; }
    bool GetItalic() const { return m_italic; }
    bool GetUnderline() const { return m_underline; }
    enHorzAlign GetHorzAlign() const { return m_align; }
    int GetLineSpace() const { return m_lineSpace; }

private:
    template <class T>
    static void Set(T& current, T& previous, const T& value) {
        previous = current;
        current = value;
    }
    char Peek() const;
    boost::shared_ptr<ITTFont> FindFont() const;

    std::string m_source;
    XHtmlControl* m_control;
    XColumn* m_column;
    IXPageModelController* m_listener;
    int32_t m_position;
    int32_t m_breakLines;  // made by br tags in the current text
    bool m_breakCut;       // a br tag of the current text was cut
    WPixel m_color, m_prevColor;
    WPixel m_linkColor;
    WPixel m_rolloverColor;
    WPixel m_backColor, m_prevBackColor;
    std::string m_fontName, m_prevFontName;
    bool m_bold, m_prevBold;
    bool m_underline, m_prevUnderline;
    bool m_italic, m_prevItalic;
    int32_t m_fontSize, m_prevFontSize;
    bool m_outline, m_prevOutline;
    enHorzAlign m_align;
    int32_t m_lineSpace;
};
