#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/InputMethodDispatcher.h"
#include "ISystemEventeHandler.h"
#include "InputEventReceiver.h"
#include "ScriptMark.h"
#include "SrcClient/WndSys/EditTestSupport.h"
#include "SrcClient/WndSys/SimpleControlsTestSupport.h"
#include "StringUtil.h"
#include "SystemEvent.h"
#include "support/ScriptTestHost.h"

namespace {

const std::string kHan = "\xE4\xB8\xAD";             // U+4E2D, 3 bytes
const std::string kSmile = "\xF0\x9F\x98\x80";       // U+1F600, 4 bytes
const std::u16string kSmileUnits = u"\xD83D\xDE00";  // its surrogate pair

class TextEditTest : public ::testing::Test, public EditFixture {};

}  // namespace

TEST_F(TextEditTest, TypingStopsAtTheByteLimitForEveryCharacterSize) {
    struct Case {
        int maxLen;
        bool multiLine;
        const char* start;
        int selA, selB;
        std::u16string typed;
        std::string expected;
    };
    const Case cases[] = {
        {3, false, "ab", 0, 0, u"c", "abc"},
        {3, false, "abc", 0, 0, u"d", "abc"},
        {4, false, "abc", 0, 0, u"\u00E9", "abc"},
        {5, false, "abc", 0, 0, u"\u00E9", "abc\xC3\xA9"},
        {5, false, "abc", 0, 0, u"\u4E2D", "abc"},  // two bytes short of a three-byte character
        {6, false, "abc", 0, 0, u"\u4E2D", "abc" + kHan},
        {6, false, "abc", 0, 0, kSmileUnits, "abc"},
        {7, false, "abc", 0, 0, kSmileUnits, "abc" + kSmile},
        // A line break needs one byte more room than it takes.
        {10, true, "123456789", 0, 0, u"\n", "123456789"},
        {10, true, "12345678", 0, 0, u"\r", "12345678\n"},
        {10, false, "12345678", 0, 0, u"\n", "12345678"},  // single-line: no break at all
        // A full text: the selection goes first, then the character fits or not.
        {5, false, "abcde", 1, 3, u"x", "axde"},
        {5, false, "abcde", 1, 2, u"\u4E2D", "acde"},
        {5, false, "abcde", 1, 4, u"\u4E2D", "a" + kHan + "e"},
    };
    for (const Case& c : cases) {
        boost::shared_ptr<XEdit> e = Make(XRect(0, 0, 200, 40), c.multiLine);
        e->SetMaxLen(c.maxLen);
        e->SetWindowTextX(c.start);
        if (c.selB) e->SetSelection(c.selA, c.selB);
        Type(*e, c.typed);
        EXPECT_EQ(c.expected, e->GetWindowTextX()) << c.start << " max " << c.maxLen;
        EXPECT_LE(int(std::string(e->GetWindowTextX()).size()), c.maxLen);
        sys.desktop->RemoveWindow(e.get());
    }
}

TEST_F(TextEditTest, ControlCodesAreHandledOrPassedOn) {
    struct Case {
        unsigned long code;
        int answer;
        std::string text;
        int caret, selStart, selEnd;
    };
    std::vector<Case> cases = {
        {1, 0, "abcd", 4, 0, 4},      // select all
        {3, 0, "abcd", 4, 1, 3},      // copy: nothing
        {8, 0, "ad", 1, 0, 0},        // backspace takes the selection
        {9, 0, "abcd", 4, 1, 3},      // tab: nothing
        {10, 0, "a\nd", 2, 0, 0},     // new line replaces the selection
        {13, 0, "a\nd", 2, 0, 0},     //
        {22, 0, "abcd", 4, 1, 3},     // paste: nothing
        {24, 0, "ad", 1, 0, 0},       // cut
        {32, 0, "a d", 2, 0, 0},      // the first printable code
        {0x4E2D, 0, "a" + kHan + "d", 4, 0, 0},
    };
    for (unsigned long code : {0ul, 2ul, 4ul, 5ul, 6ul, 7ul, 11ul, 12ul, 14ul, 15ul, 16ul, 17ul, 18ul, 19ul, 20ul,
                               21ul, 23ul, 25ul, 26ul, 27ul, 28ul, 29ul, 30ul, 31ul})
        cases.push_back(Case{code, -1, "abcd", 4, 1, 3});
    for (const Case& c : cases) {
        boost::shared_ptr<XEdit> e = Make(XRect(0, 0, 200, 40), true);
        e->SetWindowTextX("abcd");
        e->SetSelection(1, 3);
        EXPECT_EQ(c.answer, e->OnChar(c.code)) << "code " << c.code;
        EXPECT_EQ(c.text, e->GetWindowTextX()) << "code " << c.code;
        EXPECT_EQ(c.caret, e->GetCaretLogicPos()) << "code " << c.code;
        EXPECT_EQ(c.selStart, e->GetSelStart()) << "code " << c.code;
        EXPECT_EQ(c.selEnd, e->GetSelEnd()) << "code " << c.code;
        sys.desktop->RemoveWindow(e.get());
    }

    // Hidden or disabled, even printable codes go to the base window.
    boost::shared_ptr<XEdit> e = Make(XRect(0, 0, 200, 20));
    e->SetVisible(false);
    EXPECT_EQ(-1, e->OnChar('x'));
    e->SetVisible(true);
    e->SetEnabled(false);
    EXPECT_EQ(-1, e->OnChar('x'));
    EXPECT_STREQ("", e->GetWindowTextX());
    // Read-only: nothing changes, yet the codes count as handled.
    e->SetEnabled(true);
    e->SetWindowTextX("ab");
    e->SetReadOnly(true);
    for (unsigned long code : {8ul, 24ul, 120ul}) EXPECT_EQ(0, e->OnChar(code));
    e->SetSelection(0, 2);
    e->OnChar(24);
    EXPECT_STREQ("ab", e->GetWindowTextX());
}

TEST_F(TextEditTest, SurrogatePairsJoinAndLoneHalvesAreDropped) {
    struct Case {
        const char* start;
        std::u16string typed;
        std::string expected;
    };
    const Case cases[] = {
        {"", kSmileUnits, kSmile},
        {"", u"\xDE00", ""},                       // a low half alone
        {"", u"\xD83D" u"a", "a"},                 // a high half alone, then a letter
        {"", u"\xD83D\xD83D\xDE00", kSmile},       // the first of two high halves is dropped
        {"x", u"\xD83D\x08\xDE00", ""},            // a control code between the halves
        {"", u"\xDE00\xD83D", ""},                 // halves in the wrong order
        {"ab", u"\xD83D\xDE00\xD83D\xDE00", "ab" + kSmile + kSmile},
    };
    for (const Case& c : cases) {
        boost::shared_ptr<XEdit> e = Make(XRect(0, 0, 200, 20));
        e->SetWindowTextX(c.start);
        Type(*e, c.typed);
        const std::string text = e->GetWindowTextX();
        EXPECT_EQ(c.expected, text);
        EXPECT_TRUE(StringUtil::IsValidUtf8String(text.data(), text.size()));
        EXPECT_EQ(int(text.size()), e->GetCaretLogicPos());
        sys.desktop->RemoveWindow(e.get());
    }

    // A waiting high half changes nothing yet, not even the selection.
    boost::shared_ptr<XEdit> e = Make(XRect(0, 0, 200, 20));
    e->SetWindowTextX("abc");
    e->SetSelection(0, 3);
    e->OnChar(0xD83D);
    EXPECT_STREQ("abc", e->GetWindowTextX());
    EXPECT_TRUE(e->IsValidSelection());
    e->OnChar(0xDE00);
    EXPECT_EQ(kSmile, e->GetWindowTextX());
    // Backspace takes the four bytes at once.
    e->OnChar(8);
    EXPECT_STREQ("", e->GetWindowTextX());
}

TEST_F(TextEditTest, SettingTextCutsOnCharacterBoundariesAndDigitEditsRefuseOtherBytes) {
    struct Case {
        int maxLen;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {255, std::string(300, 'a'), std::string(255, 'a')},
        {255, std::string(254, 'a') + kHan, std::string(254, 'a')},  // byte 256 inside the character
        {255, std::string(253, 'a') + kHan, std::string(253, 'a')},
        {256, std::string(253, 'a') + kHan, std::string(253, 'a') + kHan},
        {7, "ab" + kSmile + "c", "ab" + kSmile + "c"},
        {6, "ab" + kSmile + "c", "ab" + kSmile},
        {5, "ab" + kSmile + "c", "ab"},
        // Only a text longer than the maximum is cut: bytes that are not UTF-8 stay.
        {20, "caf\xE9 au lait", "caf\xE9 au lait"},
        {20, "\xC4\xE3\xBA\xC3", "\xC4\xE3\xBA\xC3"},  // GBK
        {20, "ab" + kHan.substr(0, 2), "ab" + kHan.substr(0, 2)},
        {4, "ab\xFF" "cd", "ab\xFF" "c"},  // a stray byte counts as one
        {3, "a\x80\x80\x80\x80", "a\x80\x80"},
    };
    for (const Case& c : cases) {
        boost::shared_ptr<XEdit> e = Make(XRect(0, 0, 200, 20));
        e->SetMaxLen(c.maxLen);
        e->SetWindowTextX(c.text);
        EXPECT_EQ(c.expected, e->GetWindowTextX()) << c.maxLen;
        EXPECT_EQ(int(c.expected.size()), e->GetCaretLogicPos());
        sys.desktop->RemoveWindow(e.get());
    }

    boost::shared_ptr<XEdit> e = Make(XRect(0, 0, 200, 20), true);
    e->SetDigitOnly(true);
    e->SetWindowTextX("12");
    e->SetWindowTextX("12a4");
    EXPECT_STREQ("12", e->GetWindowTextX());
    e->SetWindowTextX("3\xFF");  // one bad byte is refused, not emptied
    EXPECT_STREQ("12", e->GetWindowTextX());
    Type(*e, u"a7\n\x4E2D");
    EXPECT_STREQ("127", e->GetWindowTextX());
    e->SetWindowTextX("0042");
    EXPECT_STREQ("0042", e->GetWindowTextX());
    e->SetWindowTextX("");
    EXPECT_STREQ("", e->GetWindowTextX());

    // Text that is not UTF-8 is laid out, typed into and erased byte by byte.
    for (bool wrap : {false, true}) {
        boost::shared_ptr<XEdit> m = Make(XRect(0, 0, 30, 40), true, wrap);
        m->SetWindowTextX("caf\xE9 au\nl\xC4\xE3it");
        EXPECT_EQ("caf\xE9 au\nl\xC4\xE3it", std::string(m->GetWindowTextX()));
        m->SetCaretLogicPos(4);
        Type(*m, u"x");
        EXPECT_EQ("caf\xE9x au\nl\xC4\xE3it", std::string(m->GetWindowTextX()));
        for (int i = 0; i < 20; ++i) m->OnChar(8);
        EXPECT_EQ(" au\nl\xC4\xE3it", std::string(m->GetWindowTextX()));
        sys.desktop->RemoveWindow(m.get());
    }

    // A lower maximum keeps the text; a maximum below 1 refuses every text.
    e->SetDigitOnly(false);
    e->SetWindowTextX("abcdef");
    e->SetMaxLen(3);
    EXPECT_STREQ("abcdef", e->GetWindowTextX());
    e->SetMaxLen(0);
    e->SetWindowTextX("x");
    EXPECT_STREQ("abcdef", e->GetWindowTextX());

    // A caret set from outside stays in the text and on a character boundary.
    e->SetMaxLen(20);
    e->SetWindowTextX(kHan + "z");
    e->SetCaretLogicPos(100);
    EXPECT_EQ(4, e->GetCaretLogicPos());
    e->SetCaretLogicPos(1);
    EXPECT_EQ(3, e->GetCaretLogicPos());
    Type(*e, u"y");
    EXPECT_EQ(kHan + "yz", e->GetWindowTextX());
    e->SetCaretLogicPos(-5);
    EXPECT_EQ(0, e->GetCaretLogicPos());
}

TEST_F(TextEditTest, PressesPlaceTheCaretAfterTheCharacterUnderThePoint) {
    boost::shared_ptr<XEdit> empty = Make(XRect(200, 10, 300, 30));
    empty->OnMouseDown(1, 0, XPoint(250, 20));
    EXPECT_EQ(0, empty->GetCaretLogicPos());
    EXPECT_EQ(XPoint(0, 0), empty->GetCaretDisplayPos());

    // Content starts at x 12; characters are 6 wide.
    boost::shared_ptr<XEdit> e = Make(XRect(10, 10, 110, 30));
    e->SetWindowTextX("abcd");
    struct Case {
        int x;
        int caret;
    };
    const Case cases[] = {
        {12, 1},   // the line's very left lands after its first character
        {10, 1},   // so does the window's left edge, clamped to the margin
        {24, 2},   // exactly at the end of "b"
        {25, 3},   // inside "c"
        {100, 4},  // beyond the line's end
    };
    for (const Case& c : cases) {
        e->OnMouseDown(1, 0, XPoint(c.x, 20));
        EXPECT_EQ(c.caret, e->GetCaretLogicPos()) << "x " << c.x;
        EXPECT_EQ(c.caret, e->GetSelAnchor());
        EXPECT_FALSE(e->IsValidSelection());
    }
    e->OnMouseDown(1, 0, XPoint(300, 20));  // outside the window: the caret stays
    EXPECT_EQ(4, e->GetCaretLogicPos());

    // Lines: "ab" [0,2] and "cdef" [3,7]; the trailing break adds a caret line only.
    boost::shared_ptr<XEdit> m = Make(XRect(0, 0, 100, 100), true);
    m->SetWindowTextX("ab\ncdef\n");
    ASSERT_EQ(2u, m->GetRenderLines().size());
    EXPECT_EQ(8, m->GetCaretLogicPos());
    EXPECT_EQ(XPoint(0, 24), m->GetCaretDisplayPos());
    m->OnMouseDown(1, 0, XPoint(2 + 7, 80));  // below the last line: on the last line
    EXPECT_EQ(5, m->GetCaretLogicPos());
    EXPECT_EQ(XPoint(12, 12), m->GetCaretDisplayPos());

    m->SetWindowTextX("a\n\nb");
    ASSERT_EQ(3u, m->GetRenderLines().size());
    m->OnMouseDown(1, 0, XPoint(40, 2 + 13));  // the empty middle line answers its start
    EXPECT_EQ(2, m->GetCaretLogicPos());
}

TEST_F(TextEditTest, WrapIsByCharacterAndAWrapPointBelongsToTheEarlierLine) {
    // Content width 30: five characters a line.
    boost::shared_ptr<XEdit> e = Make(XRect(0, 0, 34, 60), true, true);
    e->SetWindowTextX("abcdefgh");
    const std::vector<XEdit::XRenderLine>& lines = e->GetRenderLines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("abcde", lines[0].text);
    EXPECT_EQ("fgh", lines[1].text);
    EXPECT_EQ(24, e->GetContentAreaHeight());
    e->SetCaretLogicPos(5);
    EXPECT_EQ(XPoint(30, 0), e->GetCaretDisplayPos());

    // Narrower than one character: an empty line first, then one character a line.
    boost::shared_ptr<XEdit> narrow = Make(XRect(0, 0, 9, 60), true, true);
    narrow->SetWindowTextX("ab" + kHan);
    std::vector<std::string> texts;
    for (const XEdit::XRenderLine& l : narrow->GetRenderLines()) texts.push_back(l.text);
    EXPECT_EQ((std::vector<std::string>{"", "a", "b", kHan}), texts);
    EXPECT_EQ(48, narrow->GetContentAreaHeight());
}

TEST_F(TextEditTest, DragsWithTheCaptureExtendTheSelectionAndStepAtTheEdges) {
    // Content area x 2..100 (W 98), y 2..18 (H 16).
    boost::shared_ptr<XEdit> e = Make(XRect(0, 0, 102, 20));
    e->SetWindowTextX("abcdefgh");
    e->OnMouseDown(1, 0, XPoint(2 + 13, 10));
    ASSERT_EQ(3, e->GetCaretLogicPos());
    auto drag = [&](int x, int y) { e->OnMouseMove(1, 0, XPoint(x, y)); };
    auto sel = [&]() { return std::make_pair(e->GetSelStart(), e->GetSelEnd()); };

    drag(2 + 25, 10);  // without the capture nothing is selected
    EXPECT_FALSE(e->IsValidSelection());
    e->SetCapture();
    drag(2 + 25, 10);
    EXPECT_EQ(std::make_pair(3, 5), sel());
    EXPECT_EQ(5, e->GetCaretLogicPos());
    // On the left edge or up to 4 pixels left of it: one character back per move.
    struct Step {
        int x;
        int caret;
        std::pair<int, int> selection;
    };
    const Step steps[] = {
        {2, 4, {3, 4}}, {0, 3, {3, 3}}, {-2, 2, {2, 3}}, {-2, 1, {1, 3}},
        {-3, 0, {0, 3}},  // 5 or more left selects to the start at once
        {105, 8, {3, 8}},  // 5 or more right of the area: to the end
    };
    for (const Step& s : steps) {
        drag(s.x, 10);
        EXPECT_EQ(s.caret, e->GetCaretLogicPos()) << "x " << s.x;
        if (s.selection.first != s.selection.second) {
            EXPECT_EQ(s.selection, sel()) << "x " << s.x;
        }
    }
    e->SetCaretLogicPos(3);
    drag(100, 10);  // on the right edge: one character forward per move
    EXPECT_EQ(std::make_pair(3, 4), sel());
    drag(102, 10);
    EXPECT_EQ(std::make_pair(3, 5), sel());
    e->ReleaseCapture();

    // Multi-line: 2 of 4 lines show; a drag far below goes to the last line and scrolls.
    boost::shared_ptr<XEdit> m = Make(XRect(0, 0, 100, 28), true);
    m->SetWindowTextX("ab\ncd\nef\ngh");
    EXPECT_EQ(24, m->GetScrollOffset().y);  // the caret at the end is in view
    m->SetCaretLogicPos(0);
    EXPECT_EQ(0, m->GetScrollOffset().y);
    m->OnMouseDown(1, 0, XPoint(3, 3));
    ASSERT_EQ(1, m->GetCaretLogicPos());
    m->SetCapture();
    m->OnMouseMove(1, 0, XPoint(3, 2 + 24 + 5));
    EXPECT_EQ(10, m->GetCaretLogicPos());
    EXPECT_EQ(1, m->GetSelStart());
    EXPECT_EQ(10, m->GetSelEnd());
    EXPECT_EQ(24, m->GetScrollOffset().y);
    m->OnMouseMove(1, 0, XPoint(3, 2 - 5));  // far above: the first line
    EXPECT_EQ(std::make_pair(1, 1), std::make_pair(m->GetSelStart(), m->GetCaretLogicPos()));
    m->ReleaseCapture();
}

TEST_F(TextEditTest, PasswordEditsShowOneMaskPerByteAndKeepCharactersWhole) {
    boost::shared_ptr<XEdit> e = Make(XRect(0, 0, 200, 20));
    e->SetPassword(true);
    e->SetWindowTextX(kHan + "a");
    ASSERT_EQ(1u, e->GetRenderLines().size());
    EXPECT_EQ("****", e->GetRenderLines()[0].text);
    EXPECT_EQ(XPoint(24, 0), e->GetCaretDisplayPos());
    EXPECT_EQ("***", e->GetDisplayString(kHan));

    // A press inside the three masks of one character lands after the character.
    e->OnMouseDown(1, 0, XPoint(2 + 1, 10));
    EXPECT_EQ(3, e->GetCaretLogicPos());
    Type(*e, u"b");
    EXPECT_EQ(kHan + "ba", e->GetWindowTextX());

    // Cut does nothing in a password edit; backspace takes whole characters.
    e->SetSelection(0, 5);
    e->OnChar(24);
    EXPECT_EQ(kHan + "ba", e->GetWindowTextX());
    e->ClearSelection();
    e->SetCaretLogicPos(3);
    e->OnChar(8);
    EXPECT_EQ("ba", std::string(e->GetWindowTextX()));
    EXPECT_EQ(0, e->GetCaretLogicPos());

    e->SetPasswordChar('#');
    e->SetWindowTextX("xy");
    EXPECT_EQ("##", e->GetRenderLines()[0].text);
}

TEST_F(TextEditTest, FocusStartsTheBlinkAndTheSoftKeyboard) {
    boost::shared_ptr<XEdit> e = Make(XRect(0, 0, 100, 20));
    boost::shared_ptr<XEdit> other = Make(XRect(0, 50, 100, 70));
    engine::InputMethodDispatcher* ime = engine::InputMethodDispatcher::getInstance();

    Down(sys.desktop, 10, 10);
    ASSERT_EQ(e.get(), sys.desktop->GetFocusWindow());
    const SteppedTimeAxis::Timer* t = axis.Find(e.get(), XEdit::TIMER_BLINK);
    ASSERT_TRUE(t);
    EXPECT_EQ(500ul, t->interval);
    EXPECT_EQ("XEdit::OnSetFocus", t->name);
    EXPECT_TRUE(ime->isKeyboardShown());
    EXPECT_TRUE(e->IsDrawBeam());
    for (bool phase : {false, true, false}) {
        axis.Fire(e.get(), XEdit::TIMER_BLINK);
        EXPECT_EQ(phase, e->IsDrawBeam());
    }
    // A caret move shows the caret at once.
    e->SetCaretLogicPos(0);
    EXPECT_TRUE(e->IsDrawBeam());

    // A second press on the focused edit opens a keyboard the user closed.
    sys.desktop->SetIMEEnable(false);
    Down(sys.desktop, 10, 10);
    EXPECT_TRUE(ime->isKeyboardShown());
    // A focus set again kills the timer before setting it.
    e->OnSetFocus();
    EXPECT_EQ(2, std::count(axis.log.begin(), axis.log.end(), "set 1001 500"));

    Down(sys.desktop, 10, 60);
    EXPECT_FALSE(axis.Has(e.get(), XEdit::TIMER_BLINK));
    EXPECT_FALSE(e->IsDrawBeam());
    e->OnTimer(XEdit::TIMER_BLINK);  // a stray firing without the focus does not blink
    EXPECT_FALSE(e->IsDrawBeam());
    EXPECT_TRUE(axis.Has(other.get(), XEdit::TIMER_BLINK));
}

TEST_F(TextEditTest, DrawsLinesSelectionAndScrollInTheContentArea) {
    boost::shared_ptr<XEdit> e = Make(XRect(0, 0, 100, 40), true);
    e->SetWindowTextX("ab\ncd");
    e->SetFocus();
    e->SetSelection(1, 4);
    TextCanvas canvas;
    XRect all(0, 0, 1024, 768);
    e->OnDraw(&canvas, all);
    std::vector<std::string> heads;
    for (const std::string& d : canvas.draws) heads.push_back(d.substr(0, d.find(' ', d.find(' ', 5) + 1)));
    EXPECT_EQ((std::vector<std::string>{"text 'ab' 2,2", "box  8,2 6x12", "text 'b' 8,2", "text 'cd' 2,14",
                                        "box  2,14 6x12", "text 'c' 2,14"}),
              heads);

    // Without the focus no selection is painted.
    sys.desktop->SetFocusWindow(nullptr);
    canvas.draws.clear();
    e->OnDraw(&canvas, all);
    EXPECT_EQ(2u, canvas.draws.size());
}

TEST_F(TextEditTest, FormsDescribeEditsWithTheirOwnKeys) {
    XWindowPtr form = sys.Load("Data\\Forms\\Login.scp",
                               "Object Login:window = 10\n{\nrect = 0,0,300,200\n"
                               "Object Name:edit = 3\n{\nerect = 10,10,100,4\nmultiline = 1\nmaxlen = 20\n"
                               "margin = 3\npasswordchar = 35\npassword = 1\ncaption = one\\ntwo\n}\n"
                               "Object Pin:edit = 4\n{\nerect = 10,40,100,20\ndigitonly = 1\nreadonly = 1\n}\n}\n");
    ASSERT_TRUE(form);
    XEdit* name = dynamic_cast<XEdit*>(form->FindWindowByID(3));
    ASSERT_TRUE(name);
    EXPECT_EQ(8, name->GetWindowType());
    EXPECT_TRUE(name->IsMultiLine());
    EXPECT_TRUE(name->IsPassword());
    EXPECT_EQ(20, name->GetMaxLen());
    EXPECT_EQ(3, name->GetMargin());
    EXPECT_EQ('#', name->GetPasswordChar());
    EXPECT_STREQ("one\ntwo", name->GetWindowTextX());
    EXPECT_EQ(10, name->GetHeight());  // raised to the font height
    EXPECT_FALSE(name->IsMovable());
    EXPECT_TRUE(name->IsAcceptInput());
    XEdit* pin = dynamic_cast<XEdit*>(form->FindWindowByID(4));
    ASSERT_TRUE(pin);
    EXPECT_TRUE(pin->IsDigitOnly());
    EXPECT_TRUE(pin->IsReadOnly());
    EXPECT_EQ(1024, pin->GetMaxLen());
    EXPECT_EQ(4, pin->GetMargin());
}

namespace {

// The shell's part of the text road: events to the desktop, and the focus window's text
// when the input method asks.
class DesktopHandler : public ISystemEventeHandler {
public:
    explicit DesktopHandler(XDesktop* d) : desktop(d) {}
    void OnSystemEvent(seSystemEvent* ev) override { desktop->DispatchSystemEvent(ev); }
    const char* getContentText() override {
        XWindow* f = desktop->GetFocusWindow();
        return f && f->IsAcceptInput() ? f->GetWindowTextX() : "";
    }
    XDesktop* desktop;
};

}  // namespace

TEST_F(TextEditTest, TextFromTheInputMethodReachesTheFocusedEdit) {
    boost::shared_ptr<XEdit> e = Make(XRect(0, 0, 200, 20));
    e->SetFocus();
    DesktopHandler handler(sys.desktop);
    InputEventReceiver receiver;
    receiver.SetSystemEventHandler(&handler);
    engine::InputMethodDispatcher* ime = engine::InputMethodDispatcher::getInstance();
    ASSERT_TRUE(ime->addDelegate(&receiver));
    ASSERT_TRUE(ime->attachDelegateWithIME(&receiver));

    const std::string typed = "Hi " + kHan + kSmile + "!";
    EXPECT_TRUE(ime->insertText(typed.data(), typed.size()));
    EXPECT_EQ(typed, e->GetWindowTextX());
    EXPECT_EQ(typed, ime->getContentText());
    ime->deleteBackward();
    ime->deleteBackward();  // the four-byte character goes in one step
    EXPECT_EQ("Hi " + kHan, ime->getContentText());
    ime->removeDelegate(&receiver);
}

namespace {

const char* const kFormScript =
    "import Recorder\n"
    "class Login(Recorder.Recorder):\n"
    "    pass\n";

}  // namespace

TEST(TextEditScriptTest, FocusChangesReachTheFormScriptWithTheEditsMark) {
    ScriptTestHost host;
    host.AddScript("Login.py", kFormScript);
    ASSERT_TRUE(host.Start());
    SteppedTimeAxis axis;
    WndSysFixture sys;
    sys.provider.script = &host.Host();
    XWindowPtr form = sys.Load("Data\\Forms\\Login.scp",
                               "Object Login:window = 10\n{\nrect = 0,0,300,200\n"
                               "Object Name:edit = 3\n{\nerect = 10,10,100,20\n}\n}\n");
    ASSERT_TRUE(form);
    XWindow* edit = form->FindWindowByID(3);
    host.ClearCalls();
    edit->SetFocus();
    sys.desktop->SetFocusWindow(nullptr);
    const std::string mark = std::to_string(MakeMark(edit));
    EXPECT_EQ((std::vector<std::string>{"('ChatEditGetFocus', " + mark + ", 'Name')",
                                        "('ChatEditLoseFocus', " + mark + ", 'Name')"}),
              host.Calls());
    WndSystem::CloseWndSys();
}
