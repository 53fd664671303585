// Wrapping keeps its lines, pieces and pixels: random mark-up laid out over the real
// TrueType font and the fixed font, each layout's description compared with the one
// recorded from the line-by-line wrapping that measured every prefix again (its digest
// below). BRISK_PRINT_WRAP_DIGESTS=1 prints the digests of the code under test.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "RichTextSupport.h"
#include "XScrollBar.h"
#include "font/XFont.h"

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The words text is made of: ASCII, CJK, 4-byte characters, marks, control characters
// and bytes that are no UTF-8.
const char* const kWords[] = {"a",         "wrap",   "longerword", " ",     "  ",        ",",
                              "\xe4\xb8\xad\xe6\x96\x87", "\xe5\xad\x97",       "\xf0\x9f\x98\x80",
                              "e\xcc\x81", "\t",     "\xff",       "\x80",  "\xe4\xb8", "WWWW",
                              "iiii",      "AVATAR", "To.",        "1234567890"};

// One generator feeds the whole test, and mt19937 gives a fixed sequence for a seed. Adding a word
// to the table, or one more draw anywhere, changes the mark-up of the cases after it, and their
// recorded digests no longer apply.
std::string Words(std::mt19937& rng, int count) {
    std::string s;
    for (int k = 0; k < count; ++k) s += kWords[rng() % (sizeof kWords / sizeof *kWords)];
    return s;
}

// Mark-up of text runs between tags: colours, links, fonts, breaks, alignments.
std::string RandomMarkup(std::mt19937& rng) {
    std::string s;
    const int runs = 1 + int(rng() % 12);
    for (int r = 0; r < runs; ++r) {
        // About one run in four gets 40 to 439 words, enough to wrap many times at the narrow
        // widths; the others get 0 to 19.
        const int words = int(rng() % 4 == 0 ? 40 + rng() % 400 : rng() % 20);
        // Nine outcomes for eight tags: 8 falls to the default, and the words follow without a
        // tag.
        switch (rng() % 9) {
            case 0: s += "#(color,^^" + std::to_string(rng() % 256) + ",9,9^^)"; break;
            // The words are not put between ^^ marks, so a comma among them ends the link text
            // early and the rest becomes further arguments.
            case 1: s += "#(link," + Words(rng, 1 + int(rng() % 30)) + ",underline=" + std::to_string(rng() % 2) + ")"; break;
            case 2: s += "#(font,big)"; break;
            case 3: s += "#(font,fixed)"; break;
            case 4: s += "#(font,restore)"; break;
            case 5: s += "#(br," + std::to_string(rng() % 3) + ")"; break;
            case 6: s += "#(halign," + std::to_string(rng() % 3) + ")"; break;
            case 7: s += "#(bck_color,^^1,2,3^^)"; break;
            default: break;
        }
        s += Words(rng, words);
    }
    return s;
}

// Every line and piece with its place and size.
std::string Describe(XHtmlControl& html) {
    std::ostringstream s;
    s << "content " << html.GetContentWidth() << "x" << html.GetContentHeight() << " split "
      << html.GetSplitItemCount() << "\n";
    for (int l = 0; l < html.GetLineCount(); ++l) {
        XLine* line = html.GetLine(l);
        s << "line y" << line->GetOffsetY() << " h" << line->GetHeight() << " w" << line->GetWidth() << " a"
          << int(line->GetAlign()) << " ls" << line->GetLineSpace() << ":";
        // Pieces go in with their offset and size, so a text cut at another character or moved by
        // a pixel alters the description even where the number of lines stays the same.
        for (int k = 0; k < line->GetItemCount(); ++k) {
            XItem* item = line->GetItem(k);
            s << " {" << DumpItem(item) << " @" << item->GetOffset() << " " << item->GetWidth() << "x"
              << item->GetHeight() << " p" << item->GetParent() << "}";
        }
        s << "\n";
    }
    for (int k = 0; k < html.GetSplitItemCount(); ++k)
        s << "whole " << html.GetSplitItem(k)->GetCopyContent().size() << "\n";
    return s.str();
}

// The loop variable is unsigned char so that bytes from 0x80 up are not sign-extended before the
// xor; the product wraps modulo 2^64, as unsigned arithmetic does. A digest compares only with
// ones made by this same function.
uint64_t Fnv(const std::string& s) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
    return h;
}

// Digests of the layouts of cases 0.. as the earlier wrapping made them.
const uint64_t kRecorded[] = {
#include "WrapRecordDigests.inc"
};

TEST(WrapRecordTest, RandomMarkupLaysOutAsRecorded) {
    // The recorded layouts depend on this font's glyph widths, so without the file there is
    // nothing to compare with.
    if (access(kFontFile, R_OK) != 0) GTEST_SKIP() << "no WenQuanYi Micro Hei font";
    WndSysFixture sys;
    RecordingTrace trace;
    boost::shared_ptr<XFont> small(new XFont()), big(new XFont());
    small->Create(kFontFile, 14, false, false, false, FONT_TYPE_SYSTEM);
    big->Create(kFontFile, 22, false, false, false, FONT_TYPE_SYSTEM);
    boost::shared_ptr<ITTFont> fixed(new FixedFont(8, 16, FONT_TYPE_SYSTEM, true));
    boost::shared_ptr<ITTFont> s = small, b = big;
    // Names other than big and fixed, the parser's default among them, get the small font.
    XTagParser::SetFontLookup([=](const std::string& name) { return name == "big" ? b : name == "fixed" ? fixed : s; });
    XTagHandlerMgr::GetInstance()->Create();

    const bool print = std::getenv("BRISK_PRINT_WRAP_DIGESTS") != nullptr;
    const int kCases = 240;
    // Not checked when printing, so fresh digests can be made while the table still has another
    // length.
    if (!print) {
        ASSERT_EQ(size_t(kCases), sizeof kRecorded / sizeof *kRecorded);
    }
    std::mt19937 rng(4801);
    const int widths[] = {24, 61, 120, 200, 333, 480};
    for (int c = 0; c < kCases; ++c) {
        const std::string markup = RandomMarkup(rng);
        const int width = widths[rng() % 6];
        const bool withBar = rng() % 2, wrap = rng() % 5 != 0;
        boost::shared_ptr<XHtmlControl> html(new XHtmlControl());
        // Cases 0, 3, 6 and so on start with the fixed font, the others with the small TrueType
        // one.
        html->SetFont(c % 3 ? s : fixed);
        html->SetAlign(ASX_LEFT, ASY_TOP);
        html->SetAutoWrap(wrap);
        html->SetWindowRect(XRect(0, 0, width, 200));
        html->SetMargin(int(rng() % 4));
        // Declared outside the if so that the bar is alive through parsing and description; the
        // control is handed a bare pointer.
        boost::shared_ptr<XScrollBar> bar;
        if (withBar) {
            bar.reset(new XScrollBar());
            bar->SetStyle(XScrollBar::STYLE_VERT);
            bar->GetContext().trackTile = XSize(10, 10);
            html->SetVScrollBar(bar.get());
        }
        XTagParser parser;
        parser.Parse(markup, html.get(), nullptr);
        const std::string described = Describe(*html);
        if (print) {
            std::printf("0x%016llxULL,\n", static_cast<unsigned long long>(Fnv(described)));
            continue;
        }
        // A digest tells only that something differs, so the mark-up and the layout are printed to
        // show what. The assert stops at the first case that differs.
        ASSERT_EQ(kRecorded[c], Fnv(described)) << "case " << c << " width " << width << " mark-up:\n"
                                                << markup << "\nlayout:\n"
                                                << described;
    }
    XTagParser::SetFontLookup(nullptr);
}

}  // namespace
