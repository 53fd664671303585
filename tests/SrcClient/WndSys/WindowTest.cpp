/*
 * Tests the window system from new-window defaults through the window tree, descriptions,
 * observers and the scroll bar to the tag handler registry. Each test runs on WindowTest, whose
 * WndSysFixture starts the window system before the body and closes it afterwards. Named children
 * come from Child, which passes the name in through a small script object, while configuration
 * tests call Create with descriptions made on the spot. Rectangles and configurations are compared
 * as text through RectText and ConfigText, and Counter notes which events reached an observer and
 * in what order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "SrcClient/WndSys/WndTestSupport.h"
#include "XScrollBar.h"
#include "XTagHandlerMgr.h"
#include "script/IResScript.h"
#include "script/ResObject.h"

namespace {

// RefreshConfig runs after Create because the name comes from the description. That description
// has no rect, so the last call puts r back whatever the refresh made of it.
XWindowPtr Child(XWindow* parent, const std::string& name, const XRect& r) {
    XWindowPtr w(new XWindow());
    w->Create(parent, 0);
    w->SetWindowRect(r);
    // Names come from a description; the tests give one by a tiny script.
    static std::vector<boost::shared_ptr<ResScript>> keep;
    // The script owns the object that o points to. Holding the script in keep until the process
    // ends leaves the description valid for as long as a window may refer to it.
    boost::shared_ptr<ResScript> s(new ResScript());
    s->Create(10);
    IResObject* o = s->GetResObjectRoot()->CreateSubObject(-1, 0);
    o->SetObjectInfo(name.c_str(), "testplain");
    keep.push_back(s);
    w->RefreshConfig(o);
    w->SetWindowRect(r);
    return w;
}

// Follows the order of the child list, so the result shows reordering as well as membership.
std::vector<std::string> Names(XWindow* w) {
    std::vector<std::string> out;
    for (auto& c : w->GetChildWindowList()) out.push_back(c->GetWindowName());
    return out;
}

// The code is noted before onTrigger runs, so a callback that destroys other observers still
// leaves this event on record.
struct Counter : IUIEventObserver {
    std::vector<int> codes;
    std::function<void()> onTrigger;
    void Trigger(const UIEvent& ev) override {
        codes.push_back(ev.code);
        if (onTrigger) onTrigger();
    }
};

class WindowTest : public ::testing::Test {
protected:
    WndSysFixture sys;
};

}  // namespace

TEST_F(WindowTest, NewWindowDefaults) {
    XWindowPtr w(new XWindow());
    // 0xC0B is 3083, the same traits value that an empty description leaves in the configuration
    // table further down.
    EXPECT_EQ(0xC0Bu, w->GetWndTraits());
    EXPECT_EQ(2, w->GetWindowType());
    EXPECT_FALSE(w->IsDesktop());
    EXPECT_FALSE(w->IsControl());
    EXPECT_EQ(0x00FFFFFFu, uint32_t(w->GetForeColor()));
    EXPECT_EQ(255, w->GetAlpha());
    EXPECT_EQ("", w->GetName());
}

TEST_F(WindowTest, TreeAddMoveReorderAndRemove) {
    XWindowPtr p(new XWindow()), q(new XWindow());
    XWindowPtr a = Child(p.get(), "A", XRect(0, 0, 10, 10));
    XWindowPtr b = Child(p.get(), "B", XRect(0, 0, 10, 10));
    XWindowPtr c = Child(p.get(), "C", XRect(0, 0, 10, 10));
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Names(p.get()));
    // Places C directly before A, which turns A, B, C into C, A, B.
    p->ChangeSubWndPos("C", "A");
    EXPECT_EQ((std::vector<std::string>{"C", "A", "B"}), Names(p.get()));
    // An unknown target name leaves the order alone, and so does a window placed before itself.
    p->ChangeSubWndPos("C", "Missing");
    p->ChangeSubWndPos("A", "A");
    EXPECT_EQ((std::vector<std::string>{"C", "A", "B"}), Names(p.get()));
    p->AddWindow(c.get(), false);  // already a child: moves to the end
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Names(p.get()));

    Counter hidden;
    // Registered before the move so that the hide on the way to q is caught. Exactly one XWE_HIDE
    // is expected.
    a->RegisterEvent(XWE_HIDE, &hidden);
    q->AddWindow(a.get(), true);  // taken from its old parent, hidden on the way
    EXPECT_EQ(q.get(), a->GetParent());
    EXPECT_FALSE(a->IsVisible());
    EXPECT_EQ(std::vector<int>{XWE_HIDE}, hidden.codes);
    EXPECT_EQ((std::vector<std::string>{"B", "C"}), Names(p.get()));

    // Setting the parent's rectangle leaves the children where they are, while MoveWindowTo
    // carries them along. Going from 100,100 to 110,120 is a shift of 10,20, so B ends at
    // 10,20,20,30.
    p->SetWindowRect(XRect(100, 100, 200, 200));
    EXPECT_EQ("0,0,10,10", RectText(b->GetWindowXRect()));
    p->MoveWindowTo(110, 120);
    EXPECT_EQ("10,20,20,30", RectText(b->GetWindowXRect()));

    boost::weak_ptr<XWindow> gone = b;
    // The test gives up its own pointer first, so the parent holds the last reference and the
    // removal has to destroy the window. The weak pointer can show this without keeping the window
    // alive.
    b.reset();
    p->RemoveWindow(p->FindWindowByName("B"));
    EXPECT_TRUE(gone.expired());
}

TEST_F(WindowTest, DescriptionRectanglesTextAndNineSlice) {
    boost::shared_ptr<ResScript> s(new ResScript());
    s->Create(10);
    IResObject* root = s->GetResObjectRoot();
    struct Case {
        const char* rect;
        const char* erect;
        bool parent;
        const char* expect;
    };
    // Both properties read as x, y, width, height, and an absent number counts as 0. An erect is
    // offset by the parent's corner: 10,20,100,50 under a parent at 300,200 gives 310,220,410,270,
    // and without a parent 10,20,110,70. A rect is taken as it stands and wins over an erect, so
    // 1,2,3,4 gives 1,2,4,6 even under the parent.
    const Case cases[] = {{nullptr, "10,20,100,50", true, "310,220,410,270"},
                          {nullptr, "10,20,100,50", false, "10,20,110,70"},
                          {"1,2,3,4", "10,20,100,50", true, "1,2,4,6"},
                          {"5,6", nullptr, true, "5,6,5,6"},
                          {nullptr, nullptr, true, "0,0,0,0"}};
    XWindowPtr parent(new XWindow());
    parent->SetWindowRect(XRect(300, 200, 800, 700));
    for (const Case& c : cases) {
        IResObject* o = root->CreateSubObject(-1, 0);
        o->SetObjectInfo("W", "testplain");
        if (c.rect) o->AddProperty("rect", c.rect);
        if (c.erect) o->AddProperty("erect", c.erect);
        XWindowPtr w(new XWindow());
        // Cleared in each round, because a line left by an earlier case would upset the check that
        // the error appears just when both properties are absent.
        sys.trace.Clear();
        EXPECT_TRUE(w->Create(c.parent ? parent.get() : nullptr, o, 1));
        EXPECT_EQ(c.expect, RectText(w->GetWindowXRect())) << (c.rect ? c.rect : "-") << " " << (c.erect ? c.erect : "-");
        EXPECT_EQ(!c.rect && !c.erect, sys.trace.Has(TL_ERROR, "object('W') not find 'rect' property!"));
        if (c.parent) parent->RemoveWindow(w.get());
    }

    // No description object: refused with a trace, nothing attached.
    XWindowPtr w(new XWindow());
    EXPECT_FALSE(w->Create(parent.get(), nullptr, 3));
    EXPECT_EQ(nullptr, w->GetParent());
    EXPECT_TRUE(sys.trace.Has(TL_ERROR, "has no description object"));

    // A split of 4,4,8,8 on a 10x10 picture in a window 6 wide spans the picture's width.
    w->Set9SplitParam(true, XRect(4, 4, 8, 8));
    w->SetWindowRect(XRect(0, 0, 6, 20));
    w->SetBitmap(MakePic("p", 10, 10), nullptr);
    // The bottom edge is 4 + 8 = 12, so the fourth number of the split acts as a height.
    EXPECT_EQ("0,4,10,12", RectText(w->Get9SplitRect()));

    // Same text twice reaches OnTextChanged once; null changes nothing.
    struct T : XWindow {
        int changes = 0;
        void OnTextChanged() override { ++changes; }
    };
    boost::shared_ptr<T> t(new T());
    t->SetWindowTextX("a");
    t->SetWindowTextX("a");
    t->SetWindowTextX(nullptr);
    EXPECT_EQ(1, t->changes);
}

namespace {

// Everything a window takes from its description, as text.
std::string ConfigText(XWindow& w) {
    std::ostringstream s;
    // The field order matters, since expected parts in the table can span neighbours such as
    // align, transparent and alpha. Flags print as 0 or 1 and colours as decimal numbers.
    s << "src=" << w.GetResPath() << " rect=" << RectText(w.GetWindowXRect()) << " v=" << (w.GetVScrollBar() != nullptr)
      << " h=" << (w.GetHScrollBar() != nullptr) << " split=" << w.Is9Split() << ":" << RectText(w.Get9SplitRect())
      << " font=" << w.GetFontName() << " text=" << w.GetWindowTextX() << " fore=" << uint32_t(w.GetForeColor())
      << " back=" << uint32_t(w.GetBackColor()) << " align=" << w.GetAlign().first
      << " transparent=" << w.GetTransparentOption() << " alpha=" << w.GetAlpha() << " traits=" << w.GetWndTraits()
      << " sound=" << w.GetSoundID() << " box=" << w.GetDrawBackBox() << " effect=" << w.GetWndEffectType();
    return s.str();
}

// A description of a kind of its own: the window asks it for each key by name.
struct OtherKindOfObject : ResObject {};

}  // namespace

// Each set of properties goes into two descriptions of different kinds, and the windows made from
// them must give the same text. Searching one text for the expected parts therefore covers both
// ways of reading.
TEST_F(WindowTest, DescriptionValuesReadAsTheDescriptionsOwnGettersReadThem) {
    typedef std::vector<std::pair<std::string, std::string>> Props;
    // A digit behind 40 blanks is still read, but behind 2100 it is lost and the number is 0. With
    // width 3 and height 4 that case gives 6,0,9,4.
    const std::string farDigit = std::string(40, ' ') + "6", cutDigit = std::string(2100, ' ') + "5";
    // A colour needs three numbers, or the default stays, and a fourth is ignored. Each keeps its
    // low eight bits below a top byte of 0xFF: 300,-1,2 becomes 44,255,2, or 0xFF2CFF02, which is
    // 4281138946. Flags are set by a number other than 0, -1 included. From 0xC0B, the row with
    // visible, mask, enabled and movable leads to 0xC10, or 3088, and the row with escape, update
    // and topmost to 0x2D4B, or 11595.
    struct Case {
        Props props;
        std::vector<const char*> expect;  // parts of the configuration text
    };
    // Rectangle numbers are decimal and end at the first character that does not fit, so 0x10
    // reads as 0, 010 as 10 and 1e3 as 1. They are held between -1048576 and 1048576 before the
    // size is added: an overlong x with width 2 ends at 1048578. An empty rect falls back to
    // erect. Alpha keeps its low eight bits, which turns 123456789012345678 into 78.
    const Case cases[] = {
        {{}, {"src= rect=0,0,0,0 v=0 h=0 split=0:0,0,0,0 font=system text= fore=16777215 back=0 align=0 transparent=0 "
              "alpha=255 traits=3083 sound= box=0 effect=0"}},
        {{{"rect", " 10, -20 ,+30,40"}}, {"rect=10,-20,40,20"}},
        {{{"rect", "1,2,3,4,5,6"}}, {"rect=1,2,4,6"}},
        {{{"rect", "7,,9"}}, {"rect=7,0,16,0"}},
        {{{"rect", "12abc,3x,4 ,5"}}, {"rect=12,3,16,8"}},
        {{{"rect", "0x10,010,1e3,-0"}}, {"rect=0,10,1,10"}},
        {{{"rect", "99999999999999999999,1,2,3"}}, {"rect=1048576,1,1048578,4"}},
        {{{"rect", farDigit + "," + cutDigit + ",3,4"}}, {"rect=6,0,9,4"}},
        {{{"rect", ""}, {"erect", "5,6,7,8"}}, {"rect=5,6,12,14"}},
        {{{"forecolor", "1,2"}, {"backcolor", "1,2,3,4"}}, {"fore=16777215 back=4278256131"}},
        {{{"forecolor", "300,-1,2"}}, {"fore=4281138946"}},
        {{{"split9_params", "1,2,3"}}, {"split=0:0,0,0,0"}},
        {{{"split9_params", "1,2,3,4,5"}, {"rect", "0,0,50,50"}}, {"split=1:1,2,4,6"}},
        {{{"alpha", "12x"}, {"visible", "0"}, {"mask", "00"}, {"enabled", "x"}, {"movable", " 7"}}, {"alpha=12 traits=3088"}},
        {{{"escape", "1"}, {"update", "-1"}, {"topmost", "1"}}, {"traits=11595"}},
        {{{"alpha", "+7"}, {"align", "-2"}, {"transparent", "000000000000000000002"}}, {"align=-2 transparent=2 alpha=7"}},
        {{{"alpha", "123456789012345678"}, {"align", "99999999999999999999"}, {"effect", "- 1"}},
         {"align=-1 transparent=0 alpha=78", "effect=0"}},
        {{{"rect", "+1,-0,000000000000000000003,-99999999999999999999"}}, {"rect=1,0,4,-1048576"}},
        {{{"caption", "hello"}, {"font", "Other"}, {"src", "pic/a.png"}, {"soundID", "click"}},
         {"src=pic/a.png", "font=Other text=hello", "sound=click"}},
        {{{"effect", "-1"}, {"align", "2"}, {"transparent", "9"}, {"draw_back_box", "1"}},
         {"align=2 transparent=9 alpha=255 traits=3083 sound= box=1 effect=0"}},
        {{{"effect", "3"}, {"with_v_scroll", "1"}, {"with_h_scroll", "0"}}, {"v=1 h=0", "effect=3"}},
        {{{"with_h_scroll", "2"}}, {"v=0 h=1"}},
        // Names that only look like keys are no keys.
        {{{"Rect", "1,1,1,1"}, {"rects", "1,1,1,1"}, {"fonts", "x"}, {"SRC", "y"}, {"alpha ", "1"}}, {"src= rect=0,0,0,0"}},
        // More properties than a look-up compares in turn.
        {{{"a1", "1"}, {"a2", "2"}, {"a3", "3"}, {"a4", "4"}, {"a5", "5"}, {"a6", "6"}, {"a7", "7"}, {"a8", "8"},
          {"caption", "many"}, {"rect", "1,2,3,4"}, {"alpha", "9"}},
         {"rect=1,2,4,6", "text=many", "alpha=9"}},
    };
    boost::shared_ptr<ResScript> s(new ResScript());
    s->Create(10);
    for (const Case& c : cases) {
        IResObject* own = s->GetResObjectRoot()->CreateSubObject(-1, 0);
        OtherKindOfObject other;
        // The cast gives both list elements one type, so the same loop fills the two descriptions
        // with identical values.
        for (IResObject* o : {own, static_cast<IResObject*>(&other)}) {
            o->SetObjectInfo("W", "testplain");
            for (const auto& p : c.props) o->SetPropertyString(p.first.c_str(), p.second.c_str());
        }
        XWindowPtr a(new XWindow()), b(new XWindow());
        ASSERT_TRUE(a->Create(nullptr, own, 1));
        ASSERT_TRUE(b->Create(nullptr, &other, 1));
        const std::string text = ConfigText(*a);
        EXPECT_EQ(ConfigText(*b), text);
        // A part may match anywhere, and alpha=9 would also match alpha=90. Where the exact number
        // matters, let the part run on into the next field.
        for (const char* part : c.expect) EXPECT_NE(std::string::npos, text.find(part)) << part << " in " << text;
    }
}

TEST_F(WindowTest, ObserversSurviveRemovalDuringAWalkAndLeaveOnDestruction) {
    XWindowPtr w(new XWindow());
    Counter first, third;
    auto second = std::make_unique<Counter>();
    w->RegisterEvent(XWE_CLICK, &first);
    w->RegisterEvent(XWE_CLICK, second.get());
    w->RegisterEvent(XWE_CLICK, &third);
    // A repeated registration keeps one entry, so the order is now second, third, first. The count
    // of one click for first depends on this.
    w->RegisterEvent(XWE_CLICK, &first);  // moves to the end
    // The second observer destroys a later one before its turn.
    std::unique_ptr<Counter> extra(new Counter());
    w->RegisterEvent(XWE_CLICK, extra.get());
    // This runs in the middle of the walk, while the entry of extra still lies ahead. The walk has
    // to pass over it and still reach third and first.
    second->onTrigger = [&] { extra.reset(); };
    UIEvent ev(XWE_CLICK, w.get(), 1);
    w->FireEvent(&ev);
    EXPECT_EQ(std::vector<int>{XWE_CLICK}, first.codes);
    EXPECT_EQ(std::vector<int>{XWE_CLICK}, third.codes);
    EXPECT_EQ(std::vector<int>{XWE_CLICK}, second->codes);
    EXPECT_FALSE(extra);

    // An observer that goes away unregisters itself.
    Counter* raw = second.get();
    second.reset();
    // raw serves purely as an address to look up, as the observer behind it no longer exists.
    EXPECT_FALSE(w->ExistEvent(XWE_CLICK, raw));
    w->FireEvent(&ev);
    EXPECT_EQ(2u, first.codes.size());

    // The destroyed event reaches observers; a list outlived by its observer is harmless.
    Counter destroyed;
    w->RegisterEvent(XWE_DESTROY, &destroyed);
    // Releases the last reference while the observer is still alive, so the event sent during
    // destruction can be counted.
    w.reset();
    EXPECT_EQ(std::vector<int>{XWE_DESTROY}, destroyed.codes);
}

TEST_F(WindowTest, ScrollBarModelRangePositionAndLayout) {
    XScrollBar bar;
    EXPECT_EQ(100, bar.GetMaxRange());
    EXPECT_EQ(-1, bar.GetScrollPos());
    // A maximum below the minimum is raised to it, making the range 10 to 10. Position 7 lies
    // outside and is refused, which leaves the initial -1, while 10 is accepted.
    bar.SetScrollRange(10, 5, false);
    EXPECT_EQ(10, bar.GetMaxRange());
    bar.SetScrollPos(7, true);
    EXPECT_EQ(-1, bar.GetScrollPos());
    bar.SetScrollPos(10, true);
    EXPECT_EQ(10, bar.GetScrollPos());

    bar.SetStyle(XScrollBar::STYLE_VERT);
    bar.GetContext().button = XSize(16, 16);
    bar.SetScrollRange(0, 100, false);
    bar.SetVisibleCount(10);
    bar.SetScrollPos(0, false);
    bar.SetWindowRect(XRect(0, 0, 16, 200));
    // A button of 16 at either end of 200 leaves a track from 16 to 184. The block is 25 long and
    // can travel 168 - 25 = 143, so its top is at 16 for position 0 and at 159 for position 100.
    EXPECT_EQ("0,16,16,41", RectText(bar.GetBlockRect()));
    EXPECT_EQ("0,0,16,16", RectText(bar.GetBeforeButtonRect()));
    EXPECT_EQ("0,184,16,200", RectText(bar.GetAfterButtonRect()));
    bar.SetScrollPos(100, true);
    EXPECT_EQ("0,159,16,184", RectText(bar.GetBlockRect()));
    bar.SetVisibleCount(16);
    bar.PageRightDown();  // 16 less its eighth
    EXPECT_EQ(114, bar.GetScrollPos());
    bar.LineLeftUp();
    EXPECT_EQ(113, bar.GetScrollPos());
    // Attach returns the previous target: null at first, then the bar itself. The second call also
    // leaves nothing attached.
    EXPECT_EQ(nullptr, bar.Attach(&bar));
    EXPECT_EQ(&bar, bar.Attach(nullptr));
}

TEST_F(WindowTest, TagHandlerRegistryRunsItsMakersAtStart) {
    XTagHandlerMgr* mgr = XTagHandlerMgr::GetInstance();
    // The two pointers are mere markers that the test compares and does not dereference.
    XTagHandler* const first = reinterpret_cast<XTagHandler*>(0x10);
    XTagHandler* const second = reinterpret_cast<XTagHandler*>(0x20);
    // Static storage also lets the maker use the counter without a capture, and keeps it valid
    // when later fixtures start the window system and run the maker again.
    static int runs = 0;  // the maker stays registered for the rest of the process
    runs = 0;
    mgr->AddCreator([](XTagHandlerMgr& m) {
        ++runs;
        m.RegisterTagHandler("testtag", reinterpret_cast<XTagHandler*>(runs == 1 ? 0x10 : 0x20));
    });
    EXPECT_EQ(nullptr, mgr->GetHandler("testtag"));
    // Makers run when the system starts, so one added afterwards has no effect until this restart.
    // sys.desktop keeps the pointer from the first start and is not used from here on.
    WndSystem::CloseWndSys();
    WndSystem::CreateWndSys(&sys.provider);
    EXPECT_EQ(1, runs);
    EXPECT_EQ(first, mgr->GetHandler("testtag"));
    mgr->Create();  // a second run registers over the first
    EXPECT_EQ(second, mgr->GetHandler("testtag"));
    EXPECT_EQ(nullptr, mgr->GetHandler("nosuch"));
}
