/*
 * Turns parsed tags into calls on the parser. RegisterTagHandlerMakers adds a creator that builds
 * the handlers, and each Create registers its object under one or more tag names;
 * XTagParser::ParseTag then finds the handler by name and calls Handle. Formatting tags change the
 * style kept in the parser, which applies to the text that follows, while the others hand it new
 * items, lines or columns. The handlers have no fields of their own, so one object of each kind
 * can serve every parser.
 */
#include "XTagHandler.h"

#include <algorithm>

#include "StringUtil.h"
#include "XLine.h"
#include "XTagHandlerMgr.h"

namespace {
XTagHandlerMgr& Mgr() { return *XTagHandlerMgr::GetInstance(); }
}  // namespace

// True means the value was taken as numeric, not that `out` was set: "12,34" returns true and
// leaves `out` alone. Callers therefore put their default in `out` beforehand.
bool ReadTagColor(const std::string& value, WPixel& out) {
    if (value.empty() || value[0] < '0' || value[0] > '9') return false;
    std::vector<std::string> parts = StringUtil::split(value, ",");
    // Empty parts are dropped before counting, so "1,,2,3" still has three.
    parts.erase(std::remove(parts.begin(), parts.end(), std::string()), parts.end());
    // Just the low 8 bits of each part are kept: 300 becomes 44.
    if (parts.size() == 3)
        out = WPixel(StringUtil::ToInt(parts[0]) & 0xFF, StringUtil::ToInt(parts[1]) & 0xFF,
                     StringUtil::ToInt(parts[2]) & 0xFF);
    return true;
}

// Tag handlers are made once per process and registered each time the window system starts.
void RegisterTagHandlerMakers(XTagHandlerMgr& mgr) {
    // The handlers are static because the manager is given their plain addresses and uses them
    // after this function has returned. Create registers with the manager that Mgr() returns, not
    // with the one passed in.
    mgr.AddCreator([](XTagHandlerMgr&) {
        static XTextFmtHandler s_fmt;
        static XBrHandler s_br;
        static XTagImageHandler s_image;
        static XSepHandler s_sep;
        static XTagColumnParser s_column;
        static XTagLinkHandler s_link;
        static XTagTextHandler s_text;
        s_fmt.Create();
        s_br.Create();
        s_image.Create();
        s_sep.Create();
        s_column.Create();
        s_link.Create();
        s_text.Create();
    });
}

// ---- XTextFmtHandler

bool XTextFmtHandler::Create() {
    for (const char* name : {"color", "bck_color", "font", "linespace", "halign"}) Mgr().RegisterTagHandler(name, this);
    return true;
}

WPixel XTextFmtHandler::GetColor(const std::string&) { return WPixel(255, 255, 255); }

// Each style is either set or, with the word "restore", put back through the parser's matching
// restore call. The result is true whatever the values were.
bool XTextFmtHandler::Handle(XTagParser* parser, const XTag& tag) {
    const std::string& arg = tag.argument;
    if (tag.name == "color" || tag.name == "bck_color") {
        const bool back = tag.name == "bck_color";
        if (arg == "restore") {
            if (back)
                parser->RestoreTxtBckColor();
            else
                parser->RestoreColor();
            return true;
        }
        WPixel colour = back ? WPixel(0, 0, 0) : WPixel(255, 255, 255);
        // A value that starts with no digit goes through GetColor, so a named background becomes
        // white rather than black. A numeric value without three parts keeps the default from the
        // line above.
        if (!ReadTagColor(arg, colour)) colour = GetColor(arg);
        if (back)
            parser->SetTxtBckColor(colour);
        else
            parser->SetColor(colour);
    } else if (tag.name == "font") {
        // This form returns early, so pairs written after "restore" are not read.
        if (arg == "restore") {
            parser->RestoreFont();
            parser->RestoreFontSize();
            parser->RestoreItalic();
            parser->RestoreUnderline();
            parser->RestoreBold();
            return true;
        }
        parser->SetFont(arg);
        // Pairs are applied one by one in written order, and each may set or restore:
        // bold=1,size=restore switches bold on and brings back the former size.
        for (const auto& p : tag.pairs) {
            const bool restore = p.second == "restore";
            const bool on = StringUtil::ToInt(p.second) != 0;
            if (p.first == "bold") {
                restore ? parser->RestoreBold() : parser->SetBold(on);
            } else if (p.first == "italic") {
                restore ? parser->RestoreItalic() : parser->SetItalic(on);
            } else if (p.first == "underline") {
                restore ? parser->RestoreUnderline() : parser->SetUnderline(on);
            } else if (p.first == "outline") {
                restore ? parser->RestoreOutline() : parser->SetOutline(on);
            } else if (p.first == "size") {
                if (restore) {
                    parser->RestoreFontSize();
                } else {
                    int n = StringUtil::ToInt(p.second);
                    // A size of 0 becomes 12, and 40 is cut to 32.
                    if (n == 0) n = 12;
                    if (n > 32) n = 32;
                    parser->SetFontSize(n);
                }
            }
        }
    } else if (tag.name == "linespace") {
        parser->SetLineSpace(StringUtil::ToInt(arg));
    } else if (tag.name == "halign") {
        parser->SetHorzAlign(enHorzAlign(StringUtil::ToInt(arg)));
    }
    return true;
}

// ---- XBrHandler

bool XBrHandler::Create() { return Mgr().RegisterTagHandler("br", this); }

// The argument is the number of empty lines; zero or less adds none. The parser may grant fewer
// than asked, because all br tags of one text draw on the same allowance.
bool XBrHandler::Handle(XTagParser* parser, const XTag& tag) {
    const int n = StringUtil::ToInt(tag.argument);
    if (n <= 0) return true;
    const int granted = parser->TakeBreakLines(n);
    for (int k = 0; k < granted; ++k) parser->AddEmptyLine();
    return true;
}

// ---- XTagImageHandler

bool XTagImageHandler::Create() {
    Mgr().RegisterTagHandler("image", this);
    Mgr().RegisterTagHandler("linkimage", this);
    return true;
}

bool XTagImageHandler::Handle(XTagParser* parser, const XTag& tag) {
    // Both kinds are filled in through the same base type; just the class created depends on the
    // tag name.
    XItemImage* item = tag.name == "image" ? new XItemImage() : new XItemLinkImage();
    PicResourceEx pic(tag.argument);
    pic.NeedRequest(true, true);
    item->SetBitmap(pic);
    item->SetFrameCount(tag.GetPropertyInt32("frame", 1));
    item->SetImageOffset(XPoint(tag.GetPropertyInt32("offset_x", 0), tag.GetPropertyInt32("offset_y", 0)));
    item->SetDelay(tag.GetPropertyInt32("delay", 200));
    // The variable is used again for the background, so the front picture is cleared out first.
    // Without bck_src the path is empty.
    pic.Reset();
    pic.path = tag.GetProperty("bck_src");
    pic.NeedRequest(true, true);
    item->SetBackBitmap(pic);
    item->SetProperty("userdata", tag.GetProperty("userdata"));
    // Ownership passes to the parser, which may release the item at once if there is nowhere to
    // put it, so the properties are set before this call.
    parser->AddItem(item);
    return true;
}

// ---- XSepHandler

bool XSepHandler::Create() { return Mgr().RegisterTagHandler("sep", this); }

// The argument names the picture, and the height is 4 unless sep_height gives another. AddLine
// passes the line to the control even while a column is open.
bool XSepHandler::Handle(XTagParser* parser, const XTag& tag) {
    const int h = tag.GetPropertyInt32("sep_height", 4);
    XSepLine* line = new XSepLine();
    line->SetSepImage(tag.argument);
    line->SetHeight(h);
    parser->AddLine(line);
    return true;
}

// ---- XTagColumnParser

bool XTagColumnParser::Create() {
    Mgr().RegisterTagHandler("col_begin", this);
    Mgr().RegisterTagHandler("col_end", this);
    return true;
}

// From col_begin on, the parser owns the column and puts new items into it. At col_end it goes to
// the control as a single item; a col_end without an open column does nothing.
bool XTagColumnParser::Handle(XTagParser* parser, const XTag& tag) {
    if (tag.name == "col_begin") {
        XColumn* column = new XColumn();
        column->SetLineSpace(tag.GetPropertyInt32("linespace", 2));
        parser->BeginColumnMode(column);
    } else if (tag.name == "col_end") {
        parser->EndColumnMode();
    }
    return true;
}

// ---- XTagLinkHandler

bool XTagLinkHandler::Create() { return Mgr().RegisterTagHandler("link", this); }

// Builds a group that carries the tag's pairs as properties and lets the parser put the link text
// inside it.
bool XTagLinkHandler::Handle(XTagParser* parser, const XTag& tag) {
    XItemEx* group = new XItemEx();
    group->SetListener(parser->GetListener());
    WPixel colour(255, 255, 255);
    for (const auto& p : tag.pairs) {
        if (p.first == "color") {
            // An unreadable colour leaves the white set above. The colour goes to ParseLinkText as
            // an argument and is not stored as a property.
            ReadTagColor(p.second, colour);
            continue;
        }
        // ParseLinkText reads "underline" back from the group, so the properties must be in place
        // before that call.
        group->SetProperty(p.first, p.second);
        if (p.first == "underline") parser->SetUnderline(StringUtil::ToInt(p.second) != 0);
    }
    // The group belongs to the parser from here on and is released there if the text is empty or
    // no font is found, so it must not be used afterwards.
    parser->ParseLinkText(tag.argument, group, colour);
    return true;
}

// ---- XTagTextHandler

bool XTagTextHandler::Create() { return Mgr().RegisterTagHandler("text", this); }

bool XTagTextHandler::Handle(XTagParser* parser, const XTag& tag) {
    // The argument goes straight to ParseText, past the loop in Parse that looks for back-quotes,
    // so #(text,^^`^^) shows a back-quote.
    parser->ParseText(tag.argument, CV_CURRENT);
    return true;
}
