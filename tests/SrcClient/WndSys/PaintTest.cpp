/*
 * Builds small window trees on a test desktop, paints them into a canvas that records each draw as
 * text, and compares those lines with exact expected ones. A draw line holds the picture name,
 * position, size and clip, so one comparison checks paint order, geometry and clipping together.
 * Some tests render the whole desktop through the window system, others call a single window's
 * paint handler. The rest drive showing, stacking, alignment and closing, and read the windows
 * back. The fixture owns the desktop, while a few globals such as the drag object outlive a test
 * and have to be left clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SrcClient/WndSys/WndTestSupport.h"
#include "XMainWnd.h"
#include "tagDragObj.h"

namespace {

// Lives at file scope, so it outlasts the windows whose descriptions the two helpers make from it.
DescBook g_book;

// A form window whose picture is already loaded.
XWindowPtr Pictured(XWindow* parent, const std::string& pic, const XRect& r, long id = 0) {
    XWindowPtr w(new XMainWnd("", PyObjectPtr()));
    // The description wants left, top, width, height, while XRect takes left, top, right, bottom.
    // XRect(5, 5, 30, 30) therefore becomes "5,5,25,25".
    const std::string rect = std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.Width()) +
                             "," + std::to_string(r.Height());
    w->Create(parent, g_book.Make(pic, {{"src", pic + ".png"}, {"rect", rect}}), int(id));
    // The in-memory picture has the window's own size, so the size in a draw line can be read as
    // the window's size.
    w->SetBitmap(MakePic(pic, r.Width(), r.Height()), nullptr);
    return w;
}

// A plain window with a resource path and the given picture.
XWindowPtr Plain(XWindow* parent, const XRect& r, boost::shared_ptr<PicResource> pic) {
    XWindowPtr w(new XWindow());
    w->Create(parent, g_book.Make("plain", {{"src", "p.png"}}), 0);
    // The description here has no rect, so the window gets its place from this call.
    w->SetWindowRect(r);
    w->SetBitmap(pic, nullptr);
    return w;
}

class PaintTest : public ::testing::Test {
protected:
    WndSysFixture sys;
    RecordingCanvas canvas;
};

}  // namespace

TEST_F(PaintTest, DesktopPaintsThreeLayersThenTheDragPicture) {
    XDesktop* d = sys.desktop;
    // The topmost window is created first and the bottommost third, so the expected order can come
    // only from the layers and not from the order of creation.
    XWindowPtr top = Pictured(d, "top", XRect(0, 0, 10, 10));
    top->SetTopmost(true);
    XWindowPtr plain = Pictured(d, "plain", XRect(0, 0, 10, 10));
    XWindowPtr bottom = Pictured(d, "bottom", XRect(0, 0, 10, 10));
    bottom->SetBottommost(true);
    XWindowPtr hidden = Pictured(d, "hidden", XRect(0, 0, 10, 10));
    hidden->SetVisible(false);
    // The child spans 5 to 30 in a parent that ends at 10. Its draw keeps the full 25x25 size and
    // the clip alone is cut, to 5,5,10,10.
    XWindowPtr child = Pictured(plain.get(), "child", XRect(5, 5, 30, 30));  // clipped by its parent

    XWindowPtr slot = Pictured(top.get(), "slot", XRect(0, 0, 8, 6));
    // The click at (300, 300), away from the forms, sets the mouse position for the drag picture.
    // The sender's 8x6 picture is then drawn centred on it: 300 - 4 = 296 and 300 - 3 = 297.
    g_GlobalTagObj.SetSender(slot.get(), 1, 2);
    Down(d, 300, 300);
    Up(d, 300, 300);

    WndSystem::GetInstance()->RenderUI(&canvas);
    const std::vector<std::string> expect = {
        "pic bottom 0,0 10x10 clip=0,0,10,10", "pic plain 0,0 10x10 clip=0,0,10,10",
        "pic child 5,5 25x25 clip=5,5,10,10",  "pic top 0,0 10x10 clip=0,0,10,10",
        "pic slot 0,0 8x6 clip=0,0,8,6",       "pic slot 296,297 8x6 clip=0,0,0,0"};
    EXPECT_EQ(expect, canvas.draws);

    // The drag sender going away ends its picture, not the program.
    canvas.draws.clear();
    // Both the parent's reference and the test's own must go before the sender is really
    // destroyed. Bottom, plain, child and top then remain, which makes four draws.
    top->RemoveWindow(slot.get());
    slot.reset();
    WndSystem::GetInstance()->RenderUI(&canvas);
    EXPECT_EQ(4u, canvas.draws.size());
    // The drag object is global, so without this the next test would start with a drag in
    // progress.
    g_GlobalTagObj.Clear();
}

TEST_F(PaintTest, BackgroundBoxAlphaScaleShakeAndFlight) {
    XDesktop* d = sys.desktop;
    // A picture still loading shows the back box only when asked to.
    XWindowPtr loading = Plain(d, XRect(0, 0, 20, 20), boost::shared_ptr<PicResource>(new PicResource("x", "x.png")));
    loading->SetDrawBackBox(true);
    // Calling the handler directly paints this window and its children without the rest of the
    // desktop, so each step sees few draws.
    loading->OnPaint(&canvas, nullptr);
    EXPECT_EQ(std::vector<std::string>{"box  0,0 20x20 clip=0,0,0,0"}, canvas.draws);

    // Alpha 0: no picture, children still painted.
    canvas.draws.clear();
    XWindowPtr faded = Pictured(d, "faded", XRect(0, 0, 20, 20));
    faded->SetAlpha(0);
    XWindowPtr kid = Pictured(faded.get(), "kid", XRect(0, 0, 5, 5));
    // The child gets its own full alpha, so its draw shows that the parent's 0 suppresses the
    // parent's picture alone.
    kid->SetAlpha(255);
    faded->OnPaint(&canvas, nullptr);
    EXPECT_EQ(std::vector<std::string>{"pic kid 0,0 5x5 clip=0,0,5,5"}, canvas.draws);

    // Auto-scale: a 100x50 picture in a 200x200 window is drawn centred at (2, 4).
    XWindowPtr scaled = Plain(d, XRect(0, 0, 200, 200), MakePic("s", 100, 50));
    scaled->SetBkImgAutoScal(true);
    canvas.draws.clear();
    scaled->OnPaint(&canvas, nullptr);
    // The recorded place and size are those before scaling: (200 - 100) / 2 = 50 and (200 - 50) /
    // 2 = 75. The stretch is kept apart in the draw context, as 200 / 100 = 2 and 200 / 50 = 4.
    EXPECT_EQ(std::vector<std::string>{"pic s 50,75 100x50 clip=0,0,200,200"}, canvas.draws);
    EXPECT_FLOAT_EQ(2.0f, scaled->GetDrawCxt().scaleX);
    EXPECT_FLOAT_EQ(4.0f, scaled->GetDrawCxt().scaleY);

    // A shake flips its offset on every paint.
    scaled->SetBkImgAutoScal(false);
    scaled->SetBmpShake(XPoint(3, 0), 100000);
    canvas.draws.clear();
    scaled->OnPaint(&canvas, nullptr);
    scaled->OnPaint(&canvas, nullptr);
    // The first paint uses the negated offset, the second the offset as given. The clip moves
    // along with the picture, from -3..197 to 3..203.
    EXPECT_EQ((std::vector<std::string>{"pic s -3,0 100x50 clip=-3,0,197,200", "pic s 3,0 100x50 clip=3,0,203,200"}),
              canvas.draws);

    // Clearing the path drops the picture at the next paint.
    scaled->SetBitmap(std::string(), nullptr);
    scaled->OnPaint(&canvas, nullptr);
    EXPECT_FALSE(scaled->GetBitmap());

    // A flight at speed 10 from (0,0) to (25,0) takes two paints.
    XWindowPtr flyer(new XWindow());
    flyer->Create(d, 0);
    flyer->SetWindowRect(XRect(0, 0, 5, 5));
    // Each paint advances the flight by a step. The first moves the window to 10, the second lands
    // exactly on 25 instead of stopping at 20, and the speed of 0 then marks the flight as over.
    flyer->SetWndFlyTo(XPoint(0, 0), XPoint(25, 0), 10);
    flyer->OnPaint(&canvas, nullptr);
    EXPECT_EQ(10, flyer->GetWindowXRect().left);
    flyer->OnPaint(&canvas, nullptr);
    EXPECT_EQ(25, flyer->GetWindowXRect().left);
    EXPECT_EQ(0.0f, flyer->GetFlySpeed());
}

TEST_F(PaintTest, ShowHideStackingAndMutexWindows) {
    XDesktop* d = sys.desktop;
    XWindowPtr a = Pictured(d, "a", XRect(980, 100, 1180, 300), 1);
    a->SetVisible(false);
    XWindowPtr b = Pictured(d, "b", XRect(900, 100, 1100, 300), 2);
    b->SetVisible(false);
    XWindowPtr c = Pictured(d, "c", XRect(0, 0, 10, 10), 3);
    WndSystem* ws = WndSystem::GetInstance();
    EXPECT_TRUE(ws->ShowWnd(1, 1));
    // Both forms are 200 wide and reach past x = 1024. The first overhangs by 156 and is pulled
    // back to 1024 - 200 = 824, while the second overhangs by 76 and keeps its place.
    EXPECT_EQ(824, a->GetWindowXRect().left);
    EXPECT_TRUE(ws->ShowWnd(2, 1));
    EXPECT_EQ(900, b->GetWindowXRect().left);
    EXPECT_FALSE(ws->ShowWnd(99, 1));
    EXPECT_FALSE(ws->IsWindowVisible(99));

    // A visible message box stays above a form brought to the top.
    struct Box : XMainWnd {
        Box() : XMainWnd("", PyObjectPtr()) {}
        int GetWindowType() override { return 22; }
    };
    XWindowPtr box(new Box());
    box->Create(d, 9);
    d->BringWindowToTop(c, 0);
    std::vector<long> ids;
    for (auto& w : d->GetChildWindowList()) ids.push_back(w->GetID());
    // The last entry of the list is the frontmost window, so form 3 stops directly beneath 9.
    EXPECT_EQ((std::vector<long>{1, 2, 3, 9}), ids);

    // Showing a form hides its visible mutex windows; one removal drops an id added twice.
    XMainWnd* ca = static_cast<XMainWnd*>(c.get());
    ws->MakeMutexWindows({3, 1});
    // Each window's list leaves out its own id, so form 3 holds 1 and not 3.
    EXPECT_EQ(std::vector<long>{1}, ca->GetMutexWnds());
    ca->AddMutexWnd(2);
    ca->AddMutexWnd(2);
    ca->RemoveMutexWnd(2);
    EXPECT_EQ(std::vector<long>{1}, ca->GetMutexWnds());
    // Form 3 is visible here, so the first toggle hides it and the second shows it again; both
    // return true. Showing it closes 1, while 2 stays open because its id was removed above.
    EXPECT_TRUE(ws->ToggleWnd(3));
    EXPECT_FALSE(c->IsVisible());
    EXPECT_TRUE(ws->ToggleWnd(3));
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());

    // Hiding all and restoring shows only those that were visible.
    WindowVisibleState state;
    d->HideAllWnd(&state);
    // The state is keyed by window id and holds what was visible before the hiding. Form 1 was
    // already closed by the mutex rule, so it is stored as false and stays hidden after the
    // restore.
    EXPECT_FALSE(state[1]);
    EXPECT_TRUE(state[2]);
    EXPECT_FALSE(b->IsVisible());
    d->RestoreShowWindow(&state);
    EXPECT_TRUE(b->IsVisible());
    EXPECT_FALSE(a->IsVisible());
}

TEST_F(PaintTest, ScreenChangeReplacesAlignedWindows) {
    XDesktop* d = sys.desktop;
    // Gives the desktop a known size first, so the later change is exactly 200 wider and 100
    // higher.
    d->OnClientRectChanged(XRect(0, 0, 800, 600));
    XWindowPtr right = Pictured(d, "r", XRect(600, 0, 800, 50));
    right->SetAlign(ASX_RIGHT, ASY_TOP);
    XWindowPtr centre = Pictured(d, "c", XRect(300, 275, 500, 325));
    centre->SetAlign(ASX_CENTER, ASY_CENTER);
    XWindowPtr left = Pictured(d, "l", XRect(7, 7, 17, 17));
    left->SetAlign(ASX_LEFT, ASY_TOP);
    d->OnClientRectChanged(XRect(0, 0, 1000, 700));
    // The right-aligned window keeps its distance to the right edge and moves by 200. The centred
    // one lands at (1000 - 200) / 2 = 400 and (700 - 50) / 2 = 325.
    EXPECT_EQ("800,0,1000,50", RectText(right->GetWindowXRect()));
    EXPECT_EQ("400,325,600,375", RectText(centre->GetWindowXRect()));
    EXPECT_EQ("7,7,17,17", RectText(left->GetWindowXRect()));
    EXPECT_EQ("0,0,1000,700", RectText(d->GetWindowXRect()));
    // A horizontal factor of 1.5 leaves the left edge at 400. The default arguments centre the
    // window on both axes.
    d->CenterWindow(static_cast<XMainWnd*>(centre.get()), 1.5f, 0.5f);
    EXPECT_EQ(400, centre->GetWindowXRect().left);
    d->CenterWindow(static_cast<XMainWnd*>(centre.get()));
    EXPECT_EQ("400,325,600,375", RectText(centre->GetWindowXRect()));
}

TEST_F(PaintTest, ClosingTheWindowSystemTearsTheTreeDown) {
    XWindowPtr form = Pictured(sys.desktop, "f", XRect(0, 0, 10, 10));
    boost::weak_ptr<XWindow> watch = form;
    form.reset();
    // The desktop must still hold the form after the test lets go of it; otherwise the expiry
    // checked after closing would prove nothing.
    ASSERT_FALSE(watch.expired());
    WndSystem::CloseWndSys();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(nullptr, XDesktop::PeekInstance());
    EXPECT_EQ(nullptr, g_pwsProvider);
}
