// Golden frames of an opening effect on real GL: the form, with a child in its top-left
// corner, grows about its centre through an off-screen canvas of the pool and is
// painted as itself once the effect ends.
#include <gtest/gtest.h>

#include "CEffectCanvasMgr.h"
#include "SrcClient/WndSys/WndTestSupport.h"
#include "SrcKernel/Render/canvas/RenderTestSupport.h"
#include "XMainWnd.h"

using namespace gltest;
using namespace rendertest;

namespace {

DescBook g_book;

boost::shared_ptr<PicResource> SolidPic(const std::string& name, int w, int h, Rgba c) {
    boost::shared_ptr<PicResource> pic(new PicResource(name, name));
    pic->SetBitmap(BitmapOf(SolidTexture(w, h, c)));
    return pic;
}

XWindowPtr Pictured(XWindowPtr w, XWindow* parent, const std::string& rect, int effect,
                    boost::shared_ptr<PicResource> pic) {
    w->Create(parent, g_book.Make("w", {{"rect", rect}, {"src", "x.png"}, {"effect", std::to_string(effect)}}), 0);
    w->SetBitmap(pic, nullptr);
    return w;
}

class EffectFrameTest : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        if (IsSkipped()) return;
        UseFrame(1024, 768, 1024, 768);
        pool->Reset();
        pool->SetCanvasMaker([](long w, long h) {
            boost::shared_ptr<WCanvas> c(new WCanvas());
            if (!c->Create(int(w), int(h))) c.reset();
            return c;
        });
    }
    void TearDown() override {
        form.reset();
        pool->Reset();
        pool->SetCanvasMaker(nullptr);
        CanvasTest::TearDown();
    }

    // Paints one frame of the desktop from black; the effect's answer.
    long Frame() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Reread();
        return form->OnPaint(&m_screen, nullptr);
    }

    WndSysFixture sys;
    CEffectCanvasMgr* pool = CEffectCanvasMgr::GetInstance();
    XWindowPtr form;
};

}  // namespace

TEST_F(EffectFrameTest, GrowingFormIsScaledAboutItsCentreThenPaintsItself) {
    // 400 x 300 red at (312, 234), centred on the 1024 x 768 screen; a green child in its
    // top-left 100 x 100.
    form = Pictured(XWindowPtr(new XMainWnd("", PyObjectPtr())), sys.desktop, "312,234,400,300", 6,
                    SolidPic("red", 400, 300, kRed));
    Pictured(XWindowPtr(new XWindow()), form.get(), "312,234,100,100", 0, SolidPic("green", 100, 100, kGreen));
    form->SetVisible(false);
    form->SetVisible(true);

    for (int i = 1; i < 10; ++i) ASSERT_EQ(1, Frame());
    ASSERT_EQ(1, Frame());  // the tenth frame: scale 0.5, 200 x 150 about (512, 384)
    EXPECT_CANVAS("centre", 512, 384, kRed);
    EXPECT_CANVAS("inside the right edge", 608, 384, kRed);
    EXPECT_CANVAS("past the right edge", 616, 384, kBlack);
    EXPECT_CANVAS("past the top edge", 512, 305, kBlack);
    EXPECT_CANVAS("child, scaled into the top-left corner", 420, 315, kGreen);
    EXPECT_CANVAS("beyond the scaled child", 470, 365, kRed);
    EXPECT_CANVAS("where the full-size form would be", 330, 250, kBlack);

    int frames = 10;
    while (Frame() == 1 && frames < 40) ++frames;
    EXPECT_EQ(19, frames);
    Frame();  // painted as itself
    EXPECT_CANVAS("form's top-left", 420, 245, kRed);
    EXPECT_CANVAS("child at full size", 320, 240, kGreen);
    EXPECT_CANVAS("child's far corner", 410, 332, kGreen);
    EXPECT_CANVAS("form's bottom-right", 710, 532, kRed);
    EXPECT_CANVAS("outside", 720, 540, kBlack);
    EXPECT_EQ(CEffectCanvasMgr::kSlots, pool->FreeSlotCount());
}
