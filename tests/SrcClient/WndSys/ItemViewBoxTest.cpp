/*
 * Checks dragging between the item slots of a form, and the placing of texts on a slot. A drag
 * takes a press, a firing of the drag-click timer and a release; the stepped time axis fires that
 * timer on demand, so no test waits. The outcome is read from the script calls the host recorded,
 * where an OnDrag tuple describes the source and the target. The slots share their drag state
 * through g_GlobalTagObj and two static lists, so the tests also check that these are emptied when
 * a drag or a slot ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListTestSupport.h"
#include "ScriptMark.h"
#include "XItemViewBox.h"
#include "XMainWnd.h"
#include "support/ScriptTestHost.h"

namespace {

// A form bound to a recording script object, holding item slots.
class ItemViewBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Start());
        // The host is started first because both the provider's script and the form's recorder
        // object come from it.
        sys.provider.script = &host.Host();
        form.reset(new XMainWnd("Bag", host.NewRecorder()));
        ASSERT_TRUE(form->Create(sys.desktop, book.Make("Bag", {{"rect", "0,0,400,300"}}), 10));
        // Forgets whatever creating the form recorded, so that a test sees only its own calls.
        host.ClearCalls();
    }
    void TearDown() override {
        sys.desktop->DetachWindow(form.get());
        form.reset();
        WndSystem::CloseWndSys();
    }
    // A slot is 40 by 40 with its top at 10 in a form at (0, 0). Slots at x = 10, 100 and 150
    // therefore cover 10 to 50, 100 to 140 and 150 to 190, with gaps between them.
    boost::shared_ptr<XItemViewBox> Slot(int x, int type, int place, int userData, bool drag, bool dock) {
        boost::shared_ptr<XItemViewBox> box(new XItemViewBox());
        EXPECT_TRUE(box->Create(form.get(), book.Make("Slot", {{"rect", std::to_string(x) + ",10,40,40"}}), 0));
        box->SetCurObjType(type);
        box->SetCurObjPlace(place);
        box->SetUserData(userData);
        box->SetAllowDrag(drag);
        box->SetAllowDock(dock);
        box->SetFont(TestFont());
        return box;
    }
    // Presses the slot, lets the drag-click timer run, and releases at (x, y).
    void DragTo(XItemViewBox* from, int x, int y) {
        const XPoint c = from->GetWindowXRect().GetCenterPoint();
        Down(sys.desktop, c.x, c.y);
        // Fire() fails if the press registered no such timer. The ASSERT then leaves only this
        // helper, and the calling test goes on.
        ASSERT_TRUE(axis.Fire(from, XButtonCore::TIMER_DRAG_CLICK));
        Move(sys.desktop, x, y);
        Up(sys.desktop, x, y);
    }
    // The recorded "OnDrag" calls.
    std::vector<std::string> Drags() {
        std::vector<std::string> out;
        // The compared prefix is exactly 10 characters; its closing quote and comma keep out
        // functions whose names merely begin with OnDrag.
        for (const std::string& c : host.Calls())
            if (c.compare(0, 10, "('OnDrag',") == 0) out.push_back(c);
        return out;
    }
    static std::string Mark(const void* p) { return std::to_string(MakeMark(p)); }
    // Builds the expected tuple: mark and "type, place, user data" of the source, the same for the
    // target, then two zeros. A drop without a target is written as the mark of a null pointer and
    // "0, 0, 0".
    static std::string OnDrag(const void* a, const std::string& as, const void* b, const std::string& bs) {
        return "('OnDrag', " + Mark(a) + ", " + as + ", " + Mark(b) + ", " + bs + ", 0, 0)";
    }

    // Members are destroyed in reverse order, so the host, declared first, outlives the form and
    // the window system fixture that refer to it.
    ScriptTestHost host;
    WndSysFixture sys;
    SteppedTimeAxis axis;
    DescBook book;
    boost::shared_ptr<XMainWnd> form;
};

}  // namespace

TEST_F(ItemViewBoxTest, DropsBetweenSlotsRaiseOneOnDragEach) {
    boost::shared_ptr<XItemViewBox> a = Slot(10, 1, 2, 7, true, true);
    boost::shared_ptr<XItemViewBox> b = Slot(100, 3, 4, 8, false, true);
    // It carries the same user data as the first slot, so a target looked up by user data alone
    // would be ambiguous.
    boost::shared_ptr<XItemViewBox> twin = Slot(150, 5, 6, 7, false, true);

    // Releasing before the drag-click timer is a plain click.
    Down(sys.desktop, 30, 30);
    Up(sys.desktop, 30, 30);
    EXPECT_TRUE(Drags().empty());
    EXPECT_TRUE(g_GlobalTagObj.IsEmpty());
    host.ClearCalls();

    DragTo(a.get(), 120, 30);
    EXPECT_EQ(std::vector<std::string>{OnDrag(a.get(), "1, 2, 7", b.get(), "3, 4, 8")}, Drags());
    EXPECT_TRUE(g_GlobalTagObj.IsEmpty());
    // The mouse capture must end with the drag, or later presses would still go to the source
    // slot.
    EXPECT_EQ(nullptr, sys.desktop->GetCaptureWindow());

    struct Case {
        int x, y;
        std::string expected;
    } cases[] = {
        {300, 200, OnDrag(a.get(), "1, 2, 7", nullptr, "0, 0, 0")},     // empty ground
        {30, 30, OnDrag(a.get(), "1, 2, 7", a.get(), "1, 2, 7")},        // onto itself
        {170, 30, OnDrag(a.get(), "1, 2, 7", twin.get(), "5, 6, 7")},    // same user data, another slot
    };
    for (const Case& c : cases) {
        host.ClearCalls();
        DragTo(a.get(), c.x, c.y);
        EXPECT_EQ(std::vector<std::string>{c.expected}, Drags()) << c.x;
    }

    // A slot that did not allow docking when the drag began is never a target; a second
    // press elsewhere starts no second drag.
    b->SetAllowDock(false);
    host.ClearCalls();
    Down(sys.desktop, 30, 30);
    ASSERT_TRUE(axis.Fire(a.get(), XButtonCore::TIMER_DRAG_CLICK));
    // The candidates were gathered when the timer fired. Allowing docking again now comes too
    // late, so the release at (120, 30), inside this slot, reports no target.
    b->SetAllowDock(true);
    EXPECT_EQ(0, twin->OnMouseDragClick());
    EXPECT_EQ(a.get(), g_GlobalTagObj.sender);
    Up(sys.desktop, 120, 30);
    EXPECT_EQ(std::vector<std::string>{OnDrag(a.get(), "1, 2, 7", nullptr, "0, 0, 0")}, Drags());
}

TEST_F(ItemViewBoxTest, CancelAllPassesBySlotsWhoseUserDataChanged) {
    boost::shared_ptr<XItemViewBox> a = Slot(10, 1, 2, 7, true, true);
    Down(sys.desktop, 30, 30);
    ASSERT_TRUE(axis.Fire(a.get(), XButtonCore::TIMER_DRAG_CLICK));
    // The drag was recorded with user data 7. While the slot says 9 it no longer matches the
    // record, so cancelling finds nothing to cancel and returns false.
    a->SetUserData(9);
    EXPECT_FALSE(XItemViewBox::CancelAllDragOperate());
    a->SetUserData(7);
    host.ClearCalls();
    // With 7 restored the slot matches again, and the cancel is reported to the script like a drop
    // on empty ground.
    WndSystem::GetInstance()->CancelAllDragOperate();
    EXPECT_EQ(std::vector<std::string>{OnDrag(a.get(), "1, 2, 7", nullptr, "0, 0, 0")}, Drags());
    EXPECT_TRUE(g_GlobalTagObj.IsEmpty());
}

TEST_F(ItemViewBoxTest, DestroyedSlotsLeaveTheDragRecordAndTheCandidates) {
    boost::shared_ptr<XItemViewBox> a = Slot(10, 1, 2, 7, true, true);
    boost::shared_ptr<XItemViewBox> b = Slot(100, 3, 4, 8, false, true);
    // A candidate destroyed during the drag is not picked at the drop.
    Down(sys.desktop, 30, 30);
    ASSERT_TRUE(axis.Fire(a.get(), XButtonCore::TIMER_DRAG_CLICK));
    // Kept only to compare addresses; it must not be dereferenced once the slot is destroyed.
    const void* gone = b.get();
    form->DetachWindow(b.get());
    b.reset();
    EXPECT_EQ(XItemViewBox::s_vecValidBorthers.end(),
              std::find(XItemViewBox::s_vecValidBorthers.begin(), XItemViewBox::s_vecValidBorthers.end(), gone));
    host.ClearCalls();
    // The point where the destroyed slot used to be now counts as empty ground.
    Up(sys.desktop, 120, 30);
    EXPECT_EQ(std::vector<std::string>{OnDrag(a.get(), "1, 2, 7", nullptr, "0, 0, 0")}, Drags());

    // The sender destroyed during its drag ends the drag.
    Down(sys.desktop, 30, 30);
    ASSERT_TRUE(axis.Fire(a.get(), XButtonCore::TIMER_DRAG_CLICK));
    ASSERT_FALSE(g_GlobalTagObj.IsEmpty());
    form->DetachWindow(a.get());
    a.reset();
    EXPECT_TRUE(g_GlobalTagObj.IsEmpty());
    EXPECT_EQ(nullptr, sys.desktop->GetCaptureWindow());
    EXPECT_TRUE(XItemViewBox::s_vecBorthers.empty());
    EXPECT_TRUE(XItemViewBox::s_vecValidBorthers.empty());
    // Nothing is compared here: the paint just has to complete without reaching the destroyed
    // sender.
    RecordingCanvas canvas;
    WndSystem::GetInstance()->RenderUI(&canvas);
}

TEST_F(ItemViewBoxTest, TextPositionsAreFixedWhenSetAndBadOnesAreRefused) {
    boost::shared_ptr<XItemViewBox> box = Slot(10, 0, 0, 0, false, false);
    EXPECT_EQ(0, box->GetCurObjType());
    EXPECT_EQ(0, box->GetCurObjPlace());
    // "12" is 12 x 10 on a 40 x 40 slot.
    const char* expected[] = {"14,15", "2,2", "26,2", "26,28", "2,28", "2,15", "26,15", "14,2", "14,28"};
    for (int pos = 0; pos < 9; ++pos) {
        ASSERT_TRUE(box->SetDrawText(pos, int(0xFF102030), "12", "system"));
        const tagDrawTextInfo& t = box->GetDrawText(pos);
        EXPECT_EQ(expected[pos], std::to_string(t.x) + "," + std::to_string(t.y)) << pos;
    }
    // The colour is passed as a signed int; comparing it unsigned shows that all 32 bits survive,
    // the top byte included.
    EXPECT_EQ(0xFF102030u, uint32_t(box->GetDrawText(3).colour));
    // The nearest values outside the valid range of 0 to 8.
    for (int bad : {-1, 9}) {
        sys.trace.Clear();
        EXPECT_FALSE(box->SetDrawText(bad, 0, "x", "system"));
        EXPECT_TRUE(sys.trace.Has(TL_ERROR, "XItemViewBox::SetDrawText bad text position " + std::to_string(bad)));
    }
    // Resizing does not move them; texts paint in position order, then the free texts.
    box->SetWindowRect(XRect(10, 10, 90, 90));
    box->AddMultiLineText(5, 6, WPixel(1, 1, 1), "free", "system");
    ListCanvas canvas;
    XRect clip(0, 0, 400, 300);
    box->OnDraw(&canvas, clip);
    std::vector<std::string> texts = canvas.Only("text");
    // Nine positioned texts and one free text.
    ASSERT_EQ(10u, texts.size());
    // The slot origin (10, 10) plus the stored (14, 15). Centring anew on the 80 by 80 slot would
    // have given 44,45.
    EXPECT_EQ(0u, texts[0].find("text 12 24,25 "));
    EXPECT_EQ(0u, texts[9].find("text free 15,16 "));
}
