/*
 * Creates a popup list from a small in-memory script and checks how its items size it, where it
 * lands when moved, and when it shows, reports and hides. The popup and the list box inside it are
 * resized together, so both rectangles are read. Selections come back through a listener that
 * records them. Expected numbers rest on an 800x600 desktop and a popup of 120x90 at (100, 100),
 * which the set-up puts in place before each test.
 */
#include <gtest/gtest.h>

#include "ListTestSupport.h"
#include "XPopupList.h"

namespace {

// Each rect is left, top, width, height, so popup and list both start as the same 120x90 area at
// (100, 100).
const char* const kPopup =
    "Object Popup:window = 30\n{\nrect = 100,100,120,90\n"
    "Object List:listbox = 0\n{\nrect = 100,100,120,90\n}\n}\n";

// Keeps rows and data in two parallel vectors, one entry per report, so an extra or missing report
// shows up as a wrong length.
class Picks : public IPopupListWndListener {
public:
    void OnSelChange(XPopupList*, long row, unsigned long data) override {
        rows.push_back(row);
        datas.push_back(data);
    }
    std::vector<long> rows;
    std::vector<unsigned long> datas;
};

class PopupListTest : public ::testing::Test {
protected:
    void SetUp() override {
        sys.desktop->OnClientRectChanged(XRect(0, 0, 800, 600));
        script.reset(new ResScript());
        ASSERT_TRUE(script->LoadScript(MemStream(kPopup, "popup"), false));
        popup.reset(new XPopupList());
        // The first object of the script describes the popup and the list nested in it becomes
        // GetList(), which the tests use without a null check of their own.
        ASSERT_TRUE(popup->Create(sys.desktop, script->GetResObjectRoot()->GetSubObjectByIndex(0, false), 30));
        ASSERT_NE(nullptr, popup->GetList());
    }
    void TearDown() override {
        // The desktop holds its own reference, so the popup has to be detached before the test's
        // reference is dropped.
        sys.desktop->DetachWindow(popup.get());
        popup.reset();
    }
    std::vector<XPopupList::item> Items(int n) {
        std::vector<XPopupList::item> items;
        // Data starts at 100, so a row number and an item's data can't be mistaken for each other.
        for (int i = 0; i < n; ++i) items.push_back({"item" + std::to_string(i), 100ul + unsigned(i)});
        return items;
    }

    WndSysFixture sys;
    // Declared before the popup and so destroyed after it, which keeps the description alive as
    // long as the window made from it.
    boost::shared_ptr<ResScript> script;
    boost::shared_ptr<XPopupList> popup;
};

}  // namespace

TEST_F(PopupListTest, ItemsSizeThePopupAndItsList) {
    EXPECT_FALSE(popup->IsVisible());
    std::vector<XPopupList::item> items = Items(5);
    ASSERT_TRUE(popup->InitPopupList(1, 2, 3, items, 0, false, 0));
    EXPECT_EQ(5, popup->GetCount());
    EXPECT_EQ(30, popup->GetList()->GetFullLineHeight());
    // A show count of 0 shows all items: 100 + 5 * 30 = 250. A count of 3 gives 190 and a count of
    // 4 gives 220.
    EXPECT_EQ(250, popup->GetWindowXRect().bottom);
    EXPECT_EQ(popup->GetWindowXRect().bottom, popup->GetList()->GetWindowXRect().bottom);
    EXPECT_STREQ("item3", popup->GetText(3));
    EXPECT_EQ(103u, popup->GetItemData(3));
    // A row past the end gives null text and data 0. The 0 alone doesn't tell a missing row from
    // an item that stores 0.
    EXPECT_EQ(nullptr, popup->GetText(9));
    EXPECT_EQ(0u, popup->GetItemData(9));
    ASSERT_TRUE(popup->InitPopupList(1, 2, 3, items, 3, false, 0));
    EXPECT_EQ(190, popup->GetWindowXRect().bottom);
    // Showing three rows already: nothing changes.
    popup->SetShowCount(3);
    EXPECT_EQ(190, popup->GetWindowXRect().bottom);
    popup->SetShowCount(4);
    EXPECT_EQ(220, popup->GetWindowXRect().bottom);
}

TEST_F(PopupListTest, MovesStayOnTheDesktop) {
    popup->SetWindowRect(XRect(0, 0, 120, 90));
    struct Case {
        int x, y;
        const char* rect;
    } cases[] = {
        {700, 550, "580,510,700,600"},
        {700, 500, "580,500,700,590"},
        {10, 20, "10,20,130,110"},
        {50, 560, "50,510,170,600"},
    };
    for (const Case& c : cases) {
        popup->MoveWindowTo(c.x, c.y);
        EXPECT_EQ(c.rect, RectText(popup->GetWindowXRect())) << c.x << "," << c.y;
    }
    // Wider than the desktop's remainder and than x itself: 0.
    popup->SetWindowRect(XRect(0, 0, 900, 700));
    // Flipping would give 100 - 900 and pushing up 600 - 700, both negative, so each coordinate
    // ends at 0.
    popup->MoveWindowTo(100, 100);
    EXPECT_EQ("0,0,900,700", RectText(popup->GetWindowXRect()));
}

TEST_F(PopupListTest, ShowsOnTopHidesOnDeactivationAndReportsTheReleasedRow) {
    std::vector<XPopupList::item> items = Items(3);
    // The last argument sets the row height to 20, which puts y = 125 in row (125 - 100) / 20 = 1.
    ASSERT_TRUE(popup->InitPopupList(0, 0, 0, items, 0, false, 20));
    Picks picks;
    popup->SetListener(&picks);
    popup->SetVisible(true);
    EXPECT_TRUE(popup->IsActive());
    EXPECT_EQ(popup.get(), sys.desktop->GetChildWindowList().back().get());

    XListBox* list = popup->GetList();
    // The press selects and the release reports and closes the popup, so both are sent to the same
    // row.
    list->OnMouseDown(1, 0, XPoint(110, 125));
    list->OnMouseUp(1, 0, XPoint(110, 125));
    EXPECT_EQ(std::vector<long>{1}, picks.rows);
    EXPECT_EQ(std::vector<unsigned long>{101}, picks.datas);
    EXPECT_FALSE(popup->IsVisible());

    popup->SetVisible(true);
    // Activating any other window takes the activation from the popup, which is what closes it
    // here.
    boost::shared_ptr<XMainWnd> other(new XMainWnd("", PyObjectPtr()));
    other->Create(sys.desktop, 31);
    other->SetActive();
    EXPECT_FALSE(popup->IsVisible());
    sys.desktop->DetachWindow(other.get());
}
