// Any bytes as keys pressed in the chat line (characters, select-all, backspace, caret
// moves, faces and links with texts from the input); what the line writes must parse
// back, on a receiving client, to the same text and the same links in the same order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "RichTextFuzzSetup.h"
#include "XHtmlControl.h"
#include "XLine.h"
#include "XLineEdit.h"
#include "XTagParser.h"

namespace {

// The row as a receiver should see it: runs of text, and links as "<text|userdata>".
typedef std::vector<std::string> Tokens;

// Joins neighbouring text into one token, so "ab" followed by "c" gives "tabc" however the items
// were split. The leading 't' or 'l' keeps text from ever comparing equal to a link.
void AddText(Tokens& out, const std::string& text) {
    if (text.empty()) return;
    if (!out.empty() && out.back()[0] == 't')
        out.back() += text;
    else
        out.push_back("t" + text);
}

// Text items are the links here; the copy content of every other item counts as plain text. Link
// parts go through QuoteTagValue, since they are compared with values that have been written out
// and parsed.
Tokens Expected(XLineEdit& edit) {
    Tokens out;
    for (XItem* item : edit.GetItems()) {
        if (item->GetType() == XItem::TYPE_TEXT)
            out.push_back("l" + XLineEdit::QuoteTagValue(static_cast<XItemText*>(item)->GetText()) + "|" +
                          XLineEdit::QuoteTagValue(item->GetProperty("userdata")));
        else
            AddText(out, item->GetCopyContent());
    }
    return out;
}

// Walks the lines in order and ignores their boundaries, as AddText joins text that continues on
// the next line.
Tokens Received(XHtmlControl& html) {
    Tokens out;
    for (int l = 0; l < html.GetLineCount(); ++l) {
        XLine* line = html.GetLine(l);
        for (int k = 0; k < line->GetItemCount(); ++k) {
            XItem* item = line->GetItem(k);
            if (auto* group = dynamic_cast<XItemEx*>(item))
                out.push_back("l" + group->GetCopyContent() + "|" + group->GetProperty("userdata"));
            else
                AddText(out, item->GetCopyContent());
        }
    }
    return out;
}

// Reads a length byte, then up to 7 bytes, and moves the caller's pointer past them. A length byte
// of 13 asks for 5; with 2 bytes left it returns those 2, and at the end of input it returns an
// empty string.
std::string Take(const uint8_t*& p, const uint8_t* end) {
    if (p >= end) return std::string();
    const size_t wanted = *p++ % 8;
    const size_t n = std::min(wanted, size_t(end - p));
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    return s;
}

}  // namespace

// Types the input into an edit control, then parses the resulting content into a separate HTML
// control and compares the tokens of both.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RichTextFuzzSetup setup;
    boost::shared_ptr<XLineEdit> edit(new XLineEdit());
    edit->Create(setup.sys.desktop, 7);
    edit->SetFont(setup.font);
    edit->SetWindowRect(XRect(10, 20, 90, 40));
    edit->OnCreated();
    edit->SetItemLimitMax(3);
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    while (p < end) {
        const uint8_t op = *p++;
        switch (op % 8) {
            case 0:
            case 1:
            case 2:  // a character: ASCII, or a UTF-16 unit from two bytes
                // The low three bits pick the operation and the higher ones its variant. Bytes
                // 0x4E 0x2D give 0x4E2D; without two bytes left, even an op with the top bit set
                // types a character from 32 to 126.
                if (op & 0x80 && p + 1 < end) {
                    edit->OnChar(unsigned(p[0]) << 8 | p[1]);
                    p += 2;
                } else {
                    edit->OnChar(32 + op % 95);
                }
                break;
            case 3:
                edit->OnChar(op & 0x10 ? 1 : 8);
                break;
            case 4:
                if (op & 0x10) edit->OnLeftArrow(op & 0x20 ? 1 : 0);
                else edit->OnRightArrow(op & 0x20 ? 1 : 0);
                break;
            case 5:
                edit->SetCaretByOffSet(10 + op % 100);
                break;
            case 6:
                edit->AddFaceItem(op & 0x10 ? ":)" : ";(", "Data/Pic/face.png", 1, 1.0f);
                break;
            case 7: {
                // Two separate statements fix the order in which the bytes are taken; as arguments
                // of one call, the order would be up to the compiler.
                const std::string text = Take(p, end);
                const std::string userData = Take(p, end);
                edit->AddItem(text, userData, WPixel(op, 2, 3));
                break;
            }
        }
    }
    const std::string content = edit->GetContent();
    boost::shared_ptr<XHtmlControl> html(new XHtmlControl());
    html->SetFont(setup.font);
    html->SetAutoWrap(false);
    html->SetWindowRect(XRect(0, 0, 4000, 100));
    XTagParser parser;
    parser.Parse(content, html.get(), nullptr);
    if (Expected(*edit) != Received(*html)) std::abort();
    // The desktop and trace are static, so both are tidied to keep this input from affecting the
    // next.
    setup.sys.desktop->RemoveWindow(edit.get());
    setup.sys.trace.Clear();
    return 0;
}
