/*
 * Builds window trees from form scripts held in memory and checks names, types, ids, rectangles
 * and error traces against expected values. Script text is stored under a path in the fixture's
 * provider; WndSystem reads it, gets a window for each object from WndClassFactory by type name,
 * and lets the window configure itself in Create. The test classes must be registered before a
 * script that names them is loaded, which the fixture does in SetUp. The factory is a singleton,
 * so registrations carry over between tests. Later tests look up composite parts, make loading
 * fail part way, and change a form after it has been loaded.
 */
#include <gtest/gtest.h>

#include "SrcClient/WndSys/WndTestSupport.h"
#include "WndClassFactory.h"
#include "XMainWnd.h"
#include "XScrollBar.h"
#include "script/IResScript.h"

namespace {

// Builds its parts from its own sub-objects and finds them by position.
class TestComposite : public XWindow {
public:
    // A plain XWindow answers 2 and a form window 1, so 3 sets the composite apart from both.
    int GetWindowType() override { return 3; }
    bool Create(XWindow* parent, IResObject* obj, int id) override {
        // The base part comes first because the children are created with this window as their
        // parent.
        if (!XWindow::Create(parent, obj, id)) return false;
        // The first child that cannot be made ends the creation with false; children made before
        // it are not removed here.
        for (int i = 0; i < obj->GetSubObjectCount(); ++i)
            if (!WndSystem::GetInstance()->CreateXWindow(this, obj->GetSubObjectByIndex(i, false), "", nullptr, false))
                return false;
        // Looked up after the whole loop, since a position can be resolved only once the children
        // before it exist. A missing part leaves a null entry.
        for (long n = 0; n < 3; ++n) parts[n] = WndSystem::GetCompositeChild(this, n);
        return true;
    }
    using XWindow::Create;
    // Plain pointers that own nothing: the parts belong to the window tree and are valid only
    // while they stay in it.
    XWindow* parts[3] = {nullptr, nullptr, nullptr};
};

// Answering false from OnCreated makes the loader report that the object refused its creation,
// even though the window is already attached to its parent by then.
class RefusingWnd : public XWindow {
public:
    bool OnCreated() override { return false; }
};

// Runs before each test, although the factory keeps its entries. Repeating it is harmless because
// the first registration of a name wins.
void RegisterTestClasses() {
    WndClassFactory* f = WndClassFactory::GetInstance();
    f->Register<XWindow>("testplain");
    f->Register<TestComposite>("testcomposite");
    f->Register<RefusingWnd>("testrefusing");
}

// The number after the type is the window's id. In rect the position is absolute, while erect
// counts from the parent's top-left corner; in both, the last two numbers are width and height.
// TESTPLAIN is in capitals to show that type names match without case.
const char* const kBag =
    "Object Bag:window = 10\n{\n"
    "rect = 100,50,200,150\ncaption = Bag\nalign = 2\nescape = 1\n"
    "Object Icon:testplain = 11\n{\nerect = 10,20,100,50\nsrc = pic/icon.png\ntransparent = 2\nforecolor = 1,2,3\n"
    "soundID = click\n}\n"
    "Object Bar:ScrollBar = 12\n{\nerect = 180,0,20,150\nstyle = 1\nrange = 0,40\npos = 5\nvisiblecount = 8\n}\n"
    "Object Hidden:TESTPLAIN = 14\n{\nrect = 0,0,10,30\nvisible = 0\nenabled = 0\nwith_v_scroll = 1\neffect = -1\n}\n"
    "}\n";

// Both boxes have three parts, and except for B1 none has an id in the script. B1's id of 40 is
// far from its position, so a lookup that went by id would miss it.
const char* const kShop =
    "Object Shop:window\n{\nrect = 0,0,400,300\n"
    "Object BoxA:testcomposite\n{\nrect = 0,0,100,100\n"
    "Object A0:testplain\n{\nerect = 0,0,10,10\n}\n"
    "Object A1:testplain\n{\nerect = 10,0,10,10\n}\n"
    "Object A2:testplain\n{\nerect = 20,0,10,10\n}\n}\n"
    "Object BoxB:testcomposite\n{\nrect = 200,0,100,100\n"
    "Object B0:testplain\n{\nerect = 0,0,10,10\n}\n"
    "Object B1:testplain = 40\n{\nerect = 10,0,10,10\n}\n"
    "Object B2:testplain\n{\nerect = 20,0,10,10\n}\n}\n"
    "}\n";

class FormLoadTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestClasses(); }
    WndSysFixture sys;
};

}  // namespace

TEST_F(FormLoadTest, BagFormBuildsItsExactTree) {
    XWindowPtr form = sys.Load("Data\\Forms\\Bag.scp", kBag);
    ASSERT_TRUE(form);
    XMainWnd* bag = dynamic_cast<XMainWnd*>(form.get());
    ASSERT_NE(nullptr, bag);
    // The class name comes from the script's file name, with .py in place of .scp.
    EXPECT_EQ("Bag.py", bag->GetClassName());
    EXPECT_EQ(sys.desktop, bag->GetParent());
    EXPECT_EQ(10, bag->GetID());
    EXPECT_EQ("100,50,300,200", RectText(bag->GetWindowXRect()));
    EXPECT_STREQ("Bag", bag->GetWindowTextX());
    EXPECT_EQ(ASX_RIGHT, bag->GetAlign().first);
    EXPECT_TRUE(bag->CanEscape());
    EXPECT_FALSE(bag->IsMovable());  // "movable" defaults to 0 over the form's own setting
    EXPECT_TRUE(bag->GetResScript());

    struct Expect {
        const char* name;
        int type;
        long id;
        const char* rect;
    };
    // Icon's erect 10,20,100,50 inside a form at 100,50 gives 110,70 to 210,120, and Bar starts at
    // 100 + 180 = 280. Hidden uses rect, so it stays at 0,0 although its parent is elsewhere.
    const Expect kids[] = {{"Icon", 2, 11, "110,70,210,120"}, {"Bar", 13, 12, "280,50,300,200"},
                           {"Hidden", 2, 14, "0,0,10,30"}};
    ASSERT_EQ(3u, bag->GetChildWindowList().size());
    auto it = bag->GetChildWindowList().begin();
    // The list is walked in step with the table, so this also checks that children keep the
    // script's order.
    for (const Expect& e : kids) {
        XWindow* w = (it++)->get();
        SCOPED_TRACE(e.name);
        EXPECT_STREQ(e.name, w->GetWindowName());
        EXPECT_EQ(e.name, w->GetName());
        EXPECT_EQ(e.type, w->GetWindowType());
        EXPECT_EQ(e.id, w->GetID());
        EXPECT_EQ(e.rect, RectText(w->GetWindowXRect()));
        EXPECT_EQ(bag, w->GetParent());
    }
    XWindow* icon = bag->FindWindowByName("Icon");
    EXPECT_EQ("pic/icon.png", icon->GetResPath());
    EXPECT_EQ(TO_NEVER, icon->GetTransparentOption());
    EXPECT_EQ(uint32_t(WPixel(1, 2, 3)), uint32_t(icon->GetForeColor()));
    EXPECT_EQ("click", icon->GetSoundID());
    EXPECT_EQ(XWT_DEFAULT, icon->GetWndTraits());

    XScrollBar* bar = dynamic_cast<XScrollBar*>(bag->FindWindowByID(12));
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(XScrollBar::STYLE_VERT, bar->GetStyle());
    EXPECT_EQ(40, bar->GetMaxRange());
    EXPECT_EQ(5, bar->GetScrollPos());
    EXPECT_EQ(8, bar->GetVisibleCount());

    XWindow* hidden = bag->FindWindowByName("Hidden");
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_FALSE(hidden->IsEnabled());
    EXPECT_EQ(WET_NONE, hidden->GetWndEffectType());
    ASSERT_NE(nullptr, hidden->GetVScrollBar());
    EXPECT_EQ(hidden, hidden->GetVScrollBar()->GetParent());
    // Nothing in the script sets these two values; both equal the height of 30 in Hidden's rect.
    EXPECT_EQ(30, hidden->GetVScrollBar()->GetMaxRange());
    EXPECT_EQ(30, hidden->GetVScrollBar()->GetPageHeight());
}

// Numbers a form gives outside the named ones are kept as numbers, and positions far
// off the screen are bounded: the window loads, is drawn and answers taps.
TEST_F(FormLoadTest, UnnamedAlignTransparentAndStyleNumbersLoadAndDraw) {
    XWindowPtr form = sys.Load("Data\\Forms\\Odd.scp",
                               "Object Odd:window\n{\nrect = 0,0,100,100\nalign = 4\ncaption = x\n"
                               "Object L:label\n{\nerect = 0,0,50,20\nalign = -7\ntransparent = 9\ncaption = y\n}\n"
                               "Object S:ScrollBar\n{\nerect = 80,0,20,100\nstyle = 5\n}\n"
                               "Object Far:window\n{\nerect = 9223372036854775807,0,100,-9223372036854775807\n}\n}\n");
    ASSERT_TRUE(form);
    // Positions past any screen are cut to a bound whose sums stay within int, with a trace.
    XWindow* far = form->FindWindowByName("Far");
    ASSERT_NE(nullptr, far);
    // The form lies at 0,0, so the cut left edge stays 1048576 and the right edge is that plus the
    // width of 100. Each number is bounded by itself: the huge negative height becomes -1048576,
    // which leaves bottom above top.
    EXPECT_EQ((1 << 20) + 0, far->GetWindowXRect().left);
    EXPECT_EQ((1 << 20) + 100, far->GetWindowXRect().right);
    EXPECT_EQ(-(1 << 20), far->GetWindowXRect().bottom - far->GetWindowXRect().top);
    EXPECT_TRUE(sys.trace.Has(TL_ERROR, "object('Far') erect beyond +-1048576, cut to it"));
    EXPECT_EQ(4, int(form->GetAlign().first));
    XWindow* label = form->FindWindowByName("L");
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(-7, int(label->GetAlign().first));
    EXPECT_EQ(9, int(label->GetTransparentOption()));
    XScrollBar* bar = dynamic_cast<XScrollBar*>(form->FindWindowByName("S"));
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(5, int(bar->GetStyle()));
    // Nothing is compared from here on. The drawing and the tap pass if they return normally with
    // the unnamed align, transparent and style values in place.
    RecordingCanvas canvas;
    XRect clip(0, 0, 800, 600);
    form->OnDraw(&canvas, clip);
    Down(sys.desktop, 10, 10);
    Up(sys.desktop, 10, 10);
}

TEST_F(FormLoadTest, TwoCompositesInOneFormFindTheirOwnPartsByPosition) {
    XWindowPtr form = sys.Load("Data\\Forms\\Shop.scp", kShop);
    ASSERT_TRUE(form);
    TestComposite* a = dynamic_cast<TestComposite*>(form->FindWindowByName("BoxA"));
    TestComposite* b = dynamic_cast<TestComposite*>(form->FindWindowByName("BoxB"));
    ASSERT_TRUE(a && b);
    const char* const names[2][3] = {{"A0", "A1", "A2"}, {"B0", "B1", "B2"}};
    TestComposite* boxes[2] = {a, b};
    for (int k = 0; k < 2; ++k)
        for (int n = 0; n < 3; ++n) {
            // ASSERT stops the test before the next line would read the name through a null
            // pointer.
            ASSERT_NE(nullptr, boxes[k]->parts[n]) << k << "/" << n;
            EXPECT_STREQ(names[k][n], boxes[k]->parts[n]->GetWindowName());
            EXPECT_EQ(boxes[k], boxes[k]->parts[n]->GetParent());
        }
    // Ids are unique per file, so an id lookup cannot serve both boxes.
    EXPECT_EQ(nullptr, b->FindWindowByID(1));
    // Positions run from 0 to 2 here, so 3 is just past the last part and gives null.
    EXPECT_EQ(nullptr, WndSystem::GetCompositeChild(b, 3));
}

TEST_F(FormLoadTest, CompositeBuiltByCodeKeepsItsExplicitIds) {
    XWindowPtr box(new XWindow());
    box->Create(nullptr, 0);
    // The parts are made in the order 2, 0, 1, so going purely by position would give id 2 for
    // part 0. The loop below expects the explicit id to decide instead.
    for (long id : {2, 0, 1}) {
        XWindowPtr part(new XWindow());
        // The local pointer ends with each round; the part lives on because the box's child list
        // holds it.
        part->Create(box.get(), id);
    }
    for (long n = 0; n < 3; ++n) EXPECT_EQ(n, WndSystem::GetCompositeChild(box.get(), n)->GetID());
}

TEST_F(FormLoadTest, FailedFormAnswersEmptyNamesFileAndObjectAndKeepsWhatWasMade) {
    struct Case {
        const char* name;
        const char* text;
        const char* trace;  // empty: no error line
        const char* kept;   // the form's children left attached, "" for none; null: no form
    };
    // In the first case loading stops at Odd, so Ok is kept and Late is not made. In the second
    // the refusing child itself stays attached. The last two fail before there is a form window,
    // so the desktop stays empty.
    const Case cases[] = {
        {"unknown child type",
         "Object F:window\n{\nrect = 0,0,10,10\nObject Ok:testplain\n{\nrect = 0,0,1,1\n}\n"
         "Object Odd:nosuchtype\n{\nrect = 0,0,1,1\n}\nObject Late:testplain\n{\nrect = 0,0,1,1\n}\n}\n",
         "form Data\\Forms\\F.scp: object 'Odd' has type 'nosuchtype'", "Ok"},
        {"child refuses creation",
         "Object F:window\n{\nrect = 0,0,10,10\nObject No:testrefusing\n{\nrect = 0,0,1,1\n}\n}\n",
         "form Data\\Forms\\F.scp: object 'No' refused its creation", "No"},
        {"form refuses creation", "Object F:testrefusing\n{\nrect = 0,0,10,10\n}\n",
         "form Data\\Forms\\F.scp: object 'F' refused its creation", ""},
        {"no type", "Object F\n{\nrect = 0,0,10,10\n}\n", "object  not find 'type' property!", nullptr},
        {"no window object", "MaxID = 3\n", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines from the previous case would otherwise satisfy, or spoil, this case's trace check.
        sys.trace.Clear();
        EXPECT_FALSE(sys.Load("Data\\Forms\\F.scp", c.text));
        // A reference to the live list, so it shows the state after the load, and the form can be
        // removed through it below.
        const auto& top = sys.desktop->GetChildWindowList();
        if (!c.kept) {
            EXPECT_TRUE(top.empty());
        } else {
            // The form and the children made before the failure stay in the tree.
            ASSERT_EQ(1u, top.size());
            std::string kept;
            for (const auto& child : top.front()->GetChildWindowList())
                kept += (kept.empty() ? "" : " ") + std::string(child->GetWindowName());
            EXPECT_EQ(c.kept, kept);
            // The failed form is still on the desktop and has to go, or the next case would count
            // it as well.
            sys.desktop->RemoveWindow(top.front().get());
        }
        if (*c.trace)
            EXPECT_TRUE(sys.trace.Has(TL_ERROR, c.trace));
        else
            EXPECT_TRUE(sys.trace.Lines().empty());
    }
    // No script was stored under this path, so the load itself fails and no window is made.
    EXPECT_FALSE(WndSystem::GetInstance()->CreateXWindow(sys.desktop, "Data\\Forms\\Missing.scp", nullptr, true));
    EXPECT_TRUE(sys.trace.Has(TL_ERROR, "load Data\\Forms\\Missing.scp falied!"));
}

TEST_F(FormLoadTest, ExistingFormWindowIsConfiguredInsteadOfMade) {
    XWindowPtr own(new XMainWnd("Own.py", PyObjectPtr()));
    // The text is stored by hand and CreateXWindow called directly, because an existing window has
    // to be passed in.
    sys.provider.scripts.files["Data\\Forms\\Bag.scp"] = kBag;
    XWindowPtr got = WndSystem::GetInstance()->CreateXWindow(sys.desktop, "Data\\Forms\\Bag.scp", own.get(), true);
    // Comparing the shared pointers compares addresses, so this proves that the very same window
    // came back.
    EXPECT_EQ(own, got);
    EXPECT_EQ("100,50,300,200", RectText(own->GetWindowXRect()));
    EXPECT_EQ(3u, own->GetChildWindowList().size());
}

TEST_F(FormLoadTest, FactoryMatchesWithoutCaseAndFirstRegistrationWins) {
    WndClassFactory* f = WndClassFactory::GetInstance();
    EXPECT_EQ(1, f->Make("WINDOW", "X.py")->GetWindowType());
    EXPECT_EQ(13, f->Make("scrollBar", "")->GetWindowType());
    EXPECT_FALSE(f->Make("nosuch", ""));
    EXPECT_FALSE(f->Make(nullptr, ""));
    // The second class is ignored without an error: testplain still makes a window of type 2, not
    // a scroll bar of type 13.
    f->Register<XScrollBar>("testplain");  // already taken
    EXPECT_EQ(2, f->Make("testplain", "")->GetWindowType());

    // Names registered later, however many, and long ones that differ only far in.
    const std::string longName = std::string(70, 'L') + "Bar", otherLong = std::string(70, 'L') + "Baz";
    // The two long names share their first 72 characters and differ in the last. A lookup that cut
    // names short, or accepted a prefix, would fail one of the checks below.
    f->Register<XScrollBar>(longName);
    for (int i = 0; i < 40; ++i) f->Register<XScrollBar>("LaterClass" + std::to_string(i));
    EXPECT_TRUE(f->Knows("LaterClass39"));  // asked by its registration before it came
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(f->Knows(("laterCLASS" + std::to_string(i)).c_str())) << i;
    EXPECT_EQ(13, f->Make(std::string(70, 'l').append("bAR").c_str(), "")->GetWindowType());
    EXPECT_FALSE(f->Knows(otherLong.c_str()));
    EXPECT_FALSE(f->Knows(std::string(70, 'L').c_str()));
    // Asked again after more than forty further registrations, to show that early entries survive
    // the growth.
    EXPECT_EQ(1, f->Make("Window", "X.py")->GetWindowType());
}

TEST_F(FormLoadTest, TransformAddSubWindowAndIniDataGuardAndCopy) {
    XWindowPtr form = sys.Load("Data\\Forms\\Bag.scp", kBag);
    XMainWnd* bag = static_cast<XMainWnd*>(form.get());

    // Bar was loaded as a scroll bar, type 13. Afterwards the window is of type 2 but has the same
    // parent.
    XWindow* bar = WndSystem::GetInstance()->TransformWnd(bag, "testplain", "Bar");
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(2, bar->GetWindowType());
    EXPECT_EQ(bag, bar->GetParent());
    EXPECT_EQ(nullptr, WndSystem::GetInstance()->TransformWnd(bag, "testplain", "Nobody"));
    EXPECT_TRUE(sys.trace.Has(TL_ERROR, "Can't find WndType: testplain WndName: Nobody window. Transform failed."));

    // A window made by code has no description object: refused with a trace, kept.
    XWindowPtr codeMade(new XWindow());
    codeMade->Create(bag, 0);
    EXPECT_EQ(nullptr, WndSystem::GetInstance()->TransformWnd(bag, "testplain", ""));
    EXPECT_TRUE(sys.trace.Has(TL_ERROR, "was not built from a description"));
    // The refusal must come before anything is detached, so the window is still a child of the
    // form.
    EXPECT_EQ(bag, codeMade->GetParent());

    XWindowPtr added = WndSystem::GetInstance()->AddSubWnd(bag, bag->FindWindowByName("Icon"), "New", "testplain");
    ASSERT_TRUE(added);
    // The new window takes its top-left corner, 110,70, from Icon but not its size: it is 80 x 60
    // where Icon is 100 x 50.
    EXPECT_EQ("110,70,190,130", RectText(added->GetWindowXRect()));
    EXPECT_STREQ("New", added->GetResObject()->GetObjectName());

    // This form was not loaded from a script, so there is no form script to add the new object to.
    XMainWnd bare("", PyObjectPtr());
    EXPECT_FALSE(WndSystem::GetInstance()->AddSubWnd(&bare, bag, "New2", "testplain"));
    EXPECT_TRUE(sys.trace.Has(TL_ERROR, "the form has no form script"));

    sys.provider.scripts.files["Data/Forms/Bag.ini"] = "Title = Big bag\n";
    // The file exists but the key does not, which gives an empty string. A missing file gives no
    // value at all, as the check after the files are cleared shows.
    std::optional<std::string> missingKey = WndSystem::GetInstance()->GetIniData("Bag", "Nothing");
    std::optional<std::string> title = WndSystem::GetInstance()->GetIniData("Bag", "Title");
    sys.provider.scripts.files.clear();  // the copies outlive the loaded settings
    ASSERT_TRUE(title && missingKey);
    EXPECT_EQ("Big bag", *title);
    EXPECT_EQ("", *missingKey);
    EXPECT_FALSE(WndSystem::GetInstance()->GetIniData("Bag", "Title"));
    EXPECT_TRUE(sys.trace.Has(TL_ERROR, "Cant find window ini config: Bag.ini"));
}
