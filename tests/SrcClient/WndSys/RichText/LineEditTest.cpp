/*
 * Drives single-line edits through their input handlers and checks the row of items and the
 * mark-up it is written as. Typed units enter through OnChar and become items around a caret,
 * which is itself an item in the row; GetContent turns the row into text, and the fixture's parser
 * reads that back as a receiver would. Selection, mouse and scrolling tests work in pixels, with 8
 * to a character and 1 for the caret. The last tests take the longer routes: input method to
 * desktop to focused edit, and focus changes out to a form's script.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "Engine/InputMethodDispatcher.h"
#include "InputEventReceiver.h"
#include "RichTextSupport.h"
#include "ScriptMark.h"
#include "SrcClient/WndSys/ControlsTestSupport.h"
#include "XLineEdit.h"
#include "support/ScriptTestHost.h"

namespace {

typedef std::vector<unsigned long> Units;

// Line edits over the fixed font (8 pixels a character), children of a live desktop;
// the tag parser reads back with the same font, as a receiving client would.
class LineEditTest : public RichTextTest {
protected:
    // The default window is 80 pixels wide, ten characters, with its left edge at x = 10, which
    // the mouse tests have to add to their row offsets. The edit comes back holding just a caret.
    boost::shared_ptr<XLineEdit> Make(const XRect& r = XRect(10, 20, 90, 40)) {
        boost::shared_ptr<XLineEdit> e(new XLineEdit());
        e->Create(sys.desktop, 7);
        e->SetFont(font);
        e->SetWindowRect(r);
        EXPECT_TRUE(e->OnCreated());
        return e;
    }
    static void Type(XLineEdit& e, const Units& units) {
        for (unsigned long u : units)
            EXPECT_EQ(0, e.OnChar(u));
    }
    static void Type(XLineEdit& e, const std::string& ascii) {
        // The cast matters where char is signed: a byte above 127 would otherwise widen to a huge
        // unit.
        for (char c : ascii) EXPECT_EQ(0, e.OnChar(static_cast<unsigned char>(c)));
    }
    // The row as letters, '|' for the caret, '@' for a face, '[text]' for a link.
    static std::string Row(XLineEdit& e) {
        std::string out;
        for (XItem* item : e.GetItems()) {
            switch (item->GetType()) {
                case XItem::TYPE_CARET: out += "|"; break;
                case XItem::TYPE_IMAGE: out += "@"; break;
                case XItem::TYPE_TEXT: out += "[" + static_cast<XItemText*>(item)->GetText() + "]"; break;
                // Typed characters land here and add their copy text; in an edit's row, text items
                // are links.
                default: out += item->GetCopyContent();
            }
        }
        return out;
    }
    // What a receiving client makes of the text, in the fixture's control.
    std::string ParseBack(const std::string& markup) {
        // At 2000 pixels wide the text does not wrap, so callers can expect one line. The control
        // stays in html for them to inspect after the parse.
        html = MakeControl(XRect(0, 0, 2000, 100));
        return Parse(markup);
    }

    WndSysFixture sys;
};

const std::string kZhong = "\xE4\xB8\xAD";
// This is U+1F600, which arrives as the pair 0xD83D, 0xDE00 and is written as these four bytes.
const std::string kGrin = "\xF0\x9F\x98\x80";

}  // namespace

TEST_F(LineEditTest, TypedUnitsBecomeContentText) {
    struct Case {
        const char* what;
        Units units;
        std::string content;
    };
    // Unit 1 selects all and 8 is backspace. A high half waits for its partner: in 0xD83D, 8,
    // 0xDE00, 'y' the backspace drops the waiting half and leaves the row alone, so the low half
    // then arrives without a partner and is dropped too, leaving y.
    const Case cases[] = {
        {"nothing typed", {}, ""},
        {"# is written as *", {'a', '#', 'b'}, "a*b"},
        {"three-byte character", {'a', 0x4E2D}, "a" + kZhong},
        {"pair is one four-byte character", {0xD83D, 0xDE00, 'b'}, kGrin + "b"},
        {"lone low half dropped", {'a', 0xDE00, 'b'}, "ab"},
        {"lone high half dropped", {'a', 0xD83D, 'b'}, "ab"},
        {"control codes below 32 other than 1 and 8 do nothing", {'a', 2, 9, 10, 13, 31, 'b'}, "ab"},
        {"backspace takes the character before the caret", {'a', 'b', 8, 'c'}, "ac"},
        {"backspace on an empty row", {8, 8, 'x'}, "x"},
        {"backspace drops a waiting high half", {0xD83D, 8, 0xDE00, 'y'}, "y"},
        {"select-all then a character replaces the row", {'a', 'b', 'c', 1, 'z'}, "z"},
        {"select-all then backspace empties it", {'a', 'b', 1, 8}, ""},
    };
    for (const Case& c : cases) {
        auto e = Make();
        Type(*e, c.units);
        EXPECT_EQ(c.content, e->GetContent()) << c.what;
        EXPECT_EQ(int(c.content.size()), e->CalcContentLength()) << c.what;
        const std::string row = Row(*e);
        EXPECT_EQ(1, std::count(row.begin(), row.end(), '|')) << c.what;
    }
    auto e = Make();
    Type(*e, "abc");
    e->Clear();
    EXPECT_EQ("|", Row(*e));
    EXPECT_EQ("", e->GetContent());
    EXPECT_EQ(0, e->CalcContentLength());
}

TEST_F(LineEditTest, InputLimitCountsBytesFacesAndLinks) {
    struct Case {
        const char* what;
        int before;  // one-byte characters typed first
        Units then;
        int length;
    };
    // The limit is compared with the length before the character is added, so at 79 of 80 one more
    // character of any size gets in: 79 + 3 = 82 and 79 + 4 = 83. The x after it is refused.
    const Case cases[] = {
        {"80 characters fill the default limit", 80, {'x'}, 80},
        {"three bytes at 79 are taken past the limit", 79, {0x4E2D, 'x'}, 82},
        {"a pair at 79 is taken past the limit", 79, {0xD83D, 0xDE00, 'x'}, 83},
        {"two bytes at 79", 79, {0xE9, 'x'}, 81},
    };
    for (const Case& c : cases) {
        auto e = Make();
        Type(*e, std::string(size_t(c.before), 'a'));
        Type(*e, c.then);
        EXPECT_EQ(c.length, e->CalcContentLength()) << c.what;
    }

    // A face needs 2 units.
    auto face = Make();
    Type(*face, std::string(79, 'a'));
    // Unlike a character, a face must fit completely: 79 + 2 is over 80, but after one backspace
    // 78 + 2 fits.
    EXPECT_FALSE(face->AddFaceItem("#(face,1)", "Data/Pic/face1.png", 2, 1.0f));
    face->OnChar(8);
    EXPECT_TRUE(face->AddFaceItem("#(face,1)", "Data/Pic/face1.png", 2, 1.0f));
    EXPECT_EQ(80, face->CalcContentLength());
    EXPECT_EQ(std::string(78, 'a') + "#(face,1)", face->GetContent());  // the copy text is mark-up of its own

    // Links do not look at the input limit; with the item limit 1 a third one is refused.
    auto links = Make();
    Type(*links, std::string(80, 'a'));
    // The item limit is also compared before adding, so a limit of 1 lets links in at counts 0 and
    // 1 and refuses at 2. Each link counts 8 towards the length whatever its text: 80 + 2 x 8 =
    // 96.
    EXPECT_TRUE(links->AddItem("one", "1", WPixel(1, 2, 3)));
    EXPECT_TRUE(links->AddItem("two", "2", WPixel(1, 2, 3)));
    EXPECT_FALSE(links->AddItem("three", "3", WPixel(1, 2, 3)));
    EXPECT_EQ(96, links->CalcContentLength());
    EXPECT_EQ(std::string(80, 'a') + "|[one][two]", Row(*links));

    // Smaller limits apply from then on; what is in the row stays.
    auto small = Make();
    Type(*small, "abcd");
    small->SetInputLimitMax(2);
    Type(*small, "e");
    EXPECT_EQ("abcd", small->GetContent());
    small->SetItemLimitMax(0);
    EXPECT_TRUE(small->AddItem("one", "", WPixel(0, 0, 0)));
    EXPECT_FALSE(small->AddItem("two", "", WPixel(0, 0, 0)));
}

TEST_F(LineEditTest, LinkTagIsWrittenQuotedAndParsesBackToTheSameLink) {
    auto e = Make();
    Type(*e, "hi ");
    ASSERT_TRUE(e->AddItem("Sword", "item:12", WPixel(255, 0, 0)));
    EXPECT_EQ("hi #(link,^^Sword^^,color=^^255,0,0^^,underline=1,userdata=^^item:12^^)", e->GetContent());
    EXPECT_EQ(e->GetContent(), e->GetContent());  // the content field is rewritten, not appended to

    struct Case {
        const char* what;
        std::string text, userData;
        std::string readText, readData;  // what the receiver gets: "^^" taken out
    };
    // The writer puts each value between "^^" marks, so commas, brackets and whole tags inside it
    // stay plain text. Any "^^" within a value would close it early and is removed, scanning from
    // the left: "^^^" leaves "^" and "a^^^b" leaves "a^b". The explicit length 9 keeps the NUL and
    // what follows it inside the test string.
    const Case cases[] = {
        {"plain", "Sword", "item:12", "Sword", "item:12"},
        {"commas", "a,b", "x,y,z", "a,b", "x,y,z"},
        {"closing brackets", "close)", "u)v", "close)", "u)v"},
        {"tags inside", "#(br,3)", "#(color,^^1,2,3^^)x", "#(br,3)", "#(color,1,2,3)x"},
        {"quote marks only", "^^x^^", "^^", "x", ""},
        {"single carets stay", "a^", "^b", "a^", "^b"},
        {"runs of carets", "^^^", "a^^^b", "^", "a^b"},
        {"equals signs", "=eq", "k=v=w", "=eq", "k=v=w"},
        {"CJK", kZhong + kZhong, kZhong, kZhong + kZhong, kZhong},
        {"NUL ends the user data", "Sword", std::string("it\0em^^)x", 9), "Sword", "it"},
        {"back-quotes stay in the link", "`k`", "`u`", "`k`", "`u`"},
    };
    for (const Case& c : cases) {
        auto edit = Make();
        Type(*edit, "ab");
        edit->SetItemLimitMax(5);
        ASSERT_TRUE(edit->AddItem(c.text, c.userData, WPixel(0, 0, 255))) << c.what;
        // A second link follows the first so that a value which ended its tag too early or too
        // late would show up as a damaged neighbour.
        ASSERT_TRUE(edit->AddItem("next", "n", WPixel(0, 255, 0))) << c.what;
        const std::string written = edit->GetContent();
        EXPECT_EQ("[\"ab\"/ffffff group{link\"" + c.readText + "\"/0000ff} group{link\"next\"/00ff00}]",
                  ParseBack(written))
            << c.what << ": " << written;
        ASSERT_EQ(1, html->GetLineCount()) << c.what;
        XLine* line = html->GetLine(0);
        ASSERT_EQ(3, line->GetItemCount()) << c.what;
        EXPECT_EQ(c.readData, line->GetItem(1)->GetProperty("userdata")) << c.what;
        EXPECT_EQ("1", line->GetItem(1)->GetProperty("underline")) << c.what;
        EXPECT_EQ("n", line->GetItem(2)->GetProperty("userdata")) << c.what;
        // Writing what was read gives the same text again.
        auto again = Make();
        Type(*again, "ab");
        again->SetItemLimitMax(5);
        // The values go in already stripped of "^^", so equal text shows that writing them a
        // second time changes nothing.
        again->AddItem(c.readText, c.readData, WPixel(0, 0, 255));
        again->AddItem("next", "n", WPixel(0, 255, 0));
        EXPECT_EQ(written, again->GetContent()) << c.what;
    }

    // A text that is empty once written would let the colour be read as the link text.
    auto empty = Make();
    EXPECT_FALSE(empty->AddItem("", "u", WPixel(1, 1, 1)));
    EXPECT_FALSE(empty->AddItem("^^^^", "u", WPixel(1, 1, 1)));
    EXPECT_EQ("|", Row(*empty));
    EXPECT_TRUE(sys.trace.Has(TL_ERROR, "empty link text refused"));
}

TEST_F(LineEditTest, TypedTextCannotStartATagOnTheReceiver) {
    auto e = Make();
    // Each '#' is written as '*', and without '#' the parser sees no tag: everything comes back as
    // one white run of text.
    Type(*e, "#(link,x)#(br,3)");
    EXPECT_EQ("[\"*(link,x)*(br,3)\"/ffffff]", ParseBack(e->GetContent()));
}

TEST_F(LineEditTest, NulInALinksUserDataIsCutAndTraced) {
    auto e = Make();
    ASSERT_TRUE(e->AddItem("go", std::string("a\0b", 3), WPixel(1, 2, 3)));
    EXPECT_TRUE(sys.trace.Has(TL_ERROR, "link user data cut at its NUL byte (offset 1)"));
    EXPECT_EQ("|#(link,^^go^^,color=^^1,2,3^^,underline=1,userdata=^^a^^)", "|" + e->GetContent());
    // The link text is cut at its NUL as well, but nothing remains before it, so the link is
    // refused instead of shortened.
    EXPECT_FALSE(e->AddItem(std::string("\0go", 3), "u", WPixel(1, 2, 3)));  // empty once written
}

TEST_F(LineEditTest, TypedBackQuotesShowAsALookAlikeThatOpensNoLanguageKey) {
    const std::string lookAlike = XLineEdit::kBackQuoteLookAlike;
    auto shown = [&](std::string text) {
        // The search restarts from the front each time, so this ends only because the look-alike
        // holds no back-quote itself.
        for (size_t at; (at = text.find('`')) != std::string::npos;) text.replace(at, 1, lookAlike);
        return text;
    };
    const std::string cases[] = {"it`s me", "`key`", "``", "a`", "`", "x``y`z", "`a#b`"};
    for (const std::string& c : cases) {
        auto e = Make();
        Type(*e, c);
        const std::string written = e->GetContent();
        // Only chat mark-up that every reader knows: no back-quote, no text tag.
        EXPECT_EQ(std::string::npos, written.find('`')) << written;
        EXPECT_EQ(std::string::npos, written.find("#(text")) << written;
        ParseBack(written);
        ASSERT_EQ(1, html->GetLineCount()) << c;
        std::string expected = shown(c);
        std::replace(expected.begin(), expected.end(), '#', '*');
        EXPECT_EQ(expected, html->GetLine(0)->GetCopyContent()) << c << ": " << written;
    }
    auto e = Make();
    Type(*e, "a``b");
    e->OnLeftArrow(0);
    e->OnLeftArrow(0);
    EXPECT_EQ("a" + lookAlike + "|" + lookAlike + "b", Row(*e));  // shown as typed, in its place
    EXPECT_EQ("a" + lookAlike + lookAlike + "b", e->GetContent());
}

TEST_F(LineEditTest, SelectAllKeepsItsItemsWhenAFaceIsInsertedBeforeTheCaret) {
    struct Case {
        const char* what;
        int lefts;       // caret moves left from the end before select-all
        Units then;
        const char* row;
    };
    // The selection follows its items, not fixed places. With two steps left, "|ab" becomes "@|ab"
    // and the selection shifts by one, so backspace takes a and b and leaves the face. With none,
    // the face lands behind the selection in "ab@|"; had the selection been lost, backspace would
    // take the face instead. With one, "a@|b" puts the face between selected items, and z replaces
    // all three.
    const Case cases[] = {
        {"face in front of the selection stays", 2, {8}, "@|"},
        {"face after the selection stays", 0, {8}, "@|"},
        {"face inside the selection goes with it", 1, {'z'}, "z|"},
    };
    for (const Case& c : cases) {
        auto e = Make();
        Type(*e, "ab");
        for (int i = 0; i < c.lefts; ++i) e->OnLeftArrow(0);
        e->OnChar(1);
        ASSERT_TRUE(e->AddFaceItem("#(face,1)", "Data/Pic/face1.png", 1, 1.0f)) << c.what;
        Type(*e, c.then);
        EXPECT_EQ(c.row, Row(*e)) << c.what;
    }
}

TEST_F(LineEditTest, DeleteKeyBackspaceAndCaretRemoval) {
    auto e = Make();
    Type(*e, "abc");
    e->OnLeftArrow(0);
    EXPECT_EQ("ab|c", Row(*e));
    e->OnDelKeyDown();  // like backspace: the item before the caret
    EXPECT_EQ("a|c", Row(*e));
    e->OnBackSpaceKeyDown();
    EXPECT_EQ("|c", Row(*e));
    e->FilterChar();
    EXPECT_EQ("|c", Row(*e));
    e->ItemsToString();  // the caret leaves the row
    EXPECT_EQ("c", Row(*e));
    EXPECT_EQ("c", e->GetContent());
}

TEST_F(LineEditTest, PressPlacesTheCaretAndDragsSelectWhileCaptured) {
    auto e = Make();  // 10..90, 10 characters wide
    Type(*e, "abcd");
    EXPECT_EQ("abcd|", Row(*e));
    struct Case {
        int x;
        const char* row;
    };
    // The caret goes before the character under the point, whichever half is hit.
    // The caret's own pixel counts, so a point just right of it still hits the item after it.
    for (const Case& c : {Case{17, "|abcd"}, Case{18, "|abcd"}, Case{19, "a|bcd"}, Case{25, "a|bcd"},
                          Case{41, "abc|d"}, Case{89, "abcd|"}, Case{9, "abcd|"}, Case{10, "|abcd"},
                          Case{90, "|abcd"}}) {
        // All cases use one edit, so their order matters. After 17 the caret stands first and is 1
        // pixel wide, so a covers offsets 1 to 8 and x = 18 (offset 8) still hits it, while 19
        // hits b. Presses at 9 and 90 are outside the window, whose right edge is exclusive, and
        // leave the caret where the case before put it.
        e->OnMouseDown(1, 0, XPoint(c.x, 30));
        EXPECT_EQ(c.row, Row(*e)) << c.x;
    }
    EXPECT_TRUE(e->IsFocus());

    e->OnMouseDown(1, 0, XPoint(12, 30));  // anchor 2
    e->OnMouseMove(1, 0, XPoint(27, 30));
    EXPECT_FALSE(e->IsValidSelection()) << "no capture, no drag";
    e->SetCapture();
    // Offset 17 is where c begins, since the caret's pixel in front shifts the row by one: a is 1
    // to 8 and b is 9 to 16. The caret goes before c, and a and b are selected.
    e->OnMouseMove(1, 0, XPoint(27, 30));
    EXPECT_EQ("ab|cd", Row(*e));
    EXPECT_EQ(0, e->GetSelection().first);
    EXPECT_EQ(2, e->GetSelection().count);
    e->OnMouseMove(1, 0, XPoint(95, 30));  // 5 pixels right: nothing
    EXPECT_EQ("ab|cd", Row(*e));
    e->OnMouseMove(1, 0, XPoint(96, 30));  // 6 pixels right: to the end
    EXPECT_EQ("abcd|", Row(*e));
    EXPECT_EQ(4, e->GetSelection().count);
    e->OnMouseMove(1, 0, XPoint(4, 30));  // 6 pixels left: to the start
    EXPECT_EQ("|abcd", Row(*e));
    // The anchor at offset 2 lies inside a, so dragging back to the start still selects that one
    // character.
    EXPECT_EQ(1, e->GetSelection().count);
    e->OnMouseUp(1, 0, XPoint(4, 30));
    e->ReleaseCapture();
    e->OnChar(8);  // a selection: only it goes
    EXPECT_EQ("|bcd", Row(*e));
    e->OnChar(8);  // caret first: nothing
    EXPECT_EQ("|bcd", Row(*e));
}

TEST_F(LineEditTest, SelectionStaysByPositionWhenTheCaretIsReplaced) {
    auto e = Make();
    Type(*e, "abcd");
    e->OnHomeArrow();
    e->OnChar(1);  // everything, starting where the caret is
    // The selection counts items without the caret, so moving the caret from front to end leaves
    // the same four selected.
    e->SetCaretByOffSet(80);
    EXPECT_EQ("abcd|", Row(*e));
    ASSERT_TRUE(e->IsValidSelection());
    EXPECT_EQ(4, e->GetSelection().count);
    e->OnChar('z');
    EXPECT_EQ("z|", Row(*e));

    // A run in the middle survives the caret moving in front of it.
    auto mid = Make();
    Type(*mid, "abcd");
    // Offsets here count from the row's start. The item holding the first offset is taken even if
    // it began earlier, as b does at 8, but an item at the far end must finish by the second: c
    // ends at 24.
    mid->BuildSelectionByOffsets(9, 20);  // b only: c's edge passes 20
    // This call takes an x that includes the window's left edge, so 10 means the row's start and
    // not a point inside b.
    mid->SetCaretByOffSet(10);
    EXPECT_EQ("|abcd", Row(*mid));
    mid->OnChar(8);
    EXPECT_EQ("|acd", Row(*mid));
    mid->BuildSelectionByOffsets(5, 5);  // equal offsets keep nothing new
    EXPECT_FALSE(mid->IsValidSelection());
}

TEST_F(LineEditTest, RowScrollsInWholeItemsToKeepTheCaretInView) {
    auto e = Make(XRect(10, 20, 50, 40));  // five characters wide
    // The caret may stand exactly on the right edge: after five characters it is at 40 and nothing
    // scrolls. The sixth puts it at 48, so the row moves by one item, 8.
    Type(*e, "abcde");
    EXPECT_EQ(0, e->GetScrollOffset());
    Type(*e, "f");
    EXPECT_EQ(8, e->GetScrollOffset());
    Type(*e, "g");
    EXPECT_EQ(16, e->GetScrollOffset());
    e->OnLeftArrow(0);
    e->OnLeftArrow(0);
    EXPECT_EQ("abcde|fg", Row(*e));
    EXPECT_EQ(16, e->GetScrollOffset());
    // The caret ends at 16, which is the left edge of the view and still visible. The next step
    // takes it to 8 and forces the scroll.
    for (int k = 0; k < 3; ++k) e->OnLeftArrow(0);
    EXPECT_EQ("ab|cdefg", Row(*e));
    EXPECT_EQ(16, e->GetScrollOffset());
    e->OnLeftArrow(0);
    EXPECT_EQ(8, e->GetScrollOffset());  // one item per call once the caret left the view
    e->OnLeftArrow(0);
    EXPECT_EQ("|abcdefg", Row(*e));
    EXPECT_EQ(0, e->GetScrollOffset());
    e->OnEndArrow();
    EXPECT_EQ("abcdefg|", Row(*e));
    EXPECT_EQ(16, e->GetScrollOffset());
    e->OnHomeArrow();
    EXPECT_EQ(0, e->GetScrollOffset());

    // A drag past the right edge scrolls by the display length, not by whole items;
    // stepping back left then never scrolls before the row's start.
    auto odd = Make(XRect(10, 20, 50, 40));
    Type(*odd, "abcdef");
    odd->SetCapture();
    odd->OnMouseMove(1, 0, XPoint(30, 30));
    ASSERT_TRUE(odd->IsValidSelection());
    // x = 56 is 6 pixels past the right edge at 50, the distance at which a drag jumps to the end.
    odd->OnMouseMove(1, 0, XPoint(56, 30));
    EXPECT_EQ(9, odd->GetScrollOffset());  // 6 characters and the caret, less the width
    odd->ReleaseCapture();
    // Steps of 8 do not divide 9: the first scroll leaves 9 - 8 = 1, and the next must stop at 0
    // instead of going to -7.
    for (int k = 0; k < 6; ++k) odd->OnLeftArrow(0);
    EXPECT_EQ("|abcdef", Row(*odd));
    EXPECT_EQ(0, odd->GetScrollOffset());

    // Drawing starts the scroll offset left of the window and boxes the selection.
    auto d = Make();
    Type(*d, "abc");
    // The box has to come first in the list, since a box drawn after the text would cover it.
    d->BuildSelectionByOffsets(0, 9);  // a only
    TextCanvas canvas;
    XRect clip(0, 0, 1024, 768);
    d->OnDraw(&canvas, clip);
    EXPECT_EQ((std::vector<std::string>{"box  10,20 8x16 clip=0,0,0,0", "text 'a' 10,20 ffffff clip=0,0,1024,768",
                                        "text 'b' 18,20 ffffff clip=0,0,1024,768",
                                        "text 'c' 26,20 ffffff clip=0,0,1024,768"}),
              canvas.draws);
}

TEST_F(LineEditTest, FocusBlinksTheCaretEvery500Ms) {
    SteppedTimeAxis axis;
    auto e = Make();
    e->OnSetFocus();
    const SteppedTimeAxis::Timer* t = axis.Find(e.get(), XLineEdit::CARET_TIMER);
    ASSERT_TRUE(t);
    EXPECT_EQ(500u, t->interval);
    EXPECT_EQ("XLineEdit::OnSetFocus", t->name);
    EXPECT_FALSE(e->GetCaretPhase());
    axis.Fire(e.get(), XLineEdit::CARET_TIMER);
    EXPECT_TRUE(e->GetCaretPhase());
    e->OnSetFocus();  // set again, not refused
    EXPECT_EQ(std::string::npos, axis.log.back().find("refused"));
    axis.Fire(e.get(), XLineEdit::CARET_TIMER);
    EXPECT_FALSE(e->GetCaretPhase());
    // This third tick turns the phase on, so the check after losing focus shows that it is reset
    // and not merely still off.
    axis.Fire(e.get(), XLineEdit::CARET_TIMER);
    e->OnKillFocus();
    EXPECT_FALSE(e->GetCaretPhase());
    EXPECT_FALSE(axis.Has(e.get(), XLineEdit::CARET_TIMER));
}

TEST_F(LineEditTest, DestroyedWithItemsInTheRowReleasesThem) {
    // Run under leak detection: nothing of the row may outlive the edit.
    boost::shared_ptr<XLineEdit> e(new XLineEdit());
    e->SetFont(font);
    e->OnCreated();
    Type(*e, Units{'a', 0x4E2D, 0xD83D, 0xDE00});
    e->AddItem("link", "data", WPixel(1, 2, 3));
    e->AddFaceItem("#(face,2)", "Data/Pic/face2.png", 1, 1.0f);
    // The face went in before the caret and the link behind it, so the row holds each kind of item
    // when the edit is destroyed.
    EXPECT_EQ("a" + kZhong + kGrin + "@|[link]", Row(*e));
    e.reset();
}

TEST_F(LineEditTest, TextFromTheInputMethodReachesTheFocusedChatLine) {
    struct Shell : ISystemEventeHandler {
        XDesktop* desktop;
        void OnSystemEvent(seSystemEvent* ev) override { desktop->DispatchSystemEvent(ev); }
    } shell;
    shell.desktop = sys.desktop;
    // Text takes the whole route here: dispatcher, receiver, the Shell handler, the desktop and
    // then the window with focus. The click below is therefore needed first, as it gives the edit
    // the focus.
    InputEventReceiver* receiver = new InputEventReceiver();
    receiver->SetSystemEventHandler(&shell);
    engine::InputMethodDispatcher* ime = engine::InputMethodDispatcher::getInstance();
    ASSERT_TRUE(ime->addDelegate(receiver));
    ASSERT_TRUE(ime->attachDelegateWithIME(receiver));

    auto e = Make();
    Down(sys.desktop, 20, 30);
    Up(sys.desktop, 20, 30);
    ASSERT_TRUE(e->IsFocus());
    const std::string typed = "hi " + kZhong + kGrin + "!";
    EXPECT_TRUE(ime->insertText(typed.data(), typed.size()));
    EXPECT_EQ(typed, e->GetContent());
    // Counted in bytes: 3 for "hi ", 3 and 4 for the two characters, 1 for the mark.
    EXPECT_EQ(11, e->CalcContentLength());
    // Each call removes one character and not one byte: first the mark, then all four bytes of the
    // face character.
    EXPECT_TRUE(ime->deleteBackward());
    EXPECT_TRUE(ime->deleteBackward());
    EXPECT_EQ("hi " + kZhong, e->GetContent());

    // The dispatcher outlives this test and holds the receiver by pointer, so it must let go
    // before the release.
    ime->removeDelegate(receiver);
    receiver->release();
}

TEST(LineEditScript, FocusEventsReachTheFormWithTheEditsMark) {
    // Declared before sys, and so destroyed after it: the provider in sys keeps a pointer to this
    // host.
    ScriptTestHost host;
    host.AddScript("Talk.py", "import Recorder\nclass Talk(Recorder.Recorder):\n    pass\n");
    ASSERT_TRUE(host.Start());
    WndSysFixture sys;
    sys.provider.script = &host.Host();
    XWindowPtr form = sys.Load("Data\\Forms\\Talk.scp",
                               "Object Talk:window = 10\n{\nrect = 0,0,300,100\n"
                               "Object Line:chatedit = 11\n{\nerect = 10,20,200,40\n}\n}\n");
    ASSERT_TRUE(form);
    XLineEdit* line = dynamic_cast<XLineEdit*>(form->FindWindowByName("Line"));
    ASSERT_TRUE(line);
    ASSERT_EQ(1u, line->GetItems().size());  // made by the factory: one caret
    EXPECT_EQ(XItem::TYPE_CARET, line->GetItems()[0]->GetType());
    EXPECT_TRUE(line->IsAcceptInput());
    // Calls made while the form loaded are dropped, so the first one recorded from here on comes
    // from the click.
    host.ClearCalls();
    Down(sys.desktop, 50, 30);
    Up(sys.desktop, 50, 30);
    const std::string mark = std::to_string(MakeMark(line));
    const std::vector<std::string> calls = host.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("('ChatEditGetFocus', " + mark + ", 'Line')", calls[0]);
    host.ClearCalls();
    // Taking the focus away must make exactly one call, whereas for the click only the first call
    // was compared.
    sys.desktop->SetFocusWindow(nullptr);
    EXPECT_EQ(std::vector<std::string>{"('ChatEditLoseFocus', " + mark + ", 'Line')"}, host.Calls());
    WndSystem::CloseWndSys();
}
