/*
 * Checks what mark-up turns into: which items land on which lines, in what colours, and what
 * becomes of broken tags. Many cases are table rows parsed into a fresh control and compared with
 * its dump. Others keep one parser over several texts, because colour, font and spacing live in
 * the parser and outlast a text, while the allowance for empty lines starts anew with the next
 * one. The test of keys loads a language file from disk first, then shows its texts through
 * back-quotes.
 */
#include "LanguageMsg.h"
#include "RichTextSupport.h"
#include "SrcKernel/Bcl/FileSystem/FileTestFixture.h"
#include "SrcKernel/Bcl/language/FakeScriptManager.h"
#include "XTagHandler.h"

namespace {

// markup is a std::string because two rows hold a NUL byte, which would end a C string. Those rows
// pass their length, 12, for the same reason.
struct ParseCase {
    const char* what;
    std::string markup;
    const char* lines;
};

class TagParserTest : public RichTextTest {};

TEST_F(TagParserTest, MarkupBecomesItemsInReadingOrder) {
    // Commas split a tag into arguments unless they stand between ^^ marks: #(color,^^255,0,0^^)
    // has the one argument 255,0,0, while #(color,255,0,0) hands over 255 alone, which is no full
    // colour, so the text stays white. Restore goes back one step only: after 1,1,1 and then
    // 2,2,2, both restores give 010101.
    const ParseCase cases[] = {
        {"empty text", "", ""},
        {"plain", "abc", "[\"abc\"/ffffff]"},
        {"colour and restore", "#(color,^^255,0,0^^)red#(color,restore)back", "[\"red\"/ff0000 \"back\"/ffffff]"},
        {"two restores give the first colour twice",
         "#(color,^^1,1,1^^)#(color,^^2,2,2^^)#(color,restore)a#(color,restore)b", "[\"a\"/010101 \"b\"/010101]"},
        {"unquoted numbers: only red is the argument", "#(color,255,0,0)x", "[\"x\"/ffffff]"},
        {"dropped #y", "a#yb", "[\"a\"/ffffff \"b\"/ffffff]"},
        {"## drops both", "a##b", "[\"a\"/ffffff \"b\"/ffffff]"},
        {"## before a tag leaves the tag as text", "a##(br,1)b", "[\"a\"/ffffff \"(br,1)b\"/ffffff]"},
        {"a leading empty field", "#(,color,^^0,255,0^^)g", "[\"g\"/00ff00]"},
        {"blank makes the argument \" restore\"", "#(color,^^0,0,9^^)a#(color, restore)b",
         "[\"a\"/000009 \"b\"/ffffff]"},
        {"tag cut at the end", "ab#(color,^^1,2", "[\"ab\"/ffffff]"},
        {"tag cut inside a quote", "ab#(link,^^x)", "[\"ab\"/ffffff]"},
        {"NUL byte ends the text", std::string("ab\0#(br,3)cd", 12), "[\"ab\"/ffffff]"},
        {"NUL inside a tag drops the tag; reading goes on after it", std::string("ab#(br\0,1)cd", 12),
         "[\"ab\"/ffffff \",1)cd\"/ffffff]"},
        {"unknown tag", "a#(nosuch,1)b", "[\"a\"/ffffff \"b\"/ffffff]"},
        {"# inside a key drops the key", "`ab#(color,^^0,0,255^^)c", "[\"c\"/0000ff]"},
        {"key left open", "x`open", "[\"x\"/ffffff]"},
        {"br", "a#(br,2)b", "[\"a\"/ffffff] [] [\"b\"/ffffff]"},
        {"br 0, negative, a word", "a#(br,0)#(br,-2)#(br,two)b", "[\"a\"/ffffff \"b\"/ffffff]"},
        {"back colour", "#(bck_color,^^0,0,7^^)a#(bck_color,word)b#(bck_color,^^1,,2^^)c",
         "[\"a\"/ffffff/bck000007 \"b\"/ffffff/bckffffff \"c\"/ffffff/bck000000]"},
        {"colour bytes keep their low 8 bits", "#(color,^^256,257,1^^)x", "[\"x\"/000101]"},
        {"an empty middle number keeps white", "#(color,^^9,,9^^)x", "[\"x\"/ffffff]"},
        {"separator takes the items after it", "a#(sep,line.png)b", "[\"a\"/ffffff] sep[\"b\"/ffffff]"},
        {"column placed as one item", "#(col_begin)x#(br,1)y#(col_end)z", "[col3 \"z\"/ffffff]"},
        {"column never closed", "a#(col_begin)x", "[\"a\"/ffffff]"},
        {"second col_begin drops the first", "#(col_begin)a#(col_begin)b#(col_end)", "[col1]"},
        {"link", "#(link,go,color=^^0,0,255^^,userdata=u)", "[group{link\"go\"/0000ff}]"},
        {"link with a word colour", "#(link,go,color=red)", "[group{link\"go\"/ffffff}]"},
        {"link without text", "#(link)x", "[\"x\"/ffffff]"},
        {"images", "#(image,none.png)#(linkimage,none.png)", "[img linkimg]"},
        {"text tag keeps back-quotes and takes the current colour", "#(color,^^0,0,9^^)a#(text,`k`)b",
         "[\"a\"/000009 \"`k`\"/000009 \"b\"/000009]"},
        {"empty text tag", "a#(text)b", "[\"a\"/ffffff \"b\"/ffffff]"},
        {"any alignment number is kept", "#(halign,13)a#(br,1)b", "[\"a\"/ffffff] [\"b\"/ffffff]"},
        {"any underline number is kept", "#(link,go,underline=7)", "[group{link\"go\"/ffffff}]"},
    };
    for (const ParseCase& c : cases) {
        // Parsing adds to the control, so a row needs a new one. The texts are short for 400
        // pixels, so line breaks come from tags alone.
        html = MakeControl(XRect(0, 0, 400, 100));
        EXPECT_EQ(c.lines, Parse(c.markup)) << c.what;
    }
}

TEST_F(TagParserTest, BrLinesAreBoundedPerTextAndTheCutIsTraced) {
    struct Case {
        const char* what;
        std::string markup;
        int lines;  // lines of the control afterwards
        bool cut;
    };
    // A break adds a line and later text goes on the last one: a#(br,3)b gives 1 + 3 = 4 lines,
    // and 500 breaks after a give 501. In the cut rows nothing precedes the breaks, so the count
    // is 500 itself, even with an x after them.
    const Case cases[] = {
        {"within the bound", "a#(br,3)b", 4, false},
        {"exactly the bound", "a#(br,500)", 501, false},
        {"the largest count", "#(br,2147483647)", 500, true},
        {"three large counts share one bound", "#(br,9999999)#(br,9999999)#(br,9999999)x", 500, true},
        {"many small tags", [] {
             std::string m;
             // The bound holds for the sum of all tags: 700 single breaks run into it too, and the
             // 200 past it still make one trace line.
             for (int i = 0; i < 700; ++i) m += "#(br,1)";
             return m;
         }(), 500, true},
    };
    for (const Case& c : cases) {
        trace.Clear();
        html = MakeControl(XRect(0, 0, 400, 100));
        XTagParser parser;
        parser.Parse(c.markup, html.get(), nullptr);
        EXPECT_EQ(c.lines, html->GetLineCount()) << c.what;
        EXPECT_EQ(c.cut ? 1u : 0u, trace.Lines().size()) << c.what;
        if (c.cut) {
            EXPECT_TRUE(trace.Has(TL_ERROR, "cut to")) << c.what;
        }
        // The bound is per text: the same parser gives the next text its own.
        parser.Parse("#(br,2)", html.get(), nullptr);
        EXPECT_EQ(c.lines + 2, html->GetLineCount()) << c.what;
    }
    trace.Clear();
    XTagParser parser;
    parser.Parse("#(br,2147483647)", html.get(), nullptr);
    // The offset points just past the tag: the opening up to the comma takes 5 characters, the
    // number 10 and the bracket 1, which makes 16.
    EXPECT_TRUE(trace.Has(TL_ERROR, "XTagParser: #(br,2147483647) at offset 16 cut to 500 empty lines (at most 500 in one text)"));
}

TEST_F(TagParserTest, QuotedCommasStayInTheLinkTextAndItsProperties) {
    Parse("#(link,^^a,b^^,userdata=^^x,y^^,userdata=last,extra,underline=1)");
    ASSERT_EQ(1, html->GetLineCount());
    XItemEx* group = dynamic_cast<XItemEx*>(html->GetLine(0)->GetItem(0));
    ASSERT_NE(nullptr, group);
    EXPECT_EQ("group{link\"a,b\"/ffffff}", DumpItem(group));
    EXPECT_EQ("last", group->GetProperty("userdata"));  // a repeated key keeps its last value
    EXPECT_EQ("", group->GetProperty("extra"));
    auto* link = static_cast<XItemLinkText*>(group->GetLine().GetItem(0));
    EXPECT_EQ(LUT_ALWAYS, link->GetUnderlineType());
    // One more than the font's height of 16, with the underline on.
    EXPECT_EQ(17, link->GetHeight());
}

TEST_F(TagParserTest, StyleCarriesAcrossParsesAndEachSetterKeepsOneUndo) {
    XTagParser parser;
    parser.SetColor(WPixel(9, 9, 9));
    parser.Parse("#(color,restore)a", html.get(), nullptr);  // the caller's colour is undone too
    EXPECT_EQ("[\"a\"/ffffff]", Dump(*html));

    // There is no text here, so the style waits in the parser for the b of the next call. The size
    // of 40 is cut to 32.
    parser.Parse("#(color,^^1,2,3^^)#(font,big,size=40,bold=1)", html.get(), nullptr);
    EXPECT_EQ(32, parser.GetFontSize());
    EXPECT_TRUE(parser.GetBold());
    parser.Parse("b", html.get(), nullptr);
    EXPECT_EQ("[\"a\"/ffffff \"b\"/010203]", Dump(*html));
    EXPECT_EQ("big", parser.GetFontName());

    // Restore brings name, size and weight back together, so the size is 18 again and not 5.
    parser.Parse("#(font,restore,size=5)", html.get(), nullptr);  // pairs are not read
    EXPECT_EQ("system", parser.GetFontName());
    EXPECT_EQ(18, parser.GetFontSize());
    EXPECT_FALSE(parser.GetBold());
    parser.RestoreFont();  // a second restore changes nothing
    EXPECT_EQ("system", parser.GetFontName());

    // Zero gives a size of 12, not the 18 the parser starts with, and 40 comes down to 32. A
    // negative size is not raised: -3 goes through as it is.
    struct SizeCase {
        const char* value;
        int size;
    } sizes[] = {{"0", 12}, {"40", 32}, {"-3", -3}, {"20", 20}};
    for (const SizeCase& s : sizes) {
        parser.Parse(std::string("#(font,f,size=") + s.value + ")", html.get(), nullptr);
        EXPECT_EQ(s.size, parser.GetFontSize()) << s.value;
    }
    parser.Parse("#(linespace,7)#(halign,2)", html.get(), nullptr);
    EXPECT_EQ(7, parser.GetLineSpace());
    EXPECT_EQ(HA_RIGHT, parser.GetHorzAlign());
}

TEST_F(TagParserTest, HandlerArgumentRules) {
    // The separator line is 4 high without sep_height.
    Parse("a#(sep,x.png)#(sep,y.png,sep_height=9)");
    ASSERT_EQ(3, html->GetLineCount());
    EXPECT_EQ(4, html->GetLine(1)->GetHeight());
    EXPECT_EQ(9, html->GetLine(2)->GetHeight());
    EXPECT_EQ(4, html->GetLine(1)->GetLineSpace());

    // An image's frame key: the first value wins; a missing one gives 1; 0 passes through.
    html = MakeControl(XRect(0, 0, 400, 100));
    Parse("#(image,p.png,frame=3,frame=5)#(image,p.png)#(image,p.png,frame=0,userdata=u)");
    XLine* line = html->GetLine(0);
    ASSERT_EQ(3, line->GetItemCount());
    EXPECT_EQ(3, static_cast<XItemImage*>(line->GetItem(0))->GetFrameCount());
    EXPECT_EQ(1, static_cast<XItemImage*>(line->GetItem(1))->GetFrameCount());
    EXPECT_EQ(0, static_cast<XItemImage*>(line->GetItem(2))->GetFrameCount());
    EXPECT_EQ("u", line->GetItem(2)->GetProperty("userdata"));

    // Column line space.
    html = MakeControl(XRect(0, 0, 400, 100));
    Parse("#(col_begin,x,linespace=5)a#(br,1)b#(col_end)");
    XColumn* col = dynamic_cast<XColumn*>(html->GetLine(0)->GetItem(0));
    ASSERT_NE(nullptr, col);
    EXPECT_EQ(5, col->GetLineSpace());

    // Starts from 7,7,7 to tell a written colour from an untouched one. A true result does not
    // prove that a colour was read: 1,2 has too few numbers, yet returns true with c unchanged, so
    // a caller has to set c beforehand.
    WPixel c(7, 7, 7);
    EXPECT_FALSE(ReadTagColor("red", c));
    EXPECT_TRUE(ReadTagColor("1,2", c));
    EXPECT_EQ(uint32_t(WPixel(7, 7, 7)), uint32_t(c));
    EXPECT_TRUE(ReadTagColor("1,2,3", c));
    EXPECT_EQ(uint32_t(WPixel(1, 2, 3)), uint32_t(c));
}

// Built on the file fixture, not on the rich-text one, since the keys need a language file; the
// test therefore sets and clears the font lookup itself.
class TagParserLanguageTest : public FileTest {
protected:
    RecordingTrace trace;
};

TEST_F(TagParserLanguageTest, KeysBetweenBackQuotesShowLanguageTexts) {
    // Has to be written before LoadLanguage runs. A tab parts the key from its text.
    WriteFile(writable + "Data/Configs/Common/Language/zh_cn/t.txt", "key\ttext\nk1\tHello\nk2\tWorld\n");
    FakeScriptManager manager;
    ASSERT_TRUE(LanguageMsg::GetInstance()->LoadLanguage(&manager, HOST_APPLICATION_CLIENT, LANGUAGE_ZH_CN));
    boost::shared_ptr<ITTFont> f(new FixedFont(8, 16, FONT_TYPE_SYSTEM, true));
    XTagParser::SetFontLookup([f](const std::string&) { return f; });
    XTagHandlerMgr::GetInstance()->Create();
    // A finished key is replaced within the running text without starting a new item, so Hello and
    // World share one. A key with no text, such as nokey, leaves nothing behind, and a key still
    // open at the end is dropped.
    struct Case {
        const char* markup;
        const char* lines;
    } cases[] = {
        {"`k1``k2`", "[\"HelloWorld\"/ffffff]"},
        {"a`k1` `nokey`b", "[\"aHello b\"/ffffff]"},
        {"``k2`", "[\"World\"/ffffff]"},  // two back-quotes leave key mode on
        {"x`k1", "[\"x\"/ffffff]"},
    };
    for (const Case& c : cases) {
        XHtmlControl html;
        html.SetFont(f);
        html.SetWindowRect(XRect(0, 0, 400, 100));
        XTagParser parser;
        parser.Parse(c.markup, &html, nullptr);
        EXPECT_EQ(c.lines, Dump(html)) << c.markup;
    }
    // The lookup is static and holds the font, so it would otherwise carry over into later tests.
    XTagParser::SetFontLookup(nullptr);
}

}  // namespace
