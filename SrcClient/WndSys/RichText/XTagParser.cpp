/*
 * Reads marked-up text and builds items from it for an XHtmlControl. Parse walks m_source with
 * m_position, sends plain runs to ParseText and leaves each tag to ParseTag, whose handler calls
 * back into this parser to change the style or add content. New items go into the open column if
 * there is one, otherwise to the control. The control is known only while Parse runs, whereas the
 * style carries over to the next text until Reset is called.
 */
#include "XTagParser.h"

#include <algorithm>

#include "ITrace.h"
#include "LanguageMsg.h"
#include "StringUtil.h"
#include "XHtmlControl.h"
#include "XLine.h"
#include "XTagHandler.h"
#include "XTagHandlerMgr.h"
#include "font/XFontMgr.h"

namespace {
// One lookup is shared by all parsers. As a static inside the function it is built on first use,
// whatever the start-up order of other globals.
XTagParser::FontLookup& Lookup() {
    static XTagParser::FontLookup s_lookup;
    return s_lookup;
}
}  // namespace

// ---- XTag

std::string XTag::GetProperty(const std::string& key) const {
    // The first pair with the key wins. A missing key and an empty value both give an empty
    // string, so the two getters below use their default for "frame=" just as for no frame at all.
    for (const auto& p : pairs)
        if (p.first == key) return p.second;
    return std::string();
}

int XTag::GetPropertyInt32(const std::string& key, int defaultValue) const {
    const std::string v = GetProperty(key);
    return v.empty() ? defaultValue : StringUtil::ToInt(v);
}

bool XTag::GetPropertyBool(const std::string& key, bool defaultValue) const {
    const std::string v = GetProperty(key);
    return v.empty() ? defaultValue : StringUtil::ToInt(v) != 0;
}

// ---- XTagParser

void XTagParser::SetFontLookup(FontLookup lookup) { Lookup() = std::move(lookup); }

XTagParser::XTagParser() : m_control(nullptr), m_column(nullptr), m_listener(nullptr), m_breakLines(0), m_breakCut(false) {
    Reset();
}

XTagParser::~XTagParser() { ReleaseItem(m_column); }

// Sets each current value and its previous one alike, so nothing from an earlier text is left to
// restore. The control, the column and the count of empty lines are not touched here.
void XTagParser::Reset() {
    m_source.clear();
    m_position = 0;
    m_color = m_prevColor = WPixel(255, 255, 255);
    m_linkColor = WPixel(255, 93, 29);
    m_rolloverColor = WPixel(0, 255, 0);
    m_backColor = m_prevBackColor = WPixel(uint32_t(0));
    m_fontName = m_prevFontName = "system";
    m_bold = m_prevBold = false;
    m_underline = m_prevUnderline = false;
    m_italic = m_prevItalic = false;
    m_fontSize = m_prevFontSize = 18;
    m_outline = m_prevOutline = false;
    m_align = HA_LEFT;
    m_lineSpace = 2;
}

// A lookup that has been set replaces the font manager completely; if it finds nothing, the
// manager is not asked.
boost::shared_ptr<ITTFont> XTagParser::FindFont() const {
    if (Lookup()) return Lookup()(m_fontName);
    return XFontMgr::GetInstance()->GetFont(m_fontName.c_str());
}

char XTagParser::Peek() const {
    // A position past the end reads as NUL, which ParseTag relies on when a text stops right after
    // '#' and it steps beyond the end. A NUL inside the text ends the parsing in the same way.
    return m_position >= 0 && size_t(m_position) < m_source.size() ? m_source[size_t(m_position)] : '\0';
}

void XTagParser::SkipBlank() {
    while (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n') ++m_position;
}

bool XTagParser::Parse(const std::string& text, XHtmlControl* control, IXPageModelController* listener) {
    m_source = text;
    m_control = control;
    m_listener = listener;
    m_position = 0;
    m_breakLines = 0;
    m_breakCut = false;
    std::string run, key;
    bool keyMode = false;
    for (;;) {
        const char c = Peek();
        if (c == '\0') break;
        if (c == '#') {
            // Text before a tag is added first, so that it keeps its place and the style in force
            // before the tag.
            if (!run.empty()) {
                ParseText(run, CV_CURRENT);
                run.clear();
            }
            ++m_position;
            ParseTag();
            // A key still open when a tag starts is dropped, and its characters are not shown.
            keyMode = false;
            key.clear();
            continue;
        }
        ++m_position;
        if (c == '`') {
            if (!keyMode) {
                // A back-quote closes a key only once the key has characters: in "``name`" the
                // second is passed over and "name" is looked up. The message joins the plain run
                // without being scanned again, so a '#' in it starts no tag.
                keyMode = true;
            } else if (!key.empty()) {
                run += LanguageMsg::GetInstance()->GetMsg(key);
                keyMode = false;
                key.clear();
            }
        } else if (keyMode) {
            key += c;
        } else {
            run += c;
        }
    }
    // The result covers just the text after the last tag, so a text that ends with a tag gives
    // false.
    const bool result = ParseText(run, CV_CURRENT);
    // A column never closed is not shown.
    ReleaseItem(m_column);
    m_column = nullptr;
    m_control = nullptr;
    return result;
}

// Starts just behind the '#'. In #(font,song,size=14) the name is "font", the argument "song", and
// size with 14 becomes a pair.
bool XTagParser::ParseTag() {
    const char open = Peek();
    ++m_position;
    // The character after '#' is already consumed, so neither of the two is shown.
    if (open != '(') return false;
    XTag tag;
    std::string field;
    bool quoted = false;
    for (;;) {
        const char c = Peek();
        ++m_position;
        // A tag without its closing bracket uses up the rest of the text and reaches no handler.
        if (c == '\0') return false;
        // A doubled caret switches quoting on or off anywhere in a field and is not kept itself,
        // so color=^^255,0,0^^ stays one field. A single one is an ordinary character.
        if (c == '^' && Peek() == '^') {
            quoted = !quoted;
            ++m_position;
            continue;
        }
        if (!quoted && (c == ',' || c == ')')) {
            if (tag.name.empty()) {
                tag.name = field;
            } else if (tag.argument.empty()) {
                tag.argument = field;
            } else {
                // Split at the first equals sign, so userdata=a=b gives the value "a=b". A field
                // without one becomes a key with an empty value.
                const size_t eq = field.find('=');
                if (eq == std::string::npos)
                    tag.pairs.emplace_back(field, std::string());
                else
                    tag.pairs.emplace_back(field.substr(0, eq), field.substr(eq + 1));
            }
            field.clear();
            if (c == ')') break;
            continue;
        }
        field += c;
    }
    // m_position is already behind the closing bracket, so Parse goes on there whatever the
    // handler returns. A tag with no handler shows nothing.
    XTagHandler* handler = XTagHandlerMgr::GetInstance()->GetHandler(tag.name);
    return handler ? handler->Handle(this, tag) : false;
}

bool XTagParser::ParseText(const std::string& text, int colorSelector) {
    if (text.empty()) return false;
    boost::shared_ptr<ITTFont> font = FindFont();
    // The font is checked before the item is created, so there is nothing to release on failure.
    if (!font) return false;
    XItemText* item = new XItemText();
    item->SetText(text.c_str());
    if (colorSelector == CV_CURRENT) item->SetTextColor(m_color);
    item->SetTextBckColor(m_backColor);
    item->SetFont(font);
    AddItem(item);
    return true;
}

// Takes over the group in every case. The returned link belongs to the group and is null if the
// group was dropped or refused.
XItemLinkText* XTagParser::ParseLinkText(const std::string& text, XItemEx* group, WPixel color) {
    if (!group) return nullptr;
    // Empty text skips the font search and counts as having no font, so both failures share one
    // release.
    boost::shared_ptr<ITTFont> font = text.empty() ? boost::shared_ptr<ITTFont>() : FindFont();
    if (!font) {
        ReleaseItem(group);  // an empty link is dropped
        return nullptr;
    }
    const std::string underline = group->GetProperty("underline");
    const int style = underline.empty() ? 0 : StringUtil::ToInt(underline);
    XItemLinkText* link = new XItemLinkText();
    link->SetUnderlineType(enLinkUnderlineType(style));
    link->SetRolloverColor(m_rolloverColor);
    link->SetText(text.c_str());
    link->SetTextColor(color);
    link->SetChoosenColor(color);
    link->SetNotVisitedColor(color);
    link->SetVisitedColor(m_linkColor);
    link->SetFont(font);
    group->AddItem(link);
    // A refused group is released with its link by the control.
    return AddItem(group) ? link : nullptr;
}

bool XTagParser::ParseTimerText(const std::string& text, int seconds, XItemEx*) {
    if (text.empty()) return false;
    boost::shared_ptr<ITTFont> font = FindFont();
    if (!font) return false;
    XItemTimerText* item = new XItemTimerText(seconds);
    item->SetTextColor(m_color);
    item->SetFont(font);
    item->SetTimerText(text, seconds);
    AddItem(item);
    item->OnShow();
    return true;
}

// Takes over the item whatever the result. The open column comes before the control, which keeps
// items between col_begin and col_end inside the column.
bool XTagParser::AddItem(XItem* item) {
    if (!item) return false;
    if (m_column) return m_column->AddItem(item, nullptr);
    if (m_control) return m_control->AddItem(item, false, m_align, m_lineSpace);
    ReleaseItem(item);  // nobody to own it
    return false;
}

// In a column the empty line is added as an item of that column; otherwise the control makes it.
// With neither, the result is null.
XLine* XTagParser::AddEmptyLine() {
    if (m_column) {
        XLine* line = new XLine(m_align, nullptr);
        line->SetLineSpace(m_lineSpace);
        m_column->AddItem(line, nullptr);
        return line;
    }
    return m_control ? m_control->AddNewLine(m_align, m_lineSpace) : nullptr;
}

int XTagParser::TakeBreakLines(int wanted) {
    // If two lines are left of kMaxBreakLines, a request for five gets 2 and the next gets 0.
    // Parse resets the count for each text.
    const int granted = std::max(0, std::min(wanted, int(kMaxBreakLines) - m_breakLines));
    m_breakLines += granted;
    // The first cut of a text is traced; later br tags of the same text are cut silently.
    if (granted < wanted && !m_breakCut) {
        m_breakCut = true;
        if (g_pTrace)
            g_pTrace->TraceErrorLn("XTagParser: #(br,%d) at offset %d cut to %d empty lines (at most %d in one text)",
                                   wanted, m_position, granted, int(kMaxBreakLines));
    }
    return granted;
}

// Takes over the line. An open column is passed by, so the line appears in the control ahead of
// that column.
void XTagParser::AddLine(XLine* line) {
    if (!line) return;
    if (m_control)
        m_control->AddLine(line);
    else
        ReleaseItem(line);
}

XLine* XTagParser::GetLastLine() {
    if (!m_control || m_control->GetLineCount() == 0) return nullptr;
    return m_control->GetLine(m_control->GetLineCount() - 1);
}

void XTagParser::BeginColumnMode(XColumn* column) {
    // Without this test, handing in the open column again would release it and then keep using it.
    if (column == m_column) return;
    ReleaseItem(m_column);  // the column open before is never shown
    m_column = column;
}

void XTagParser::EndColumnMode() {
    if (!m_column) return;
    XColumn* column = m_column;
    // The parser lets go of the column before passing it on, so it cannot be released a second
    // time. The alignment and line space are those in force at col_end.
    m_column = nullptr;
    if (m_control)
        m_control->AddItem(column, false, m_align, m_lineSpace);
    else
        ReleaseItem(column);
}
