/*
 * Exercises a tree control through its handles, its list of shown rows, mouse input and recorded
 * drawing. Items are added under a parent handle, and expanding or collapsing a node rebuilds the
 * rows that drawing, hit testing and the scroll bar work from. The window is 100 high and a row
 * 24, so four rows fit, and the expected positions follow from that. A handle stays usable until
 * its node or a parent of it is removed.
 */
#include <gtest/gtest.h>

#include "ListTestSupport.h"
#include "XScrollBar.h"
#include "XTree.h"

namespace {

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.reset(new XTree());
        ASSERT_TRUE(tree->Create(sys.desktop, book.Make("Tree", {{"rect", "0,0,100,100"}}), 3));
        tree->SetFont(TestFont());
        tree->SetWindowRect(XRect(0, 0, 100, 100));
    }
    // Returns the new node's handle, or kRoot when the parent handle is not in the tree.
    unsigned long Add(unsigned long parent, const std::string& text, bool expandable = false, unsigned long data = 0) {
        return tree->AddItem(parent, text, data, expandable, WPixel(9, 9, 9), PicResourceEx());
    }
    // The render list holds just the rows that are open to view, top to bottom, so children of a
    // closed node are missing from it.
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (TreeNodeItemData* n : tree->GetRenderList()) out.push_back(n->text);
        return out;
    }

    WndSysFixture sys;
    DescBook book;
    boost::shared_ptr<XTree> tree;
};

}  // namespace

TEST_F(TreeTest, ExpandCollapseAndTheRenderList) {
    const unsigned long a = Add(XTree::kRoot, "a", true);
    const unsigned long a1 = Add(a, "a1", true);
    Add(a1, "a1x");
    Add(a, "a2");
    Add(XTree::kRoot, "b");
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Rows());
    tree->ExpandNode(tree->GetTreeNodeItemData(a), true, false);
    EXPECT_EQ((std::vector<std::string>{"a", "a1", "a2", "b"}), Rows());
    // Opening an open node changes nothing, so the walk stops there.
    tree->ExpandNode(tree->GetTreeNodeItemData(a), true, true);
    EXPECT_EQ((std::vector<std::string>{"a", "a1", "a2", "b"}), Rows());
    tree->ExpandNode(tree->GetTreeNodeItemData(a), false, false);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Rows());
    tree->ExpandAll();
    EXPECT_EQ((std::vector<std::string>{"a", "a1", "a1x", "a2", "b"}), Rows());
    // Four rows of 24 fit in 100: the fifth shows the bar with the range 0 to 1.
    EXPECT_TRUE(tree->GetBar()->IsVisible());
    // Five rows less the four that fit leave one step of scrolling.
    EXPECT_EQ(1, tree->GetBar()->GetMaxRange());
    // Closing a also hides a1x, although its own parent a1 was left open.
    tree->ExpandNode(tree->GetTreeNodeItemData(a), false, false);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Rows());
    EXPECT_FALSE(tree->GetBar()->IsVisible());

    // Searches run depth first, parents before children; the index past the end is -1.
    EXPECT_EQ(a1, tree->FindItem(XTree::kRoot, std::string("a1")));
    // The root handle doubles as the answer for nothing found, here and in the child lookups
    // below.
    EXPECT_EQ(XTree::kRoot, tree->FindItem(XTree::kRoot, std::string("zz")));
    EXPECT_EQ(2u, tree->GetChildItemCount(a));
    EXPECT_EQ(XTree::kRoot, tree->GetChildByIndex(a, 2));
    EXPECT_EQ(XTree::kRoot, tree->GetNextChildNode(tree->GetChildByIndex(a, 1)));
    EXPECT_EQ(2, int(tree->GetTreeNodeItemData(a1)->depth));
}

TEST_F(TreeTest, PressSelectsAndRemovalClearsASelectionInsideTheSubtree) {
    const unsigned long a = Add(XTree::kRoot, "a", true);
    const unsigned long a1 = Add(a, "a1");
    Add(XTree::kRoot, "b");
    tree->OnMouseDown(1, 0, XPoint(10, 5));  // opens a and selects it
    EXPECT_EQ(tree->GetTreeNodeItemData(a), tree->GetCurSel());
    tree->OnMouseDown(1, 0, XPoint(10, 30));
    EXPECT_EQ(tree->GetTreeNodeItemData(a1), tree->GetCurSel());
    // A press on a row that cannot be selected does not keep the old selection, it clears it.
    tree->GetTreeNodeItemData(a1)->selectable = false;
    tree->OnMouseDown(1, 0, XPoint(10, 30));
    EXPECT_EQ(nullptr, tree->GetCurSel());

    tree->GetTreeNodeItemData(a1)->selectable = true;
    tree->OnMouseDown(1, 0, XPoint(10, 30));
    ASSERT_TRUE(tree->RemoveItem(a));  // a1 was selected under it
    EXPECT_EQ(nullptr, tree->GetCurSel());
    EXPECT_EQ((std::vector<std::string>{"b"}), Rows());

    // Handles of removed nodes and made-up handles are refused.
    EXPECT_FALSE(tree->RemoveItem(a1));
    EXPECT_EQ(nullptr, tree->GetTreeNodeItemData(a1));
    EXPECT_EQ(nullptr, tree->GetTreeNodeItemData(12345));
    EXPECT_EQ("", tree->GetText(a1));
    EXPECT_EQ(0u, tree->GetItemData(a1));
    EXPECT_EQ(XTree::kRoot, Add(a1, "orphan"));
    // A removed node's handle is passed as if it were a node pointer. The tree has to refuse it
    // rather than select a node that no longer exists.
    tree->SetCurSel(reinterpret_cast<TreeNodeItemData*>(uintptr_t(a1)));
    EXPECT_EQ(nullptr, tree->GetCurSel());
}

TEST_F(TreeTest, DrawsTheRowsItHitTestsAfterAScroll) {
    for (int i = 0; i < 8; ++i) Add(XTree::kRoot, "n" + std::to_string(i));
    ASSERT_TRUE(tree->GetBar()->IsVisible());
    // Eight rows with four in view allow a top index up to 4, so three steps down are taken in
    // full. The point at y = 5 then lies in the first shown row, n3.
    tree->OnMouseWheel(0, 0, -3, XPoint(10, 10));
    EXPECT_EQ(3, tree->GetTopIndex());
    EXPECT_EQ("n3", tree->ItemFromPoint(XPoint(10, 5))->text);
    ListCanvas canvas;
    XRect clip(0, 0, 100, 100);
    tree->OnDraw(&canvas, clip);
    std::vector<std::string> texts = canvas.Only("text");
    ASSERT_EQ(4u, texts.size());
    EXPECT_EQ(0u, texts[0].find("text n3 0,7 "));  // (24 - 10) / 2 below the row top
    // The fourth shown row starts at 3 * 24 = 72, and 72 + 7 = 79.
    EXPECT_EQ(0u, texts[3].find("text n6 0,79 "));

    // A child is indented by twice the font height.
    tree->RemoveAll();
    EXPECT_FALSE(tree->GetBar()->IsVisible());
    const unsigned long p = Add(XTree::kRoot, "p", true);
    Add(p, "c");
    tree->ExpandAll();
    ListCanvas nested;
    tree->OnDraw(&nested, clip);
    // The child is the second row, so y is 24 + 7 = 31, which also shows that the scroll position
    // from before RemoveAll is gone.
    EXPECT_EQ(0u, nested.Only("text").at(1).find("text c 20,31 "));

    // An item height of 0 falls back to the font; with no font it hit-tests nothing.
    tree->SetItemHeight(0);
    EXPECT_EQ(10, tree->GetItemHeight());
    boost::shared_ptr<XTree> bare(new XTree());
    bare->Create(sys.desktop, 9);
    bare->SetItemHeight(0);
    bare->AddItem(XTree::kRoot, "x", 0, false, WPixel(1, 1, 1), PicResourceEx());
    // Without a font the row height stays 0, and both calls must answer without dividing by it.
    EXPECT_EQ(nullptr, bare->ItemFromPoint(XPoint(0, 0)));
    EXPECT_EQ(0, bare->GetMaxDisplayCount());
}

// The tree's picture is its selection bar: painted behind the selected row only, never as
// the window's background.
TEST_F(TreeTest, SelectionPictureOnlyBehindTheSelectedRow) {
    tree->SetBitmap(MakePic("sel", 100, 24), nullptr);
    Add(XTree::kRoot, "a");
    Add(XTree::kRoot, "b");
    struct Case {
        int pressY;  // -1: nothing selected
        std::vector<std::string> bars;
    };
    // The cases share one tree and run in order, so the one with no selection has to come first. A
    // press at y = 30 falls in the second row, whose top is 24.
    const Case cases[] = {
        {-1, {}},
        {30, {"pic sel 0,24 100x24"}},
    };
    for (const Case& c : cases) {
        if (c.pressY >= 0) tree->OnMouseDown(1, 0, XPoint(10, c.pressY));
        ListCanvas canvas;
        // The whole paint runs here, so the picture would also be caught if it were drawn as the
        // background.
        tree->OnPaint(&canvas, nullptr);
        std::vector<std::string> bars;
        for (const std::string& d : canvas.Only("pic"))
            if (d.find("pic sel ") == 0) bars.push_back(d.substr(0, d.find(" clip")));
        EXPECT_EQ(c.bars, bars) << "press at " << c.pressY;
    }
}
