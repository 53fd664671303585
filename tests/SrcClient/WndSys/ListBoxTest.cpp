#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CEffectCanvasMgr.h"
#include "ListTestSupport.h"
#include "TTick.h"
#include "XListBox.h"
#include "XScrollBar.h"

namespace {

// The window system over a provider whose display manager makes logging models.
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override { desktop = WndSystem::CreateWndSys(&provider); }
    void TearDown() override {
        lists.clear();
        WndSystem::CloseWndSys();
    }

    // A list at (left, top) of the given size on the desktop; bars "v", "h" or "vh".
    XListBox* MakeList(int left, int top, int w, int h, const std::string& bars = "") {
        std::vector<std::pair<std::string, std::string>> props = {
            {"rect", std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(w) + "," +
                         std::to_string(h)}};
        if (bars.find('v') != std::string::npos) props.push_back({"with_v_scroll", "1"});
        if (bars.find('h') != std::string::npos) props.push_back({"with_h_scroll", "1"});
        boost::shared_ptr<XListBox> list(new XListBox());
        EXPECT_TRUE(list->Create(desktop, book.Make("List", props), 7));
        list->SetFont(TestFont());
        lists.push_back(list);
        return list.get();
    }
    static void Fill(XListBox* list, int rows, int cols, int lineHeight, int colWidth) {
        list->RemoveAll();
        list->SetColCount(cols);
        list->SetLineHeight(lineHeight);
        list->SetColWight(colWidth);
        for (int r = 0; r < rows; ++r) list->AddRow();
    }
    static tagDrawTextInfo Text(const std::string& s, int x, int y, int align) {
        tagDrawTextInfo t;
        t.colour = WPixel(1, 2, 3);
        t.text = s;
        t.x = x;
        t.y = y;
        t.align = align;
        return t;
    }
    // Runs the bar's settling timer until it stops (at most `limit` steps).
    void Settle(XScrollBar* bar, int limit = 500) {
        for (int i = 0; i < limit && axis.Fire(bar, 0); ++i) {
        }
    }

    RecordingTrace trace;
    PreviewProvider provider;
    SteppedTimeAxis axis;
    XDesktop* desktop = nullptr;
    DescBook book;
    std::vector<boost::shared_ptr<XListBox>> lists;
};

}  // namespace

TEST_F(ListBoxTest, NewListRowsRangesAndCellRules) {
    XListBox* list = MakeList(0, 50, 200, 100, "v");
    EXPECT_EQ(1, list->GetColCount());
    EXPECT_EQ(0, list->GetRowCount());
    EXPECT_EQ(19, list->GetLineHeight());
    EXPECT_EQ(50u, list->GetColWidth());
    EXPECT_EQ(2, list->GetMargin());
    EXPECT_EQ(-1, list->GetCurSelRow());
    EXPECT_EQ(-1, list->GetCurSelCol());
    EXPECT_EQ(SIM_CLICK, list->GetSelectMode());

    list->SetColCount(2);
    Fill(list, 3, 2, 20, 50);
    EXPECT_EQ(60, list->GetVScrollBar()->GetMaxRange());
    list->SetOffest(5, 0);
    Fill(list, 3, 2, 20, 50);
    EXPECT_EQ(25, list->GetFullLineHeight());
    EXPECT_EQ(70, list->GetVScrollBar()->GetMaxRange());

    // Rows made before the column count grew hold fewer cells: the new column does not exist there.
    list->SetColCount(3);
    EXPECT_FALSE(list->AddItemText(0, 2, Text("x", 0, 0, 0)));
    list->AddRow();
    EXPECT_TRUE(list->AddItemText(3, 2, Text("x", 0, 0, 0)));
    EXPECT_STREQ("x", list->GetText(3, 2));
    EXPECT_EQ(nullptr, list->GetText(0, 0));

    EXPECT_FALSE(list->InsertRow(int(list->GetRowCount())));
    EXPECT_TRUE(list->InsertRow(0));
    EXPECT_EQ(5, list->GetRowCount());
    EXPECT_STREQ("x", list->GetText(4, 2));

    struct Sel {
        int row, col;
        bool taken;
    } sels[] = {{2, -1, true}, {-1, -1, true}, {-2, 0, false}, {0, 3, false}, {4, 2, true}, {5, 0, false}};
    for (const Sel& s : sels) {
        list->SetCurSel(0, 0);
        list->SetCurSel(s.row, s.col);
        EXPECT_EQ(s.taken, list->GetCurSelRow() == s.row && list->GetCurSelCol() == s.col) << s.row << "," << s.col;
    }
    // Removing the selected row keeps the index, which now names the row that moved up.
    list->SetCurSel(4, 2);
    EXPECT_TRUE(list->RemoveRow(4));
    EXPECT_EQ(4, list->GetCurSelRow());
    EXPECT_FALSE(list->RemoveRow(4));
}

TEST_F(ListBoxTest, HitTestsFollowTheScrollPositionsAndPitches) {
    XListBox* list = MakeList(10, 50, 200, 100, "vh");
    Fill(list, 6, 4, 20, 50);
    list->SetOffest(0, 10);
    list->GetVScrollBar()->SetScrollPos(-30, false);
    list->GetHScrollBar()->SetScrollPos(-20, false);
    struct Case {
        int x, y, row, col;
    } cases[] = {
        {10, 85, 3, 0},    // (85 - 50 + 30) / 20 = 3; (10 - 10 + 20) / 60 = 0
        {10, 19, -1, 0},   // above the content start at 20
        {10, 20, 0, 0},    // the first pixel of row 0
        {70, 139, 5, 1},   // the last pixel of row 5; (70 + 10) / 60 = 1
        {10, 140, -1, 0},  // below the last row
        {-11, 60, 2, -1},  // left of the content start at -10
        {200, 60, 2, 3},   // (200 + 10) / 60 = 3, the gap belongs to column 3
        {250, 60, 2, -1},  // (250 + 10) / 60 = 4: past the columns
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.row, list->RowItemFromPoint(XPoint(c.x, c.y))) << c.x << "," << c.y;
        EXPECT_EQ(c.col, list->__GetSelectedColIndex(XPoint(c.x, c.y))) << c.x << "," << c.y;
    }
    // A pitch of 0 answers no row.
    list->SetLineHeight(0);
    EXPECT_EQ(-1, list->RowItemFromPoint(XPoint(10, 60)));
}

TEST_F(ListBoxTest, ScrollFocusCentresTheCellAndStartsTheBars) {
    XListBox* list = MakeList(0, 0, 200, 100, "vh");
    Fill(list, 10, 8, 20, 50);
    list->SetScrollFocusTo(4, 0, false);
    EXPECT_EQ(-40, list->GetVScrollBar()->GetScrollPos());
    EXPECT_EQ(75, list->GetHScrollBar()->GetScrollPos());
    EXPECT_TRUE(axis.Find(list->GetVScrollBar(), 0));
    EXPECT_TRUE(axis.Find(list->GetHScrollBar(), 0));
    // Targets past the content come back inside on the bar's timer.
    Settle(list->GetHScrollBar());
    EXPECT_EQ(0, list->GetHScrollBar()->GetScrollPos());
    // Cells that do not exist change nothing.
    list->SetScrollFocusTo(10, 0, false);
    list->SetScrollFocusTo(0, 8, false);
    EXPECT_EQ(-40, list->GetVScrollBar()->GetScrollPos());
}

TEST_F(ListBoxTest, SelectionModesOnPressAndRelease) {
    XListBox* list = MakeList(0, 0, 200, 60, "v");
    Fill(list, 5, 1, 20, 50);
    // Mode 0: a click with any button selects; a drag does not.
    list->OnMouseDown(2, 0, XPoint(10, 25));
    list->OnMouseUp(2, 0, XPoint(12, 27));
    EXPECT_EQ(1, list->GetCurSelRow());
    list->OnMouseDown(1, 0, XPoint(10, 45));
    list->OnMouseUp(1, 0, XPoint(10, 5));
    EXPECT_EQ(1, list->GetCurSelRow());

    // Mode 1: every release on a cell selects it and aims the bar at it.
    list->SetSelectMode(SIM_CENTRE, false);
    list->OnMouseDown(1, 0, XPoint(10, 45));
    list->OnMouseUp(1, 0, XPoint(10, 5));
    EXPECT_EQ(0, list->GetCurSelRow());
    EXPECT_EQ(20, list->GetVScrollBar()->GetTarget());
    list->OnMouseDown(1, 0, XPoint(10, 45));
    list->OnMouseUp(1, 0, XPoint(10, 45));
    EXPECT_EQ(2, list->GetCurSelRow());
    EXPECT_EQ(-20, list->GetVScrollBar()->GetTarget());
    Settle(list->GetVScrollBar());
    EXPECT_EQ(-20, list->GetVScrollBar()->GetScrollPos());

    // A press beside the cells goes to the bars and records no press: moves do nothing.
    list->OnMouseDown(1, 0, XPoint(60, 200));
    EXPECT_EQ(-1000, list->GetPressPoint().x);
    EXPECT_EQ(0, list->OnMouseMove(1, 0, XPoint(10, 30)));
    // A release outside the list reported by the desktop ends the gesture only.
    list->OnMouseDown(1, 0, XPoint(10, 30));
    list->OnMouseUp(1, (unsigned long)-1, XPoint(500, 500));
    EXPECT_EQ(-1000, list->GetPressPoint().x);
    EXPECT_EQ(2, list->GetCurSelRow());
}

TEST_F(ListBoxTest, SwipesMoveTheSelectionOneCellAndScrollOnTheStepsOfTheBars) {
    XListBox* both = MakeList(0, 0, 100, 60, "vh");
    Fill(both, 5, 3, 20, 50);
    both->SetSelectMode(SIM_SWIPE, false);
    both->SetCurSel(2, 1);
    both->OnMouseDown(1, 0, XPoint(60, 30));
    both->OnMouseUp(1, 0, XPoint(20, 30));  // 40 left and level: right one column, then down counts too
    EXPECT_EQ(1, both->GetCurSelRow());
    EXPECT_EQ(2, both->GetCurSelCol());
    // Row 1 centred: 1 * 20 + 10 - 30 = 0; column 2: 100 + 25 - 50 = 75.
    EXPECT_EQ(0, both->GetVScrollBar()->GetTarget());
    EXPECT_EQ(-75, both->GetHScrollBar()->GetTarget());
    Settle(both->GetHScrollBar());
    EXPECT_EQ(-50, both->GetHScrollBar()->GetScrollPos());  // the far end of 150 columns in a 100 page

    XListBox* vert = MakeList(0, 100, 100, 60, "v");
    Fill(vert, 5, 1, 20, 50);
    vert->SetSelectMode(SIM_SWIPE, false);
    struct Case {
        int current, fromY, toY, expected;
    } cases[] = {{4, 150, 110, 4}, {0, 110, 150, 0}, {2, 150, 110, 3}, {2, 110, 150, 1}};
    for (const Case& c : cases) {
        vert->SetCurSel(c.current, 0);
        vert->OnMouseDown(1, 0, XPoint(10, c.fromY));
        vert->OnMouseUp(1, 0, XPoint(10, c.toY));
        EXPECT_EQ(c.expected, vert->GetCurSelRow()) << c.current << " " << c.fromY << "->" << c.toY;
    }
    // Row 3 of 5 in a 60 page: 70 - 30 = 40, reached on the bar's timer.
    vert->SetCurSel(2, 0);
    vert->OnMouseDown(1, 0, XPoint(10, 150));
    vert->OnMouseUp(1, 0, XPoint(10, 110));
    Settle(vert->GetVScrollBar());
    EXPECT_EQ(-40, vert->GetVScrollBar()->GetScrollPos());
}

TEST_F(ListBoxTest, RemoveAllDetachesChildWindowsAndKeepsTheBars) {
    XListBox* list = MakeList(0, 0, 100, 60, "vh");
    Fill(list, 2, 1, 20, 50);
    boost::shared_ptr<XWindow> child(new XWindow());
    child->Create(list, 3);
    tagDrawWndInfo info;
    info.wnd = child.get();
    ASSERT_TRUE(list->AddItemWnd(1, 0, info));
    EXPECT_EQ(list, child->GetEventToWindow());
    list->RemoveAll();
    EXPECT_EQ(nullptr, child->GetParent());
    EXPECT_EQ(nullptr, child->GetEventToWindow());
    EXPECT_EQ(2u, list->GetChildWindowList().size());
    EXPECT_EQ(0, list->GetVScrollBar()->GetMaxRange());
    EXPECT_EQ(0, list->GetRowCount());
}

// A cell window owned elsewhere that ends first is neither moved nor painted afterwards,
// and is no longer found by its name (empty here).
TEST_F(ListBoxTest, CellWindowThatEndsFirstIsLeftAlone) {
    XListBox* list = MakeList(0, 0, 100, 60);
    Fill(list, 2, 1, 20, 50);
    boost::shared_ptr<XWindow> other(new XWindow());
    tagDrawWndInfo info;
    info.wnd = other.get();
    ASSERT_TRUE(list->AddItemWnd(1, 0, info));
    EXPECT_TRUE(list->SetItemWndPos(1, 0, "", 2, 3));
    other.reset();
    ListCanvas canvas;
    XRect clip(0, 0, 100, 60);
    list->OnPaint(&canvas, &clip);
    EXPECT_FALSE(list->SetItemWndPos(1, 0, "", 2, 3));
    EXPECT_FALSE(list->DeleteItemWnd(1, 0, ""));
}

TEST_F(ListBoxTest, CellContentsAndTheirMissesAreTraced) {
    XListBox* list = MakeList(0, 0, 100, 60);
    Fill(list, 2, 1, 20, 50);
    EXPECT_FALSE(list->DeleteItemText(1, 0, "abc"));
    EXPECT_TRUE(trace.Has(TL_ERROR, "[1] row [0] can't find   abc text ; please check it!"));
    trace.Clear();
    EXPECT_FALSE(list->DeleteItemText(5, 0, "abc"));
    EXPECT_FALSE(list->DeleteItemBmp(1, 0, "a.png"));
    EXPECT_TRUE(trace.Has(TL_ERROR, "[1] row [0] can't find   a.png bmp ; please check it!"));

    ASSERT_TRUE(list->AddItemModel(1, 0, "hero", "warrior", XPoint(5, 6), 0.5f));
    EXPECT_EQ((std::vector<std::string>{"scale 0.500000", "clip 0,0,100,60", "name hero", "wnd List"}),
              provider.display.log);
    EXPECT_FALSE(list->AddItemModel(1, 0, "hero", "warrior", XPoint(), 1));
    EXPECT_TRUE(trace.Has(TL_ERROR, "[1] row [0] col Already have hero model "));
    EXPECT_FALSE(list->AddItemModel(0, 0, "ghost", "missing", XPoint(), 1));
    EXPECT_TRUE(trace.Has(TL_ERROR, "[0] row [0]    missing model create falied! ; please check it!"));

    provider.display.log.clear();
    list->SetItemModelAction(1, 0, "hero", CA_RUN_FIGHT, true);
    list->SetItemModelDir(1, 0, "hero", CD_RIGHT);
    list->AddItemModelEffect(1, 0, "hero", "glow", 1, 1.0f, 0);
    list->RemoveItemModelEffect(1, 0, "hero", "glow");
    list->RemoveItemModelAllEffect(1, 0, "hero");
    list->ChangeItemModelPartRes(1, 0, "hero", enCreaturePart(4), "helm");
    list->SetItemModelDir(1, 0, "nobody", CD_RIGHT);
    EXPECT_EQ((std::vector<std::string>{"action 3 loop", "dir 2", "effect+ glow", "effect- glow", "effects-",
                                        "module 4 helm"}),
              provider.display.log);
    EXPECT_TRUE(trace.Has(TL_ERROR, "[1] row [0] can't find   nobody model ; please check it!"));
    EXPECT_TRUE(list->DeleteItemMode(1, 0, "hero"));
    EXPECT_FALSE(list->DeleteItemMode(1, 0, "hero"));

    list->SetItemUserData(1, 0, 42);
    EXPECT_EQ(1, list->FindRowIndexByUserData(42));
    EXPECT_EQ(0, list->FindColIndexByUserData(42));
    EXPECT_EQ(-1, list->FindRowIndexByUserData(43));
    list->ClearItemContext(1, 0);
    EXPECT_EQ(0, list->GetItemUserData(1, 0));
}

TEST_F(ListBoxTest, PaintDrawsCellsInOrderCutToThePaintRectangle) {
    XListBox* list = MakeList(0, 0, 100, 60, "v");
    Fill(list, 4, 1, 20, 50);
    list->GetVScrollBar()->SetScrollPos(-10, false);  // row 0 is half above the list
    tagDrawBmpInfo bmp;
    bmp.pic.path = "icon";
    bmp.pic.pic = MakePic("icon", 20, 20);
    ASSERT_TRUE(list->AddItemBmp(0, 0, bmp));
    ASSERT_TRUE(list->AddItemModel(0, 0, "m", "warrior", XPoint(3, 4), 1));
    for (int align : {0, 1, 2}) ASSERT_TRUE(list->AddItemText(0, 0, Text("abcde", 40, 2, align)));
    boost::shared_ptr<XWindow> child(new XWindow());
    child->Create(list, 3);
    child->SetWindowRect(XRect(0, 0, 10, 10));
    tagDrawWndInfo info;
    info.wnd = child.get();
    info.dx = 5;
    ASSERT_TRUE(list->AddItemWnd(3, 0, info));
    list->SetDrawItemRect(true);
    list->SetCurSel(1, 0);
    provider.display.log.clear();

    ListCanvas canvas;
    list->OnPaint(&canvas, nullptr);
    // The picture of the half-hidden row comes from the source row that matches the cut.
    EXPECT_EQ("pic icon 0,0 20x10 clip=0,10,0,10", canvas.Only("pic").at(0));
    EXPECT_EQ((std::vector<std::string>{"clip 0,0,100,60", "draw 3,-6 4"}), provider.display.log);
    // A 30-pixel text at x = 40 starts at 40, 25 or 10 by its alignment; the cut is the list.
    EXPECT_EQ((std::vector<std::string>{"text abcde 40,-8 0x0 clip=40,0,70,2", "text abcde 25,-8 0x0 clip=25,0,55,2",
                                        "text abcde 10,-8 0x0 clip=10,0,40,2"}),
              canvas.Only("text"));
    // No selection picture: with frames on, the selected cell is filled.
    EXPECT_EQ((std::vector<std::string>{"box  0,10 50x20 clip=0,0,0,0"}), canvas.Only("box"));
    // Frames: four lines per cell rectangle and four for the paint rectangle, for rows 0 to 3.
    EXPECT_EQ(4u * 8u, canvas.Only("line").size());
    // The window of row 3 follows its cell.
    EXPECT_EQ("5,50,15,60", RectText(child->GetWindowXRect()));

    // Without frames and without a picture the selection shows nothing.
    list->SetDrawItemRect(false);
    ListCanvas plain;
    list->OnPaint(&plain, nullptr);
    EXPECT_TRUE(plain.Only("box").empty());
    EXPECT_TRUE(plain.Only("line").empty());
    // A hidden list paints nothing.
    list->SetVisible(false);
    ListCanvas none;
    list->OnPaint(&none, nullptr);
    EXPECT_TRUE(none.draws.empty());
}

TEST_F(ListBoxTest, ScaleEffectStepsToItsTargetAndGivesItsCanvasBack) {
    ListCanvas offscreen;
    offscreen.image.reset(new FakeBitmap("effect", 2048, 2048));
    CEffectCanvasMgr* pool = CEffectCanvasMgr::GetInstance();
    pool->SetCanvasMaker([&](long, long) { return boost::shared_ptr<ICanvas>(&offscreen, [](ICanvas*) {}); });
    const int freeBefore = pool->FreeSlotCount();

    XListBox* list = MakeList(100, 100, 100, 40);
    Fill(list, 2, 2, 20, 50);
    ASSERT_TRUE(list->AddItemText(1, 1, Text("t", 0, 0, 0)));
    list->StartEffect(XPoint(1, 2), 2.0f, 0.25f);
    EXPECT_EQ(freeBefore - 1, pool->FreeSlotCount());
    ListCanvas canvas;
    for (int i = 0; i < 6; ++i) list->OnPaint(&canvas, nullptr);
    EXPECT_EQ((std::vector<float>{1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.0f}), canvas.scales);
    // The content (100 x 40) is centred on the 2048 canvas and drawn at the content origin.
    EXPECT_EQ("pic effect 100,100 100x40 clip=974,1004,974,1004", canvas.Only("pic").at(0));
    // Cells are drawn into the canvas at the centred origin: cell (1, 1) at (1024, 1024).
    EXPECT_EQ("text t 1024,1024 0x0 clip=1024,1024,1030,1034", offscreen.Only("text").at(0));
    EXPECT_TRUE(list->GetEffectContext().finished);

    list->StopEffect();
    EXPECT_EQ(freeBefore, pool->FreeSlotCount());
    EXPECT_FLOAT_EQ(2.0f, list->GetEffectContext().scale);

    // The script defaults (0.3 in steps of 0.05) shrink the list and end; a speed whose
    // sign points away from the target still steps towards it.
    struct Case {
        float from, target, speed;
        int paints;  // paints until the end is raised
    };
    const Case cases[] = {{2.0f, 0.3f, 0.05f, 34}, {0.3f, 1.0f, -0.25f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_NEAR(c.from, list->GetEffectContext().scale, 1e-4);
        list->StartEffect(XPoint(), c.target, c.speed);
        int paints = 0;
        while (list->GetEffectContext().endPending && paints < 100) {
            list->OnPaint(&canvas, nullptr);
            ++paints;
        }
        EXPECT_EQ(c.paints, paints);
        EXPECT_TRUE(list->GetEffectContext().finished);
        EXPECT_FLOAT_EQ(c.target, list->GetEffectContext().scale);
        list->OnPaint(&canvas, nullptr);
        EXPECT_FLOAT_EQ(c.target, list->GetEffectContext().scale) << "a finished effect keeps its scale";
    }
    list->StopEffect();

    // Speed 0 never finishes; with no rows the list paints as usual.
    list->StartEffect(XPoint(), 3.0f, 0.0f);
    list->OnPaint(&canvas, nullptr);
    EXPECT_FALSE(list->GetEffectContext().finished);
    list->RemoveAll();
    ListCanvas empty;
    list->OnPaint(&empty, nullptr);
    EXPECT_TRUE(empty.scales.empty());

    // A list destroyed while its effect runs gives its slot back.
    desktop->DetachWindow(list);
    lists.clear();
    EXPECT_EQ(freeBefore, pool->FreeSlotCount());
    pool->SetCanvasMaker(nullptr);
    pool->Reset();
}
