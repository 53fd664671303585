// The sounds of controls: the window's sound id played through the provider's sound
// engine (push buttons and list and tree presses, check box toggles), read back from the
// audio stand-in's recording.
#include <gtest/gtest.h>

#include <memory>

#include "SrcClient/BasicSys/Sound/SoundTestSupport.h"
#include "SrcClient/WndSys/WndTestSupport.h"
#include "XButton.h"
#include "XCheckBox.h"
#include "XEngineButton.h"
#include "XListBox.h"
#include "XTree.h"

namespace {

// Runs the controls against a real sound table holding one id, "click", so any other id has no
// entry to play. The provider holds a plain pointer to the engine, which makes the order of setup
// and teardown matter.
class ButtonSoundTest : public SoundTableTest {
protected:
    void SetUp() override {
        SoundTableTest::SetUp();
        WriteSounds("click\t0\tSound/click.ogg\t0\t0\t0\n");
        // A failed assertion here returns before the window system exists. GoogleTest then skips
        // the test body but still calls TearDown, where resetting the empty pointer does nothing.
        ASSERT_TRUE(sound.Create(8));
        sys.reset(new WndSysFixture());
        sys->provider.sound = &sound;
    }
    // The window system goes first because its provider still points at the sound engine that the
    // base fixture takes down.
    void TearDown() override {
        sys.reset();
        SoundTableTest::TearDown();
    }
    // The files of the effects started since the last call.
    std::vector<std::string> Played() {
        // Keeps the text between "playEffect " and " loop=". For "playEffect a.ogg loop=0" the
        // head is 11 characters and " loop=" is found at 16, so 5 characters from position 11 are
        // taken: "a.ogg".
        std::vector<std::string> out;
        const std::string head = "playEffect ";
        for (const std::string& line : Audio().calls())
            if (line.compare(0, head.size(), head) == 0)
                out.push_back(line.substr(head.size(), line.find(" loop=") - head.size()));
        // Clearing the recording is what limits an answer to one step. Tests also call this once
        // before they start, to drop whatever creation recorded.
        Audio().reset();
        return out;
    }

    std::unique_ptr<WndSysFixture> sys;
    DescBook book;
};

template <class B>
XWindowPtr MakeButton(DescBook& book, XWindow* parent, const std::string& soundId) {
    boost::shared_ptr<B> b(new B());
    std::vector<std::pair<std::string, std::string>> keys = {{"rect", "10,10,80,30"}};
    // An empty id leaves the key out altogether, so "no id" is a different case from an id the
    // table does not know.
    if (!soundId.empty()) keys.push_back({"soundID", soundId});
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that answers one.
    EXPECT_TRUE(b->Create(parent, book.Make("b", keys), 7));
    return b;
}

}  // namespace

TEST_F(ButtonSoundTest, APressPlaysTheWindowsSoundOnce) {
    const std::vector<std::string> click = {XGetFullPath("Sound/click.ogg", false)};
    const std::vector<std::string> none;
    // The buttons lie on top of each other on one desktop. That does no harm here, since the
    // events are called on each button directly and no hit test chooses between them.
    const struct {
        const char* what;
        XWindowPtr button;
        unsigned long mouseButton;
        bool enabled;
        std::vector<std::string> played;
    } cases[] = {
        {"push button", MakeButton<XButton>(book, sys->desktop, "click"), 1, true, click},
        {"other button number", MakeButton<XButton>(book, sys->desktop, "click"), 2, true, click},
        {"disabled", MakeButton<XButton>(book, sys->desktop, "click"), 1, false, click},
        {"tinting button", MakeButton<WButton>(book, sys->desktop, "click"), 1, true, click},
        {"engine-drawn button", MakeButton<XEngineButton>(book, sys->desktop, "click"), 1, true, click},
        {"id not in the table", MakeButton<XButton>(book, sys->desktop, "bell"), 1, true, none},
        {"no id", MakeButton<XButton>(book, sys->desktop, ""), 1, true, none},
    };
    Played();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Disabling does not silence a button: the press sounds whatever the enabled flag or the
        // mouse button number is.
        c.button->SetEnabled(c.enabled);
        c.button->OnMouseDown(c.mouseButton, 0, XPoint(20, 20));
        EXPECT_EQ(Played(), c.played);
        c.button->OnMouseUp(c.mouseButton, 0, XPoint(20, 20));
        EXPECT_EQ(Played(), none) << "the release plays nothing";
    }
}

TEST_F(ButtonSoundTest, ATapOnAFormButtonSoundsAndWithoutAnEngineNothingBreaks) {
    XWindowPtr form = sys->Load("Data/Forms/Bell.scp",
                                "Object Bell:window = 1\n{\nrect = 0,0,200,100\n"
                                "Object Ring:button = 2\n{\nerect = 10,10,80,30\nsoundID = click\n}\n}\n");
    ASSERT_TRUE(form);
    form->SetVisible(true);
    Played();
    // Goes through the desktop's own search for the window under the point. The button starts at
    // 10,10 and is 80 by 30, so 20,20 lies inside it.
    Down(sys->desktop, 20, 20);
    Up(sys->desktop, 20, 20);
    EXPECT_EQ(Played(), (std::vector<std::string>{XGetFullPath("Sound/click.ogg", false)}));

    // The recording still works, so an empty answer shows that the press got through without a
    // sound and not that nobody was listening.
    sys->provider.sound = nullptr;
    Down(sys->desktop, 20, 20);
    Up(sys->desktop, 20, 20);
    EXPECT_TRUE(Played().empty());
}

// Lists sound on a press on a cell, trees on a press on a selectable node, check boxes on a
// release inside that toggles them; nothing else sounds.
TEST_F(ButtonSoundTest, ListTreeAndCheckBoxSoundOnlyWhenTheyTakeThePress) {
    const std::vector<std::string> click = {XGetFullPath("Sound/click.ogg", false)};
    const std::vector<std::string> none;
    const std::vector<std::pair<std::string, std::string>> at = {{"rect", "0,0,100,100"}, {"soundID", "click"}};

    boost::shared_ptr<XListBox> list(new XListBox());
    ASSERT_TRUE(list->Create(sys->desktop, book.Make("List", at), 3));
    list->SetColCount(1);
    list->SetLineHeight(20);
    list->SetColWight(100);
    list->AddRow();  // one cell: 0,0 to 100,20

    boost::shared_ptr<XTree> tree(new XTree());
    ASSERT_TRUE(tree->Create(sys->desktop, book.Make("Tree", at), 4));
    tree->SetWindowRect(XRect(0, 0, 100, 100));
    const unsigned long open = tree->AddItem(XTree::kRoot, "open", 0, true, WPixel(), PicResourceEx());
    const unsigned long leaf = tree->AddItem(XTree::kRoot, "leaf", 0, false, WPixel(), PicResourceEx());
    // The press on this node must stay silent. It has no children, so opening it adds no row and
    // the leaf stays in the second row for the next case.
    tree->GetTreeNodeItemData(open)->selectable = false;
    // The points are built from the tree's own row height h: h/2 is in the first row, h + h/2 in
    // the second, and 3h lies below both, which end at 2h.
    const int row = tree->GetItemHeight();

    boost::shared_ptr<XCheckBox> check(new XCheckBox());
    ASSERT_TRUE(check->Create(sys->desktop, book.Make("Check", at), 5));

    Played();
    const struct {
        const char* what;
        XWindow* window;
        bool release;  // the release, not the press, sounds
        XPoint point;
        std::vector<std::string> played;
    } cases[] = {
        {"list cell", list.get(), false, XPoint(50, 10), click},
        {"list below its rows", list.get(), false, XPoint(50, 60), none},
        {"tree node that only opens", tree.get(), false, XPoint(10, row / 2), none},
        {"tree leaf", tree.get(), false, XPoint(10, row + row / 2), click},
        {"tree below its rows", tree.get(), false, XPoint(10, 3 * row), none},
        {"check box tap", check.get(), true, XPoint(50, 50), click},
        {"check box release outside", check.get(), true, XPoint(150, 50), none},
    };
    // Both halves of the click are checked, so a sound on the wrong half fails as well as a
    // missing one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.window->OnMouseDown(1, 0, c.point);
        EXPECT_EQ(Played(), c.release ? none : c.played);
        c.window->OnMouseUp(1, 0, c.point);
        EXPECT_EQ(Played(), c.release ? c.played : none);
    }
    EXPECT_EQ(check->GetState(), 1) << "only the tap inside toggled";
    // The later press below the rows did not clear the selection.
    EXPECT_EQ(tree->GetCurSel(), tree->GetTreeNodeItemData(leaf));

    sys->provider.sound = nullptr;
    list->OnMouseDown(1, 0, XPoint(50, 10));
    // No press comes before this release. A release inside is enough to toggle, here from 1 back
    // to 0, and the toggle does not depend on a sound engine.
    check->OnMouseUp(1, 0, XPoint(50, 50));
    EXPECT_EQ(Played(), none) << "no sound engine, no sound";
    EXPECT_EQ(check->GetState(), 0);
}
