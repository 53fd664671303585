/*
 * Drives the desktop's input dispatch with synthetic presses, moves, releases and text, and checks
 * who hears of each and in what order. Windows built by Make append a line to one shared log from
 * their handlers and UI events, then mostly hand on to XWindow, so the real behaviour runs
 * underneath. A test builds its windows, performs the steps that prepare the state, empties the
 * log where needed and compares the entries of the next steps with an exact list. Return values,
 * the desktop's focus, capture, press and active windows, and the stacking order are checked
 * beside it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SrcClient/WndSys/WndTestSupport.h"
#include "Engine/InputMethodDispatcher.h"
#include "XMainWnd.h"

namespace {

// One list for all windows, so the order of entries between different windows can be compared too.
// Tests clear it after preparatory steps, or entries from those would end up in the exact
// comparisons.
std::vector<std::string> g_log;

// Logs its handlers and the UI events fired on it, then does what a window does.
class LogWnd : public XWindow {
public:
    explicit LogWnd(const std::string& n) : tag(n), observer(this, &LogWnd::OnEvent) {
        for (int code : {XWE_MOUSEUP, XWE_MOUSEMOVE, XWE_MOUSEDOWN, XWE_CLICK}) RegisterEvent(XWIN_EVENT(code), &observer);
    }
    int OnMouseDown(unsigned long b, unsigned long f, XPoint pt) override {
        g_log.push_back(tag + ".down");
        return XWindow::OnMouseDown(b, f, pt);
    }
    int OnMouseUp(unsigned long b, unsigned long f, XPoint pt) override {
        // A flag word with all bits set marks a release that happened outside the window. The log
        // keeps it apart from a normal release.
        g_log.push_back(tag + ".up" + (f == static_cast<unsigned long>(-1) ? "(outside)" : ""));
        return XWindow::OnMouseUp(b, f, pt);
    }
    int OnMouseMove(unsigned long b, unsigned long f, XPoint pt) override {
        g_log.push_back(tag + ".move");
        return XWindow::OnMouseMove(b, f, pt);
    }
    void OnMouseEnter() override { g_log.push_back(tag + ".enter"); }
    void OnMouseExit() override { g_log.push_back(tag + ".exit"); }
    void OnSetFocus() override { g_log.push_back(tag + ".focus"); }
    void OnKillFocus() override { g_log.push_back(tag + ".blur"); }
    // Returns 0, handled, without calling the base class, so the log holds one entry for each unit
    // the window was given.
    int OnChar(unsigned long c) override {
        g_log.push_back(tag + ".char" + std::to_string(c));
        return 0;
    }
    // The entry is written before the base call because the base passes the message on to the
    // parent with the same sender. A tap on a button in a form therefore logs the button first and
    // the form second, both "from button". The cast requires that the sender is a LogWnd, so a
    // window of another class must not send messages through here.
    void OnChildMessage(XWindow* from, XWIN_EVENT ev, long p1, long p2) override {
        g_log.push_back(tag + ".msg" + std::to_string(ev) + "@" + std::to_string(p1) + "," + std::to_string(p2) +
                        " from " + static_cast<LogWnd*>(from)->tag);
        XWindow::OnChildMessage(from, ev, p1, p2);
    }
    void OnEvent(const UIEvent& ev) { g_log.push_back(tag + ".ev" + std::to_string(ev.code)); }

    std::string tag;
    // The constructor registers this member by address, so a LogWnd must stay where it was built;
    // a copy would not be the registered observer.
    UIEventObserver<LogWnd> observer;
};

// The rectangle is in desktop coordinates even for a child: inGhost, at y 80 to 90 inside a ghost
// that starts at y 70, is hit at y 85. The caller's pointer keeps the window in use during the
// test.
boost::shared_ptr<LogWnd> Make(XWindow* parent, const std::string& tag, const XRect& r) {
    boost::shared_ptr<LogWnd> w(new LogWnd(tag));
    w->Create(parent, 0);
    w->SetWindowRect(r);
    return w;
}

// The test framework builds a new fixture for each test, so the window system starts afresh, while
// the global log has to be emptied by hand.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    WndSysFixture sys;
};

}  // namespace

TEST_F(DispatchTest, HitTestFollowsZOrderAndPerPixelTransparency) {
    XDesktop* d = sys.desktop;
    boost::shared_ptr<LogWnd> form = Make(d, "form", XRect(0, 0, 100, 100));
    boost::shared_ptr<LogWnd> low = Make(form.get(), "low", XRect(10, 10, 60, 60));
    boost::shared_ptr<LogWnd> high = Make(form.get(), "high", XRect(40, 40, 90, 90));
    // high's picture is transparent in its left half.
    high->SetBitmap(MakePic("h", 50, 50, [](const XPoint& p) { return p.x < 25; }), nullptr);
    boost::shared_ptr<LogWnd> ghost = Make(form.get(), "ghost", XRect(0, 70, 30, 100));
    ghost->SetTransparentOption(TO_ALWAYS);
    boost::shared_ptr<LogWnd> inGhost = Make(ghost.get(), "inGhost", XRect(0, 80, 10, 90));

    struct Case {
        XPoint pt;
        XWindow* expect;
    };
    // The picture of high starts at x 40. Point 45 is its column 5, below 25 and so transparent,
    // while point 70 is column 30 and opaque.
    const Case cases[] = {
        {XPoint(45, 45), low.get()},      // transparent part of high: low shows through
        {XPoint(70, 45), high.get()},     // opaque part of high
        {XPoint(20, 20), low.get()},      //
        {XPoint(95, 5), form.get()},      // the form itself
        {XPoint(5, 75), form.get()},      // ghost lets the pointer through
        {XPoint(5, 85), inGhost.get()},   // but its opaque child takes it
        {XPoint(500, 500), d},            // empty desktop
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expect, d->GetWindowBelowCursor(c.pt, XWHT_VISIBLE)) << c.pt.x << "," << c.pt.y;
    EXPECT_NE(ghost.get(), form->GetChildWindowFromPoint(XPoint(5, 75), 0));

    // A picture transparent at the point with an opaque child there is not transparent.
    high->SetBitmap(MakePic("h", 50, 50, [](const XPoint&) { return true; }), nullptr);
    boost::shared_ptr<LogWnd> dot = Make(high.get(), "dot", XRect(80, 80, 85, 85));
    XPoint inDot(82, 82), beside(87, 87);
    EXPECT_FALSE(high->IsTransparent(inDot));
    EXPECT_TRUE(high->IsTransparent(beside));
    // Hiding low separates the two searches: with XWHT_VISIBLE the point falls through to the
    // form, with no flags the hidden window is still found.
    low->SetVisible(false);
    EXPECT_EQ(form.get(), d->GetWindowBelowCursor(XPoint(20, 20), XWHT_VISIBLE));
    EXPECT_EQ(low.get(), d->GetWindowBelowCursor(XPoint(20, 20), 0));
}

TEST_F(DispatchTest, EachTypedUnitGoesToTheFocusItFinds) {
    // Like an edit that hands the focus on once it holds one character.
    struct MovingWnd : LogWnd {
        using LogWnd::LogWnd;
        // The unit is logged before the focus moves, so its entry comes ahead of the blur and
        // focus entries that it causes.
        int OnChar(unsigned long c) override {
            LogWnd::OnChar(c);
            if (next) GetDesktop()->SetFocusWindow(next);
            if (drop) GetDesktop()->SetFocusWindow(nullptr);
            return 0;
        }
        XWindow* next = nullptr;
        bool drop = false;
    };
    XDesktop* d = sys.desktop;
    boost::shared_ptr<LogWnd> form = Make(d, "form", XRect(0, 0, 200, 200));
    boost::shared_ptr<MovingWnd> first(new MovingWnd("first"));
    first->Create(form.get(), 0);
    boost::shared_ptr<LogWnd> second = Make(form.get(), "second", XRect(0, 0, 10, 10));
    first->next = second.get();
    seTextInputEvent text;
    text.type = SE_TEXT_INPUT;
    text.text = "xyz";
    d->SetFocusWindow(first.get());
    g_log.clear();
    EXPECT_EQ(0, d->DispatchSystemEvent(&text));
    // The focus is looked up again for each unit: x (120) goes to first, which hands the focus on,
    // so y (121) and z (122) arrive at second.
    EXPECT_EQ((std::vector<std::string>{"first.char120", "first.blur", "second.focus", "second.char121",
                                        "second.char122"}),
              g_log);

    // A unit that clears the focus drops the rest.
    first->next = nullptr;
    first->drop = true;
    d->SetFocusWindow(first.get());
    g_log.clear();
    EXPECT_EQ(0, d->DispatchSystemEvent(&text));
    EXPECT_EQ((std::vector<std::string>{"first.char120", "first.blur"}), g_log);
}

TEST_F(DispatchTest, TapOrderFocusAndChildMessage) {
    XDesktop* d = sys.desktop;
    boost::shared_ptr<LogWnd> form = Make(d, "form", XRect(0, 0, 200, 200));
    boost::shared_ptr<LogWnd> button = Make(form.get(), "button", XRect(10, 10, 50, 50));
    EXPECT_EQ(0, Down(d, 20, 20));
    EXPECT_EQ(0, Move(d, 22, 21));
    EXPECT_EQ(0, Up(d, 25, 25));
    // The handler runs ahead of the UI event at each step. On the press the focus also changes
    // between the two, and on the release the child message climbs from the button to the form
    // before the last two events fire.
    const std::vector<std::string> expect = {
        "button.enter", "button.down", "button.focus", "button.ev4", "button.move", "button.ev2", "button.up",
        "button.msg0@25,25 from button", "form.msg0@25,25 from button", "button.ev0", "button.ev10"};
    EXPECT_EQ(expect, g_log);
    EXPECT_EQ(button.get(), d->GetFocusWindow());

    // Text goes to the focus, one UTF-16 unit at a time; without a focus it is dropped.
    g_log.clear();
    seTextInputEvent text;
    text.type = SE_TEXT_INPUT;
    text.text = "a\xF0\x9F\x98\x80";  // 'a' and one character beyond the basic plane
    EXPECT_EQ(0, d->DispatchSystemEvent(&text));
    // The character U+1F600 arrives as its surrogate pair, 0xD83D (55357) and 0xDE00 (56832), in
    // two separate calls.
    EXPECT_EQ((std::vector<std::string>{"button.char97", "button.char55357", "button.char56832"}), g_log);

    // A window without 0x800 is refused the focus.
    button->SetWndTraits(XWT_FOCUSABLE, false);
    boost::shared_ptr<LogWnd> other = Make(form.get(), "other", XRect(100, 100, 150, 150));
    other->SetWndTraits(XWT_FOCUSABLE, false);
    EXPECT_EQ(nullptr, d->SetFocusWindow(other.get()));
    EXPECT_EQ(button.get(), d->GetFocusWindow());

    // Hiding the form clears the focus; text is then dropped.
    form->SetVisible(false);
    EXPECT_EQ(nullptr, d->GetFocusWindow());
    g_log.clear();
    EXPECT_EQ(0, d->DispatchSystemEvent(&text));
    EXPECT_TRUE(g_log.empty());
}

TEST_F(DispatchTest, SlidingOffCaptureAndEmptyDesktop) {
    XDesktop* d = sys.desktop;
    boost::shared_ptr<LogWnd> a = Make(d, "a", XRect(0, 0, 50, 50));
    boost::shared_ptr<LogWnd> b = Make(d, "b", XRect(100, 0, 150, 50));
    Down(d, 10, 10);
    g_log.clear();
    // While a is pressed, b gets enter and exit as the pointer crosses it, but no move. Coming
    // back over a resumes its moves.
    EXPECT_EQ(-1, Move(d, 120, 10));  // over b: nobody gets it, the map does
    EXPECT_EQ(0, Move(d, 12, 10));    // back over a
    EXPECT_EQ((std::vector<std::string>{"a.exit", "b.enter", "b.exit", "a.enter", "a.move", "a.ev2"}), g_log);
    g_log.clear();
    EXPECT_EQ(0, Up(d, 120, 10));  // released over b: a only hears of it with the flag
    EXPECT_EQ((std::vector<std::string>{"a.exit", "b.enter"}), g_log);
    // With this flag a release elsewhere still calls the pressed window's handler and sends its
    // message, but no UI event fires on a.
    a->SetCallMouseUp(true);
    Down(d, 10, 10);
    g_log.clear();
    Up(d, 120, 10);
    EXPECT_EQ((std::vector<std::string>{"a.exit", "b.enter", "a.up(outside)", "a.msg0@120,10 from a"}), g_log);

    // With a capture, a press far away goes to the capture window.
    b->SetCapture();
    g_log.clear();
    EXPECT_EQ(0, Down(d, 500, 500));
    EXPECT_EQ("b.down", g_log.at(0));
    EXPECT_EQ(b.get(), d->GetPressWindow(0));
    // Must come before the presses on the empty desktop, since a window holding the capture would
    // take those as well.
    b->ReleaseCapture();
    EXPECT_EQ(nullptr, d->GetCaptureWindow());

    // The empty desktop takes the press itself and answers -1.
    struct DesktopEvents : IUIEventObserver {
        std::vector<int> codes;
        void Trigger(const UIEvent& ev) override { codes.push_back(ev.code); }
    } seen;
    for (int code : {XWE_MOUSEDOWN, XWE_MOUSEUP, XWE_CLICK, XWE_ACTIVATE}) d->RegisterEvent(XWIN_EVENT(code), &seen);
    // Clearing the active window first makes the coming press a real activation, which is why
    // XWE_ACTIVATE leads the expected codes.
    d->SetActiveWindow(nullptr);
    EXPECT_EQ(-1, Down(d, 700, 700));
    EXPECT_EQ(d, d->GetActiveWindow());
    EXPECT_EQ(nullptr, d->GetFocusWindow());
    EXPECT_EQ(-1, Up(d, 700, 700));
    EXPECT_EQ((std::vector<int>{XWE_ACTIVATE, XWE_MOUSEDOWN, XWE_MOUSEUP, XWE_CLICK}), seen.codes);

    EXPECT_EQ(-1, Pointer(d, SE_TOUCH_CANCEL, 10, 10, 0));
    // After the release and the cancel, the pointer's press window is the desktop, not a, although
    // a lies under the cancelled point.
    EXPECT_EQ(d, d->GetPressWindow(0));
}

TEST_F(DispatchTest, TwoPointersKeepTheirOwnWindows) {
    XDesktop* d = sys.desktop;
    boost::shared_ptr<LogWnd> a = Make(d, "a", XRect(0, 0, 50, 50));
    boost::shared_ptr<LogWnd> b = Make(d, "b", XRect(100, 0, 150, 50));
    Down(d, 10, 10, 0);
    Down(d, 110, 10, 1);
    EXPECT_EQ(a.get(), d->GetPressWindow(0));
    EXPECT_EQ(b.get(), d->GetPressWindow(1));
    // There is one move window for both pointers, and the second press has set it to b. The move
    // of pointer 0 must still be judged against its own window, or it would log a false exit and
    // enter.
    EXPECT_EQ(b.get(), d->GetMouseMoveWindow());
    g_log.clear();
    EXPECT_EQ(0, Move(d, 11, 10, 0));  // pointer 0 is still over a: no exit, no enter
    EXPECT_EQ((std::vector<std::string>{"a.move", "a.ev2"}), g_log);
}

TEST_F(DispatchTest, DesktopNeverReachesADestroyedWindow) {
    XDesktop* d = sys.desktop;
    boost::shared_ptr<LogWnd> form = Make(d, "form", XRect(0, 0, 100, 100));
    boost::shared_ptr<LogWnd> w = Make(form.get(), "w", XRect(0, 0, 50, 50));
    Down(d, 10, 10);
    w->SetCapture();
    form->DetachWindow(w.get());  // taken out without hiding: focus and capture still name it
    boost::weak_ptr<XWindow> gone = w;
    w.reset();
    // Confirms that the test held the last owning pointer. If something else kept the window
    // alive, the null checks below would prove nothing.
    ASSERT_TRUE(gone.expired());
    EXPECT_EQ(nullptr, d->GetFocusWindow());
    EXPECT_EQ(nullptr, d->GetCaptureWindow());
    EXPECT_EQ(nullptr, d->GetPressWindow(0));
    g_log.clear();
    EXPECT_EQ(0, Up(d, 10, 10));    // the pressed window is gone: nothing delivered
    // The pointer is now over the form, which gets an enter but no move. No exit is sent to the
    // destroyed window.
    EXPECT_EQ(-1, Move(d, 12, 12));
    EXPECT_EQ((std::vector<std::string>{"form.enter"}), g_log);
}

TEST_F(DispatchTest, ActivationRestacksOnlyTopmostForms) {
    XDesktop* d = sys.desktop;
    auto form = [&](long id) {
        XWindowPtr w(new XMainWnd("", PyObjectPtr()));
        w->Create(d, id);
        w->SetWindowRect(XRect(0, 0, 10, 10));
        return w;
    };
    XWindowPtr a = form(1), b = form(2), c = form(3);
    // Lists the children from back to front, so the last id is the form on top.
    auto ids = [&] {
        std::vector<long> out;
        for (auto& w : d->GetChildWindowList()) out.push_back(w->GetID());
        return out;
    };
    d->SetActiveWindow(static_cast<XMainWnd*>(a.get()));
    EXPECT_EQ((std::vector<long>{1, 2, 3}), ids());
    a->SetTopmost(true);
    // Activating b in between makes the next activation of a a real change. It also shows that b,
    // being neither topmost nor bottommost, keeps its place: the order ends as 2, 3, 1 because a
    // alone moves to the end.
    d->SetActiveWindow(static_cast<XMainWnd*>(b.get()));
    d->SetActiveWindow(static_cast<XMainWnd*>(a.get()));
    EXPECT_EQ((std::vector<long>{2, 3, 1}), ids());
    // A bottommost form goes the other way: activating c puts it at the front of the list, behind
    // the others.
    c->SetBottommost(true);
    d->SetActiveWindow(static_cast<XMainWnd*>(c.get()));
    EXPECT_EQ((std::vector<long>{3, 2, 1}), ids());
}

TEST_F(DispatchTest, FocusOnATextWindowOpensTheSoftKeyboard) {
    XDesktop* d = sys.desktop;
    boost::shared_ptr<LogWnd> edit = Make(d, "edit", XRect(0, 0, 50, 50));
    edit->SetAcceptInput(true);
    boost::shared_ptr<LogWnd> label = Make(d, "label", XRect(100, 0, 150, 50));
    engine::InputMethodDispatcher* ime = engine::InputMethodDispatcher::getInstance();
    Down(d, 10, 10);
    // The desktop's own flag and the input method's state are checked separately, as both have to
    // follow the focus.
    EXPECT_TRUE(d->GetIsOpenKeyBoard());
    EXPECT_TRUE(ime->isKeyboardShown());
    Down(d, 110, 10);
    EXPECT_FALSE(d->GetIsOpenKeyBoard());
    EXPECT_FALSE(ime->isKeyboardShown());
    Down(d, 10, 10);
    Down(d, 700, 700);  // the bare desktop drops the focus and closes the keyboard
    EXPECT_FALSE(ime->isKeyboardShown());
    d->SetAutoKeyboard(false);
    Down(d, 10, 10);
    EXPECT_FALSE(ime->isKeyboardShown());
}

TEST_F(DispatchTest, ReleaseUnderAScrollingParentNeedsAClickAndDraggedWindowsComeBack) {
    XDesktop* d = sys.desktop;
    DescBook book;
    XWindowPtr list(new XWindow());
    list->Create(d, book.Make("list", {{"rect", "0,0,300,300"}, {"with_v_scroll", "1"}}), 0);
    boost::shared_ptr<LogWnd> cell = Make(list.get(), "cell", XRect(0, 0, 100, 100));
    struct Case {
        int dx, dy;
        bool message;
    };
    // A release up to 15 pixels from the press on either axis counts as a click, and 16 does not.
    // All these points lie inside the 100 by 100 cell, so distance alone decides. The handlers are
    // called directly, without the desktop.
    for (const Case& c : {Case{15, 0, true}, Case{0, 15, true}, Case{16, 0, false}, Case{0, 16, false}}) {
        g_log.clear();
        cell->OnMouseDown(1, 0, XPoint(20, 20));
        cell->OnMouseUp(1, 0, XPoint(20 + c.dx, 20 + c.dy));
        const bool sent = std::find(g_log.begin(), g_log.end(), "cell.msg0@" + std::to_string(20 + c.dx) + "," +
                                                                    std::to_string(20 + c.dy) + " from cell") != g_log.end();
        EXPECT_EQ(c.message, sent) << c.dx << "," << c.dy;
    }

    // A movable window dragged wholly outside its parent returns to where it was pressed.
    boost::shared_ptr<LogWnd> chip = Make(list.get(), "chip", XRect(200, 200, 220, 220));
    chip->SetMovable(true);
    Down(d, 205, 205);
    // Without the capture, a move beyond the window's edge would not be delivered to it and the
    // drag would stop there.
    chip->SetCapture();
    Move(d, 505, 205);
    // The pointer moved 300 to the right, so the left edge goes from 200 to 500, wholly past the
    // list's right edge at 300.
    EXPECT_EQ(500, chip->GetWindowXRect().left);
    Up(d, 505, 205);
    EXPECT_EQ("200,200,220,220", RectText(chip->GetWindowXRect()));
}

TEST_F(DispatchTest, HidingTheActiveFormActivatesTheDesktopAndClearsTheFocus) {
    XDesktop* d = sys.desktop;
    XWindowPtr form(new XMainWnd("", PyObjectPtr()));
    form->Create(d, 4);
    form->SetWindowRect(XRect(0, 0, 100, 100));
    boost::shared_ptr<LogWnd> edit = Make(form.get(), "edit", XRect(0, 0, 50, 50));
    Down(d, 10, 10);
    // The press lands on the edit, yet the form around it becomes the active window while the edit
    // gets the focus.
    EXPECT_EQ(form.get(), d->GetActiveWindow());
    EXPECT_EQ(edit.get(), d->GetFocusWindow());
    form->SetAlpha(128);
    // Alpha set on the form reaches its child as well.
    EXPECT_EQ(128, edit->GetAlpha());
    form->SetVisible(false);
    // Activation falls back to the desktop and not to null, whereas the focus, held by a child of
    // the hidden form, becomes null.
    EXPECT_EQ(d, d->GetActiveWindow());
    EXPECT_EQ(nullptr, d->GetFocusWindow());
}
