/*
 * Checks controls assembled from other controls: panel grids, combo boxes with their drop-down
 * lists, and paired labels and edits. A test writes a form as object-script text, LoadForm builds
 * it on the fixture's desktop and answers the control, and the test then calls the control
 * directly or sends the pointer through the desktop. Layout is compared as "left,top,right,bottom"
 * text, whereas a rect in a form is position and size. Loading another form replaces the fixture's
 * pointer but leaves the earlier form on the desktop, which several window counts and hit tests
 * rely on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPanelMgr.h"
#include "SrcClient/WndSys/WndTestSupport.h"
#include "XButton.h"
#include "XComboBox.h"
#include "XEdit.h"
#include "XItemViewBox.h"

namespace {

// A window that notes the presses and releases reaching it.
class Floor : public XWindow {
public:
    // Logs first and then lets the base handle the press, so the recording does not change how the
    // window behaves.
    int OnMouseDown(unsigned long b, unsigned long f, XPoint pt) override {
        log.push_back("down");
        return XWindow::OnMouseDown(b, f, pt);
    }
    int OnMouseUp(unsigned long b, unsigned long f, XPoint pt) override {
        log.push_back("up");
        return XWindow::OnMouseUp(b, f, pt);
    }
    std::vector<std::string> log;
};

// Notes the sub id of every slot pressed.
class Listener : public IViewBoxMouseListener {
public:
    // Records the sub id alone, which is enough to tell which panel's slot reported when several
    // share one listener.
    int OnMouseDown(XItemViewBox*, unsigned long, unsigned long, XPoint, int subId) override {
        pressed.push_back(subId);
        return 0;
    }
    int OnMouseMove(XItemViewBox*, unsigned long, unsigned long, XPoint, int) override { return 0; }
    int OnMouseUp(XItemViewBox*, unsigned long, unsigned long, XPoint, int) override { return 0; }
    void OnMouseEnter(XItemViewBox*, int) override {}
    void OnMouseExit(XItemViewBox*, int) override {}
    int OnMouseDBClick(XItemViewBox*, unsigned long, unsigned long, XPoint, int) override { return 0; }
    int OnMouseLongClick(XItemViewBox*, int) override { return 0; }
    std::vector<int> pressed;
};

class CompositeTest : public ::testing::Test {
protected:
    // A form holding the given objects; the first child of the form is answered.
    XWindow* LoadForm(const std::string& objects) {
        // Overwrites the pointer to the last form. That form is not taken off the desktop, so a
        // test that wants it gone must detach it while it still holds the pointer.
        form = sys.Load("Data\\Forms\\F.scp", "Object F:window = 10\n{\nrect = 0,0,800,600\n" + objects + "}\n");
        EXPECT_TRUE(form);
        // A null answer stays null through the callers' dynamic_cast and stops them at their
        // ASSERT_TRUE.
        if (!form || form->GetChildWindowList().empty()) return nullptr;
        // Each form loaded here holds one direct object, so the last entry of the list is that
        // object.
        return form->GetChildWindowList().back().get();
    }
    // A description object read from object-script text, kept alive by the fixture.
    IResObject* Describe(const std::string& text) {
        boost::shared_ptr<ResScript> s(new ResScript());
        EXPECT_TRUE(s->LoadScript(MemStream(text, "desc"), false));
        // The answer is a plain pointer into the script's tree, so the script must live as long as
        // the description is used.
        scripts.push_back(s);
        return s->GetResObjectRoot()->GetSubObjectByIndex(0, false);
    }

    WndSysFixture sys;
    XWindowPtr form;
    std::vector<boost::shared_ptr<ResScript>> scripts;
};

// One PanelWnd description is the pattern for a grid of 2 rows by 3 columns. The loose slots
// before and after it are there to show how ids run on around the panels.
const char* const kGrid =
    "Object Grid:PanelMgr = 1\n{\nrect = 0,0,400,300\nrowsize = 2\ncolsize = 3\nrowoffset = 2\ncoloffset = 2\n"
    "Object Slot:itemviewbox = 2\n{\nrect = 300,250,20,20\n}\n"
    "Object Cell:PanelWnd = 3\n{\nrect = 10,10,40,40\n"
    "Object Box:itemviewbox = 4\n{\nrect = 12,12,30,30\n}\n"
    "Object Name:label = 5\n{\nrect = 12,42,30,8\n}\n}\n"
    "Object After:itemviewbox = 6\n{\nrect = 330,250,20,20\n}\n}\n";

}  // namespace

TEST_F(CompositeTest, GridLaysOutPanelsFromOneDescriptionWithRunningIds) {
    CPanelMgr* grid = dynamic_cast<CPanelMgr*>(LoadForm(kGrid));
    ASSERT_TRUE(grid);
    EXPECT_EQ(3, grid->GetWindowType());
    EXPECT_EQ(2, grid->GetRowCount());
    EXPECT_EQ(3, grid->GetColumnCount());
    ASSERT_EQ(6, grid->GetPanels());
    // Valid indexes are 0 to 5; one past the end and a negative one both answer null.
    EXPECT_EQ(nullptr, grid->GetPanelWnd(6));
    EXPECT_EQ(nullptr, grid->GetPanelWnd(-1));
    // The slot before the pattern takes 0 and the six panels take 1 to 6. The next control gets 8,
    // so 7 stays unused.
    EXPECT_EQ(0, grid->FindWindowByName("Slot")->GetID());
    EXPECT_EQ(8, grid->FindWindowByName("After")->GetID());

    // A step is the panel size plus the offset, 40 + 2 = 42: the columns start at 10, 52 and 94
    // and the rows at 10 and 52. Panels are numbered along a row first.
    const char* const places[] = {"10,10,50,50", "52,10,92,50", "94,10,134,50",
                                  "10,52,50,92", "52,52,92,92", "94,52,134,92"};
    for (int k = 0; k < 6; ++k) {
        CPanelWnd* panel = grid->GetPanelWnd(k);
        EXPECT_EQ(places[k], RectText(panel->GetWindowXRect())) << k;
        EXPECT_EQ(k + 1, panel->GetID()) << k;
        ASSERT_TRUE(panel->GetItemBox()) << k;
        // The panel's children moved with it.
        const XRect p = panel->GetWindowXRect();
        // The pattern puts the box 2 units inside its panel and makes it 30 wide, so the box must
        // run from 2 to 32 in each moved panel. The label starts 42 - 10 = 32 below the panel's
        // top.
        EXPECT_EQ(RectText(XRect(p.left + 2, p.top + 2, p.left + 32, p.top + 32)),
                  RectText(panel->GetItemBox()->GetWindowXRect()))
            << k;
        XWindow* name = panel->FindWindowByName("Name");
        ASSERT_TRUE(name) << k;
        EXPECT_EQ(p.top + 32, name->GetWindowXRect().top) << k;
    }
    Listener listener;
    // Setting the listener on a panel hands it on to the panel's item box, which is what reports
    // the press.
    grid->GetPanelWnd(3)->SetMouseClick(&listener);
    EXPECT_EQ(&listener, grid->GetPanelWnd(3)->GetMouseClick());
    EXPECT_EQ(&listener, grid->GetPanelWnd(3)->GetItemBox()->GetMouseListener());
    grid->GetPanelWnd(4)->SetMouseClick(&listener);
    for (int k : {3, 4}) {
        const XRect b = grid->GetPanelWnd(k)->GetItemBox()->GetWindowXRect();
        // The point is taken from the box's own rectangle, so it stays inside wherever the grid
        // put the panel.
        grid->GetPanelWnd(k)->GetItemBox()->OnMouseDown(1, 0, XPoint(b.left + 5, b.top + 5));
    }
    // The loose slot ahead of the panels takes no sub id; otherwise panel 3 would report 4.
    EXPECT_EQ((std::vector<int>{3, 4}), listener.pressed);  // sub ids count the panels with a slot
    EXPECT_EQ(-1, grid->OnChar('a'));

    struct Case {
        int n;
        const char* shown;
    };
    // The order of the cases matters. 7 and -1 are out of range and must leave the grid as the
    // case before them did, with two panels shown, which would prove nothing after a call that
    // shows all or none.
    for (const Case& c : {Case{2, "110000"}, Case{7, "110000"}, Case{-1, "110000"}, Case{6, "111111"},
                          Case{0, "000000"}}) {
        grid->ReSize(c.n);
        std::string shown;
        for (int k = 0; k < 6; ++k) shown += grid->GetPanelWnd(k)->IsVisible() ? '1' : '0';
        EXPECT_EQ(c.shown, shown) << c.n;
    }
}

TEST_F(CompositeTest, GridWithoutPanelsAndGridWhoseFirstPanelFails) {
    CPanelMgr* bare = dynamic_cast<CPanelMgr*>(LoadForm("Object Grid:PanelMgr = 1\n{\nrect = 0,0,100,100\n}\n"));
    ASSERT_TRUE(bare);
    // Without a PanelWnd in the description there is no pattern to repeat, so the grid is created
    // but stays empty.
    EXPECT_EQ(0, bare->GetPanels());
    EXPECT_EQ(nullptr, bare->GetPanelWnd(0));
    EXPECT_EQ(1, bare->GetRowCount());

    // A panel that cannot be made uses up its id; the others are placed from (4, 4).
    class Refusing : public CPanelWnd {
    public:
        using CPanelWnd::Create;
        // The using line above keeps the base's other Create overloads visible, which this
        // override would otherwise hide.
        bool Create(XWindow*, IResObject*, int) override { return false; }
    };
    class FirstFails : public CPanelMgr {
    public:
        // Refuses the first panel alone; from the second call on, the normal factory is used.
        XWindowPtr CreatePanelWnd() override {
            return made++ == 0 ? XWindowPtr(new Refusing()) : CPanelMgr::CreatePanelWnd();
        }
        int made = 0;
    };
    IResObject* desc = Describe(
        "Object Grid:PanelMgr = 1\n{\nrect = 0,0,400,300\ncolsize = 3\n"
        "Object Cell:PanelWnd = 3\n{\nrect = 10,10,40,40\n}\n"
        "Object After:itemviewbox = 6\n{\nrect = 330,250,20,20\n}\n}\n");
    boost::shared_ptr<FirstFails> grid(new FirstFails());
    ASSERT_TRUE(grid->Create(sys.desktop, desc, 1));
    // Three columns were asked for and one panel failed. The list closes up, so index 0 is the
    // panel of the second column, with id 1.
    ASSERT_EQ(2, grid->GetPanels());
    EXPECT_EQ(1, grid->GetPanelWnd(0)->GetID());
    // The 40 of a panel's width is not part of the step here. The columns advance by 2 from 4,
    // giving 4 + 2 = 6 and 4 + 4 = 8, so the panels overlap.
    EXPECT_EQ("6,4,46,44", RectText(grid->GetPanelWnd(0)->GetWindowXRect()));
    EXPECT_EQ("8,4,48,44", RectText(grid->GetPanelWnd(1)->GetWindowXRect()));
    EXPECT_EQ(nullptr, grid->GetPanelWnd(0)->GetItemBox());
    // The refused panel counts as well: ids 0 to 2 go to the three attempts, 3 is skipped and the
    // next control gets 4.
    EXPECT_EQ(4, grid->FindWindowByName("After")->GetID());
    // The desktop outlives this test body, so the grid is taken off it before the local pointer
    // goes.
    sys.desktop->DetachWindow(grid.get());
}

TEST_F(CompositeTest, PressOnAPanelAlsoReachesTheWindowBeneath) {
    // Created before the form is loaded, so it lies beneath it. It covers 0 to 300 and the grid 10
    // to 110, so the point 50,50 is over both.
    boost::shared_ptr<Floor> floor(new Floor());
    floor->Create(sys.desktop, 1);
    floor->SetWindowRect(XRect(0, 0, 300, 300));
    XWindow* grid = LoadForm("Object Grid:PanelMgr = 1\n{\nrect = 10,10,100,100\n}\n");
    ASSERT_TRUE(grid);
    form->SetTransparentOption(TO_ALWAYS);  // the form itself lets the pointer through
    Down(sys.desktop, 50, 50);
    Up(sys.desktop, 50, 50);
    // Exactly one press and one release: the grid passes each event on once.
    EXPECT_EQ((std::vector<std::string>{"down", "up"}), floor->log);
    EXPECT_EQ(TO_PICTURE, grid->GetTransparentOption());  // restored after each pass
    EXPECT_TRUE(grid->IsFocus());                        // the grid's own base handling ran

    // A panel edit stays in the way: it is found again under the point.
    floor->log.clear();
    // The new form goes on top of the first one, which is still on the desktop. An empty log
    // afterwards means the press was stopped before it got down to the floor.
    XWindow* plain = LoadForm("Object Plain:PanelEdit = 1\n{\nrect = 10,10,100,100\n}\n");
    ASSERT_TRUE(plain);
    form->SetTransparentOption(TO_ALWAYS);
    Down(sys.desktop, 50, 50);
    EXPECT_TRUE(floor->log.empty());
    sys.desktop->DetachWindow(floor.get());
}

namespace {

// The button's position is left at 0,0 because the combo box places it itself. The extra keys go
// ahead of the child objects, so they belong to the combo box.
std::string ComboForm(const char* buttonSize, const char* extra = "") {
    return std::string("Object Box:ComboBox = 1\n{\nrect = 10,10,200,30\n") + extra +
           "Object Text:edit = 2\n{\nrect = 10,10,200,30\n}\n"
           "Object Drop:button = 3\n{\nrect = 0,0," +
           buttonSize + "\n}\n}\n";
}

}  // namespace

TEST_F(CompositeTest, ComboBoxPlacesItsButtonAndDropsItsListBelowOrAbove) {
    struct Case {
        const char* button;
        const char* extra;
        const char* buttonAt;
        const char* listAt;
    };
    // The box spans 10,10 to 210,40. A 24 by 20 button goes to the right edge, 210 - 24 = 186,
    // centred on 25, so 15 to 35. One 40 high would start at 5 and is held at the box's top, 10.
    // The list is 100 high and hangs from 40, or with appearPos = 1 ends at 10 and starts at -90,
    // with no limit at the screen edge.
    const Case cases[] = {
        {"24,20", "", "186,15,210,35", "10,40,210,140"},
        {"24,40", "", "186,10,210,50", "10,40,210,140"},
        {"24,20", "appearPos = 1\n", "186,15,210,35", "10,-90,210,10"},
    };
    for (const Case& c : cases) {
        XComboBox* box = dynamic_cast<XComboBox*>(LoadForm(ComboForm(c.button, c.extra)));
        ASSERT_TRUE(box);
        ASSERT_TRUE(box->GetEdit());
        ASSERT_TRUE(box->GetButton());
        ASSERT_TRUE(box->GetPopupList());
        EXPECT_FALSE(box->GetEdit()->IsEnabled());
        EXPECT_EQ("10,10,210,40", RectText(box->GetEdit()->GetWindowXRect()));
        EXPECT_EQ(c.buttonAt, RectText(box->GetButton()->GetWindowXRect()));
        EXPECT_FALSE(box->GetPopupList()->IsVisible());
        // The handler toggles: the first call shows the list and the next one hides it.
        EXPECT_EQ(0, box->OnBtnDown(0, 0, 0, 0));
        EXPECT_TRUE(box->GetPopupList()->IsVisible());
        EXPECT_EQ(c.listAt, RectText(box->GetPopupList()->GetWindowXRect()));
        box->OnBtnDown(0, 0, 0, 0);
        EXPECT_FALSE(box->GetPopupList()->IsVisible());
    }
    // The button's click opens the list; hiding the form closes it.
    XComboBox* box = dynamic_cast<XComboBox*>(LoadForm(ComboForm("24,20")));
    ASSERT_TRUE(box);
    // The point lies inside the placed button, 186,15 to 210,35.
    Down(sys.desktop, 200, 25);
    Up(sys.desktop, 200, 25);
    EXPECT_TRUE(box->GetPopupList()->IsVisible());
    // The list is a child of the desktop and not of the form, so it does not vanish with the form
    // by itself; the combo box has to close it.
    form->SetVisible(false);
    EXPECT_FALSE(box->GetPopupList()->IsVisible());
    // Enabling the box reaches the button but not the edit, which stays a display for the chosen
    // item.
    box->SetEnabled(true);
    EXPECT_FALSE(box->GetEdit()->IsEnabled());
    EXPECT_TRUE(box->GetButton()->IsEnabled());
    XPoint outside(5, 5), inside(20, 20);
    EXPECT_TRUE(box->IsTransparent(outside));
    EXPECT_FALSE(box->IsTransparent(inside));
}

TEST_F(CompositeTest, ComboSelectionShowsTheItemInTheEdit) {
    XComboBox* box = dynamic_cast<XComboBox*>(LoadForm(ComboForm("24,20")));
    ASSERT_TRUE(box);
    EXPECT_EQ(0, box->AddItem("red"));
    EXPECT_EQ(1, box->AddItem("green", 7));
    EXPECT_EQ(2, box->AddItem("blue"));
    EXPECT_EQ(3, box->GetCount());
    // Without a value of its own an item still gets a slot, so the data stays lined up with the
    // indexes.
    EXPECT_EQ(7u, box->GetItemData(1));
    EXPECT_EQ("", box->GetItemText(7));
    // The box's text comes from the selected item, so it is empty until something is selected,
    // even with items in the list.
    EXPECT_EQ("", std::string(box->GetWindowTextX()));

    box->SetSelectedIndex(1);
    EXPECT_EQ(1, box->GetSelectedIndex());
    EXPECT_EQ("green", std::string(box->GetEdit()->GetWindowTextX()));
    EXPECT_EQ("green", std::string(box->GetWindowTextX()));
    box->SetSelectedIndex(5);  // no such item
    EXPECT_EQ(1, box->GetSelectedIndex());
    EXPECT_EQ("green", std::string(box->GetEdit()->GetWindowTextX()));
    // Clearing the selection leaves the edit alone. From here the edit still reads "green" while
    // the box's own text, which follows the selection, is empty.
    box->SetSelectedIndex(-1);
    EXPECT_EQ(-1, box->GetSelectedIndex());
    EXPECT_EQ("green", std::string(box->GetEdit()->GetWindowTextX()));
    EXPECT_EQ("", std::string(box->GetWindowTextX()));

    // A row released in the list shows in the edit.
    XPopupList* popup = box->GetPopupList();
    box->OnBtnDown(0, 0, 0, 0);
    XPoint pt(20, 50);
    // The row handed over is 2, and that picks "blue". The release also closes the list.
    popup->OnClickUp(popup->GetList(), 1, 0, pt, 2, 0, 0);
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_EQ("blue", std::string(box->GetEdit()->GetWindowTextX()));

    box->SetSelectedIndex(2);
    // Changes what the edit shows and nothing else; the selection stays on item 2.
    box->SetInitText("pick one");
    EXPECT_EQ(2, box->GetSelectedIndex());
    EXPECT_EQ("pick one", std::string(box->GetEdit()->GetWindowTextX()));
    box->RemoveAll();
    // Removing the items does not reset the index. The box's text is empty all the same, because
    // there is no item 2 any more.
    EXPECT_EQ(2, box->GetSelectedIndex());
    EXPECT_EQ(0, box->GetCount());
    EXPECT_EQ("", std::string(box->GetEdit()->GetWindowTextX()));
    EXPECT_EQ("", std::string(box->GetWindowTextX()));
}

TEST_F(CompositeTest, ComboWithoutAListAnswersEmptyAndItsListLeavesWithIt) {
    // Counted before loading, so the checks below hold whatever else the desktop contains.
    const size_t before = sys.desktop->GetChildWindowList().size();
    XComboBox* box = dynamic_cast<XComboBox*>(LoadForm(ComboForm("24,20")));
    ASSERT_TRUE(box);
    EXPECT_EQ(before + 2, sys.desktop->GetChildWindowList().size());  // the form and its list
    // Dropping the list also takes it off the desktop, where it was a direct child.
    box->SetPopupList(nullptr);
    EXPECT_EQ(before + 1, sys.desktop->GetChildWindowList().size());
    // 0 is also the index of a first item, so the answer alone does not say whether anything was
    // added; the count does.
    EXPECT_EQ(0, box->AddItem("x"));
    EXPECT_EQ(0, box->GetCount());
    EXPECT_EQ(-1, box->GetSelectedIndex());
    box->SetSelectedIndex(0);
    box->SetShowCount(3);
    EXPECT_EQ("", std::string(box->GetWindowTextX()));
    EXPECT_EQ("", box->GetItemText(0));
    EXPECT_EQ(0, box->OnBtnDown(0, 0, 0, 0));
    // Sends the form's hide event straight to the box. Its handler closes the list, so it must
    // cope with having none.
    box->Trigger(UIEvent(XWE_HIDE, form.get()));
    box->RemoveAll();

    // A box without an edit or a button does no layout and still works with its list.
    XComboBox* bare = dynamic_cast<XComboBox*>(LoadForm("Object Box:ComboBox = 1\n{\nrect = 10,10,200,30\n}\n"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(nullptr, bare->GetEdit());
    EXPECT_EQ(0, bare->AddItem("only"));
    bare->SetSelectedIndex(0);
    EXPECT_EQ("only", std::string(bare->GetWindowTextX()));

    sys.desktop->DetachWindow(form.get());
    // Gives up the fixture's reference once the desktop has let go of the form. The combo box goes
    // with it and takes its list off the desktop, so neither pointer into the form may be used
    // after this.
    form.reset();
    EXPECT_EQ(before + 1, sys.desktop->GetChildWindowList().size());  // only the first form is left
}

TEST_F(CompositeTest, ComboLabelAndLabelEditComboSetTheirParts) {
    XComboLabel* pair = dynamic_cast<XComboLabel*>(
        LoadForm("Object Pair:ComboLabel = 1\n{\nrect = 0,0,200,20\n"
                 "Object A:label = 2\n{\nrect = 0,0,100,20\n}\nObject B:label = 3\n{\nrect = 100,0,100,20\n}\n}\n"));
    ASSERT_TRUE(pair);
    ASSERT_TRUE(pair->GetLabel(0));
    ASSERT_TRUE(pair->GetLabel(1));
    EXPECT_FALSE(pair->GetLabel(0)->IsEnabled());
    pair->SetLabelText("left", 0);
    pair->SetLabelText("right", 1);
    // There are labels 0 and 1. An index past them, or the -1 used for the colour below, is
    // ignored and leaves both as they were.
    pair->SetLabelText("none", 2);
    EXPECT_EQ("left", std::string(pair->GetLabel(0)->GetWindowTextX()));
    EXPECT_EQ("right", std::string(pair->GetLabel(1)->GetWindowTextX()));
    pair->SetLabelForeColor(WPixel(1, 2, 3), 1);
    pair->SetLabelForeColor(WPixel(9, 9, 9), -1);
    EXPECT_EQ(uint32_t(WPixel(1, 2, 3)), uint32_t(pair->GetLabel(1)->GetForeColor()));
    // Unlike the combo box and its edit, the pair passes enabling on to both of its parts.
    pair->SetEnabled(true);
    EXPECT_TRUE(pair->GetLabel(0)->IsEnabled());
    EXPECT_TRUE(pair->GetLabel(1)->IsEnabled());

    XLabelEditCombo* combo = dynamic_cast<XLabelEditCombo*>(
        LoadForm("Object Pair:LabelEditCombo = 1\n{\nrect = 0,0,200,20\n"
                 "Object A:label = 2\n{\nrect = 0,0,100,20\n}\nObject B:edit = 3\n{\nrect = 100,0,100,20\n}\n}\n"));
    ASSERT_TRUE(combo);
    ASSERT_TRUE(dynamic_cast<XEdit*>(combo->GetEdit()));
    EXPECT_FALSE(combo->GetDrawBackBox());
    // The L suffix picks the number overload, which writes the value in decimal with its sign; the
    // call after it takes text.
    combo->SetEditContent(-42L);
    EXPECT_EQ("-42", std::string(combo->GetEdit()->GetWindowTextX()));
    combo->SetEditContent("text");
    EXPECT_EQ("text", std::string(combo->GetEdit()->GetWindowTextX()));
}
