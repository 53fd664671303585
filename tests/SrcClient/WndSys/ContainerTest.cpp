// Composite containers built from forms: panels, flip pages and the drag-scroll manager
// with its easing on the stepped timer.
#include <gtest/gtest.h>

#include "SrcClient/WndSys/ControlsTestSupport.h"
#include "WndScrollMgr.h"
#include "XButton.h"
#include "XControl.h"

namespace {

// Member order matters: axis is built before sys and destroyed after it, so g_pTimeAxis points at
// the stepped axis for the whole life of the window system.
class ContainerTest : public ::testing::Test {
protected:
    SteppedTimeAxis axis;
    WndSysFixture sys;
};

// The erect values are x, y, width, height relative to the parent, so the buttons cover x 0 to 80,
// 100 to 180 and 200 to 280 with gaps of 20 between them. Only P2 carries a tag1, which the test
// reads back as its page's window id.
const char* kFlipForm = R"(Object F:window = 1
{
	rect = 0,0,400,300
	Object Pages:FlipPage = 2
	{
		erect = 0,0,300,40
		Object P0:button = 10
		{
			erect = 0,0,80,40
		}
		Object P1:button = 11
		{
			erect = 100,0,80,40
		}
		Object P2:button = 12
		{
			erect = 200,0,80,40
			tag1 = 77
		}
	}
}
)";

// A manager over one panel of three rows of 100, the panel top at `top`.
const std::string ScrollForm(int lock, int top) {
    // The manager's view spans y 100 to 300 in the form. The panel's erect is relative to the
    // manager, hence top - 100: a top of 150 is written as 50, and the rows then start at 150, 250
    // and 350.
    return "Object S:window = 1\n{\n\trect = 0,0,400,400\n\tObject M:scrollMgr = 2\n\t{\n\t\terect = 0,100,200,200\n"
           "\t\tlocktype = " +
           std::to_string(lock) + "\n\t\tObject G:Panel = 3\n\t\t{\n\t\t\terect = 0," + std::to_string(top - 100) +
           ",200,300\n\t\t\tObject R0:control = 4\n\t\t\t{\n\t\t\t\terect = 0,0,200,100\n\t\t\t}\n"
           "\t\t\tObject R1:control = 5\n\t\t\t{\n\t\t\t\terect = 0,100,200,100\n\t\t\t}\n"
           "\t\t\tObject R2:control = 6\n\t\t\t{\n\t\t\t\terect = 0,200,200,100\n\t\t\t}\n\t\t}\n\t}\n}\n";
}

}  // namespace

TEST_F(ContainerTest, FlipPageTurnsPagesAndBindsWindows) {
    XWindowPtr form = sys.Load("flip.scp", kFlipForm);
    ASSERT_TRUE(form);
    XFlipPage* pages = dynamic_cast<XFlipPage*>(FindDeep(form.get(), "Pages"));
    ASSERT_TRUE(pages);
    EXPECT_EQ(3, pages->GetVisibleNum());
    EXPECT_EQ(pages->GetPageBtnx(0), pages->GetCurPageBtnx());
    EXPECT_EQ(XButton::BS_PRESSED, pages->GetPageBtnx(0)->GetState());
    // The tag1 of the button in the form becomes the bound window id without any call to
    // BtnxBindWnd.
    EXPECT_EQ(77, pages->GetPageWndID(2));

    // Turning to a page must release every other button as well as press the new one; manual
    // restore stays on for the current button only.
    pages->TurnPage(2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(XButton::BS_NORMAL, pages->GetPageBtnx(i)->GetState());
        EXPECT_FALSE(pages->GetPageBtnx(i)->GetManualRestore());
    }
    EXPECT_EQ(XButton::BS_PRESSED, pages->GetPageBtnx(2)->GetState());
    EXPECT_TRUE(pages->GetPageBtnx(2)->GetManualRestore());
    // Valid indices are 0 to 2, so turning to 3 is ignored and page 2 stays current.
    pages->TurnPage(3);
    EXPECT_EQ(pages->GetPageBtnx(2), pages->GetCurPageBtnx());

    pages->BtnxBindWnd(1, 42);
    EXPECT_EQ(42, pages->GetPageWndID(1));
    // An index outside the pages gives -1 instead of reading past the buttons.
    EXPECT_EQ(-1, pages->GetPageWndID(5));
    // x = 90 lies in the gap between P0, ending at 80, and P1, starting at 100, so the flip page
    // lets the point through there; x = 110 is on P1.
    XPoint between(90, 20), over(110, 20);
    EXPECT_TRUE(pages->IsTransparent(between));
    EXPECT_FALSE(pages->IsTransparent(over));

    pages->SetVisibleNum(1);
    EXPECT_TRUE(pages->GetPageBtnx(0)->IsVisible());
    EXPECT_FALSE(pages->GetPageBtnx(1)->IsVisible());
    // A count of zero hides the flip page itself, not just its buttons.
    pages->SetVisibleNum(0);
    EXPECT_FALSE(pages->IsVisible());

    pages->DisablePage(1);
    EXPECT_EQ(XButton::BS_DISABLED, pages->GetPageBtnx(1)->GetState());
    EXPECT_EQ(uint32_t(WPixel(127, 127, 127)), uint32_t(pages->GetPageBtnx(1)->GetDisabledColor()));
}

// Children are created in script order and a failure does not roll back: Create returns false at
// B, yet A stays in the child list. A caller must not take a failed panel for an empty one.
TEST_F(ContainerTest, PanelFailsOnAnUnknownChildKeepingTheOnesBefore) {
    boost::shared_ptr<XPanel> panel(new XPanel());
    sys.provider.scripts.files["p.scp"] =
        "Object P:Panel = 1\n{\n\trect = 0,0,100,100\n\tObject A:button = 2\n\t{\n\t\terect = 0,0,10,10\n\t}\n"
        "\tObject B:nosuchtype = 3\n\t{\n\t}\n}\n";
    boost::shared_ptr<IResScript> script = sys.provider.scripts.LoadResScript("p.scp", false, false, false, false);
    ASSERT_TRUE(script);
    // desc is a raw pointer reached through the script, so script is kept in scope until Create
    // has read it.
    IResObject* desc = script->GetResObjectRoot()->GetSubObjectByIndex(0, false);
    EXPECT_FALSE(panel->Create(sys.desktop, desc, 1));
    ASSERT_EQ(1u, panel->GetChildWindowList().size());
    EXPECT_STREQ("A", panel->GetChildWindowList().front()->GetWindowName());
    EXPECT_TRUE(panel->IsControl());
}

TEST_F(ContainerTest, ManagerEasesAGapAtTheTopBackInThirds) {
    XWindowPtr form = sys.Load("s.scp", ScrollForm(1, 150));  // content top 50 below the view's
    ASSERT_TRUE(form);
    WndScrollMgr* mgr = dynamic_cast<WndScrollMgr*>(FindDeep(form.get(), "M"));
    ASSERT_TRUE(mgr);
    XWindow* row = FindDeep(form.get(), "R0");
    mgr->OnMouseUp(1, 0, XPoint(10, 150));
    const SteppedTimeAxis::Timer* t = axis.Find(mgr, 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(30u, t->interval);
    // The timer's name carries the signature of the method that set it, which lets a test tell a
    // timer started by a release from one started by the mouse leaving.
    EXPECT_EQ("virtual uint32 WndScrollMgr::OnMouseUp(uint32, uint32, XPoint) WndScrollMgr timer", t->name);
    std::vector<int> steps;
    // Firings that leave the row where it was are not recorded, so steps holds real moves only.
    while (axis.Has(mgr, 0) && steps.size() < 50) {
        const int before = row->GetWindowXRect().top;
        axis.Fire(mgr, 0);
        if (row->GetWindowXRect().top != before) steps.push_back(row->GetWindowXRect().top - before);
    }
    // The numbers fit a step of distance / 3 + 1 in whole numbers, where the distance is the gap
    // less 5. The gap of 50 gives 45 / 3 + 1 = 16, then 29 / 3 + 1 = 10, then 19 / 3 + 1 = 7. The
    // added 1 keeps small distances moving; the steps sum to 45, so the row rests at 105, 5 below
    // the view's top, and the timer is gone.
    EXPECT_EQ((std::vector<int>{-16, -10, -7, -5, -3, -2, -1, -1}), steps);
    EXPECT_EQ(105, row->GetWindowXRect().top);
    EXPECT_FALSE(axis.Has(mgr, 0));
}

TEST_F(ContainerTest, ManagerDraggedPastTheBottomComesDownAndKeepsFiring) {
    XWindowPtr form = sys.Load("s.scp", ScrollForm(1, -200));  // bottom at 100, view bottom 300
    WndScrollMgr* mgr = dynamic_cast<WndScrollMgr*>(FindDeep(form.get(), "M"));
    ASSERT_TRUE(mgr);
    long dx = 0, dy = 0;
    ASSERT_TRUE(mgr->GetNeedAutoMove(dx, dy, 0, 0));
    EXPECT_EQ(0, dx);
    EXPECT_EQ(205, dy);  // longer than the view: the bottom gap + 5
    mgr->OnMouseExit();
    EXPECT_EQ("virtual void WndScrollMgr::OnMouseExit() WndScrollMgr timer", axis.Find(mgr, 0)->name);
    // A release right after the exit sets the timer again instead of being refused.
    mgr->OnMouseUp(1, 0, XPoint(10, 150));
    EXPECT_EQ("virtual uint32 WndScrollMgr::OnMouseUp(uint32, uint32, XPoint) WndScrollMgr timer",
              axis.Find(mgr, 0)->name);
    // The axis refuses a second timer with the same sink and id and keeps the old one. The new
    // name and a last log entry without "refused" together show that the old timer was removed
    // before the new one was set.
    EXPECT_EQ(std::string::npos, axis.log.back().find("refused"));
}

TEST_F(ContainerTest, ManagerLongContentBottomGapSteps) {
    // Six rows of 100 from 300 above the view's top: bottom 100 above the view's bottom.
    std::string rows;
    for (int i = 0; i < 6; ++i)
        rows += "\t\t\tObject R" + std::to_string(i) + ":control = " + std::to_string(10 + i) +
                "\n\t\t\t{\n\t\t\t\terect = 0," + std::to_string(i * 100) + ",200,100\n\t\t\t}\n";
    // The panel is 700 high from y = 100, so its own bottom meets the view's bottom at 800. The
    // six rows end at 700, and the gap of 100 that the steps close is the one below the rows.
    const std::string text =
        "Object S:window = 1\n{\n\trect = 0,0,400,900\n\tObject M:scrollMgr = 2\n\t{\n\t\terect = 0,400,200,400\n"
        "\t\tlocktype = 1\n\t\tObject G:Panel = 3\n\t\t{\n\t\t\terect = 0,-300,200,700\n" +
        rows + "\t\t}\n\t}\n}\n";
    XWindowPtr form = sys.Load("long.scp", text);
    ASSERT_TRUE(form);
    WndScrollMgr* mgr = dynamic_cast<WndScrollMgr*>(FindDeep(form.get(), "M"));
    XWindow* first = FindDeep(form.get(), "R0");
    ASSERT_EQ(100, first->GetWindowXRect().top);  // view 400..800, content 100..800 - 100
    mgr->OnMouseUp(1, 0, XPoint(10, 500));
    std::vector<int> steps;
    // The count of firings is fixed because this timer does not stop by itself; waiting for it to
    // disappear would never end.
    for (int i = 0; i < 20; ++i) {
        const int before = first->GetWindowXRect().top;
        axis.Fire(mgr, 0);
        if (first->GetWindowXRect().top != before) steps.push_back(first->GetWindowXRect().top - before);
    }
    // The distance here is the gap plus 5: 105 / 3 + 1 = 36, then 69 / 3 + 1 = 24. The first six
    // steps add up to 98, leaving a gap of 2; the seventh, of 3, brings the rows' bottom to 801,
    // past the view's bottom, and movement ends there.
    EXPECT_EQ((std::vector<int>{36, 24, 16, 10, 7, 5, 3}), steps);
    EXPECT_TRUE(axis.Has(mgr, 0));  // both ends covered: fires on without effect
}

TEST_F(ContainerTest, LockTypesDecideWhatADragMoves) {
    struct Case {
        // The drag is 10 across and 20 down, unequal so that swapped axes would show. Lock 0
        // leaves both directions free, 1 only the vertical, 2 only the horizontal, and 3 neither.
        int lock;
        XPoint moved;
    } cases[] = {{0, XPoint(10, 20)}, {1, XPoint(0, 20)}, {2, XPoint(10, 0)}, {3, XPoint(0, 0)}};
    for (const Case& c : cases) {
        XWindowPtr form = sys.Load("s" + std::to_string(c.lock) + ".scp", ScrollForm(c.lock, 100));
        WndScrollMgr* mgr = dynamic_cast<WndScrollMgr*>(FindDeep(form.get(), "M"));
        ASSERT_TRUE(mgr);
        XWindow* group = FindDeep(form.get(), "G");
        const XRect before = group->GetWindowXRect();
        mgr->OnMouseDown(1, 0, XPoint(50, 150));
        mgr->OnMouseMove(1, 0, XPoint(60, 170));
        const XRect after = group->GetWindowXRect();
        EXPECT_EQ(c.moved.x, after.left - before.left) << c.lock;
        EXPECT_EQ(c.moved.y, after.top - before.top) << c.lock;
        mgr->OnMouseUp(1, 0, XPoint(60, 170));
        // The next pass loads a form with the same window names and ids, so this one leaves the
        // desktop first.
        sys.desktop->RemoveWindow(form.get());
    }
    // Lock 0 holds back neither direction, so an unmoved panel can only be due to the starting
    // point of the drag.
    XWindowPtr form = sys.Load("z.scp", ScrollForm(0, 100));
    WndScrollMgr* mgr = dynamic_cast<WndScrollMgr*>(FindDeep(form.get(), "M"));
    XWindow* group = FindDeep(form.get(), "G");
    const XRect before = group->GetWindowXRect();
    mgr->OnMouseDown(1, 0, XPoint(0, 0));  // a drag from (0, 0) counts as none
    mgr->OnMouseMove(1, 0, XPoint(30, 30));
    EXPECT_EQ(before.top, group->GetWindowXRect().top);
}
