/*
 * Turns rich-text layouts into plain strings that a test can compare whole. The fixture builds a
 * control over one fixed font, parses mark-up into it and returns a dump, made by walking the
 * control's lines and naming items by their dynamic type. The font lookup is a static of the
 * parser and the tag handlers sit in a singleton, so both are set up before mark-up is parsed.
 * Tests of drawing and mouse input use an item of given size and a canvas that write down what
 * reaches them.
 */
#pragma once
// Rich-text fixtures: a font of fixed metrics (8 pixels a character, 16 high), a
// recording canvas that also notes text, and a dump of a control's lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "SrcClient/WndSys/WndTestSupport.h"
#include "XHtmlControl.h"
#include "XLine.h"
#include "XTagParser.h"
#include "XTagHandlerMgr.h"
#include "support/FixedFont.h"

// Records text draws too: "text 'abc' x,y colour".
class TextCanvas : public RecordingCanvas {
public:
    // The top byte of the colour is masked off, so two colours that differ only there record the
    // same line.
    bool DrawClipText(ITTFont*, int x, int y, const char* text, WPixel c, const XRect& clip, int) override {
        std::ostringstream s;
        s << "text '" << text << "' " << x << "," << y << " " << std::hex << (uint32_t(c) & 0xFFFFFF) << std::dec
          << " clip=" << clip.left << "," << clip.top << "," << clip.right << "," << clip.bottom;
        draws.push_back(s.str());
        return true;
    }
};

inline std::string Hex(WPixel c) {
    char b[16];
    std::snprintf(b, sizeof b, "%06x", unsigned(uint32_t(c) & 0xFFFFFF));
    return b;
}

// One item: "abc"/ffffff for text, link"abc"/colour, img(w x h), group{...}, col{...}.
inline std::string DumpItem(XItem* item) {
    std::ostringstream s;
    // The first cast that fits names the item, so the order matters: a link that is also an
    // XItemText has to be caught here to show as a link.
    if (auto* link = dynamic_cast<XItemLinkText*>(item)) {
        s << "link\"" << link->GetText() << "\"/" << Hex(link->GetTextColor());
    } else if (auto* text = dynamic_cast<XItemText*>(item)) {
        s << '"' << text->GetText() << "\"/" << Hex(text->GetTextColor());
        // Tests the whole value, top byte included: a black back colour with a nonzero top byte
        // prints /bck000000, while an all-zero one prints nothing.
        if (uint32_t(text->GetTextBckColor()) != 0) s << "/bck" << Hex(text->GetTextBckColor());
    } else if (auto* group = dynamic_cast<XItemEx*>(item)) {
        s << "group{";
        for (int k = 0; k < group->GetLine().GetItemCount(); ++k) s << (k ? " " : "") << DumpItem(group->GetLine().GetItem(k));
        s << "}";
    } else if (dynamic_cast<XItemLinkImage*>(item)) {
        s << "linkimg";
    } else if (dynamic_cast<XItemImage*>(item)) {
        s << "img";
    } else if (dynamic_cast<XColumn*>(item)) {
        s << "col" << static_cast<XColumn*>(item)->GetItemCount();
    } else if (dynamic_cast<XSepLine*>(item)) {
        s << "sep";
    } else if (dynamic_cast<XLine*>(item)) {
        s << "line";
    } else {
        s << "?";
    }
    if (item->GetLinkStyle()) s << "~" << item->GetLinkStyle();
    return s.str();
}

// Lines as "[a b] [c]"; a separator line shows as "sep[...]".
inline std::string Dump(XHtmlControl& html) {
    std::string out;
    for (int l = 0; l < html.GetLineCount(); ++l) {
        XLine* line = html.GetLine(l);
        if (!out.empty()) out += " ";
        if (dynamic_cast<XSepLine*>(line)) out += "sep";
        out += "[";
        for (int k = 0; k < line->GetItemCount(); ++k) out += (k ? " " : "") + DumpItem(line->GetItem(k));
        out += "]";
    }
    return out;
}

// An item of a fixed size that records what reaches it and counts the live ones.
class SizedItem : public XItem {
public:
    // The log is borrowed and must outlive the item's last event; with a null log the item records
    // nothing.
    SizedItem(int w, int h, std::vector<std::string>* log = nullptr, const char* name = "")
        : m_w(w), m_h(h), m_log(log), m_name(name) {
        ++alive;
    }
    ~SizedItem() override { --alive; }
    bool CanSplit() override { return false; }
    int GetWidth() override { return m_w; }
    int GetHeight() override { return m_h; }
    void OnDraw(ICanvas*, int x, int y, XRect& clip, int) override {
        Log("draw " + std::to_string(x) + "," + std::to_string(y) + " clip=" + RectText(clip));
    }
    void OnMouseEnter() override { Log("enter"); }
    void OnMouseExit() override { Log("exit"); }
    int OnMouseDown(unsigned long, unsigned long, XPoint) override {
        Log("down");
        return 7;
    }
    int OnMouseUp(unsigned long, unsigned long, XPoint) override {
        Log("up");
        return 7;
    }
    void Log(const std::string& what) {
        if (m_log) m_log->push_back(m_name + " " + what);
    }
    // One count for the whole program that nothing here resets, so an item left over from one test
    // shifts the count seen by the next.
    static inline int alive = 0;

private:
    int m_w, m_h;
    std::vector<std::string>* m_log;
    std::string m_name;
};

// A rich-text control over the fixed font, with the tag handlers registered.
class RichTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        font.reset(new FixedFont(8, 16, FONT_TYPE_SYSTEM, true));
        boost::shared_ptr<ITTFont> f = font;
        // Ignores the name, so a font tag changes the parser's font name but not the font that is
        // found. The captured pointer keeps the font alive until the lookup is replaced.
        XTagParser::SetFontLookup([f](const std::string&) { return f; });
        XTagHandlerMgr::GetInstance()->Create();
        html = MakeControl(XRect(0, 0, 200, 100));
    }
    void TearDown() override { XTagParser::SetFontLookup(nullptr); }

    boost::shared_ptr<XHtmlControl> MakeControl(const XRect& r) {
        boost::shared_ptr<XHtmlControl> h(new XHtmlControl());
        h->SetFont(font);
        h->SetAlign(ASX_LEFT, ASY_TOP);
        h->SetWindowRect(r);
        return h;
    }
    // A new parser starts each call with the default style, but the control keeps its earlier
    // lines; assign a new html first to see one text alone.
    std::string Parse(const std::string& text) {
        XTagParser parser;
        parser.Parse(text, html.get(), nullptr);
        return Dump(*html);
    }
    XItemText* NewText(const std::string& text) {
        XItemText* t = new XItemText();
        t->SetFont(font);
        t->SetText(text.c_str());
        return t;
    }

    RecordingTrace trace;
    boost::shared_ptr<FixedFont> font;
    boost::shared_ptr<XHtmlControl> html;
};
