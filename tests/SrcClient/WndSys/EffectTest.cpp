// Form effects on recording canvases: frame counts and positions per kind, the pool's
// slots, slots given back by destroyed windows, and effects that nest.
#include <gtest/gtest.h>

#include "CEffectCanvasMgr.h"
#include "CWndEffect.h"
#include "SrcClient/WndSys/ControlsTestSupport.h"
#include "XMainWnd.h"

namespace {

// Lives as long as the program, so it outlives the windows that each test creates from the
// descriptions it makes.
DescBook g_book;

class EffectTest : public ::testing::Test {
protected:
    // The pool is a singleton, so slots left by an earlier test are cleared before the recording
    // maker goes in. Canvases are named in the order they are made, off0, off1 and so on, and the
    // expected draw strings rely on that order. The fixture keeps its own reference to each canvas
    // so that a test can read its draws.
    EffectTest() {
        pool->Reset();
        pool->SetCanvasMaker([this](long w, long h) {
            boost::shared_ptr<OffscreenCanvas> c(new OffscreenCanvas("off" + std::to_string(made++), int(w), int(h)));
            canvases.push_back(c);
            return c;
        });
    }
    // The pool outlives the fixture and the maker captures this, so the maker has to be taken out
    // before the fixture's members go away.
    ~EffectTest() override {
        pool->Reset();
        pool->SetCanvasMaker(nullptr);
    }

    // A hidden form at the rectangle with the effect kind and extra keys.
    boost::shared_ptr<XMainWnd> Form(const XRect& r, int effect,
                                     std::vector<std::pair<std::string, std::string>> keys = {},
                                     XWindow* parent = nullptr) {
        boost::shared_ptr<XMainWnd> w(new XMainWnd("", PyObjectPtr()));
        // The description wants left, top, width and height, so XRect(40,200,240,300) is written
        // as "40,200,200,100".
        keys.push_back({"rect", std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                                    std::to_string(r.Width()) + "," + std::to_string(r.Height())});
        keys.push_back({"effect", std::to_string(effect)});
        // Starting hidden makes the test's own SetVisible(true) a real change, and that change
        // starts the opening effect.
        keys.push_back({"visible", "0"});
        keys.push_back({"src", "form.png"});
        w->Create(parent ? parent : sys.desktop, g_book.Make("form", keys), 0);
        w->SetBitmap(MakePic("form", r.Width(), r.Height()), nullptr);
        return w;
    }

    // Paints frames until the effect stops; the effect draws of each frame.
    std::vector<std::string> Run(XMainWnd* w, int limit = 200) {
        // OnPaint answers nonzero while the effect runs. The call that answers 0 is not counted,
        // and its drawing is dropped. Each frame gets a new canvas and keeps just its last draw,
        // or "" if nothing was drawn. A small limit leaves the effect in the middle of its run.
        std::vector<std::string> frames;
        for (int i = 0; i < limit; ++i) {
            RecordingCanvas target;
            if (w->OnPaint(&target, nullptr) == 0) break;
            frames.push_back(target.draws.empty() ? "" : target.draws.back());
        }
        return frames;
    }

    WndSysFixture sys;
    CEffectCanvasMgr* pool = CEffectCanvasMgr::GetInstance();
    std::vector<boost::shared_ptr<OffscreenCanvas>> canvases;
    int made = 0;
};

}  // namespace

TEST_F(EffectTest, SlideUpFromTheBottomStopsOnTheFrameThatWouldPassTheWindowsTop) {
    auto w = Form(XRect(40, 200, 240, 300), 2);
    w->SetVisible(true);
    const std::vector<std::string> frames = Run(w.get());
    // The top moves 30 up per frame: 738 - 17 x 30 = 228 on the 18th frame. One more step gives
    // 198, above the window's top of 200, so the effect ends without drawing there.
    ASSERT_EQ(18u, frames.size());  // 738 ... 228; the 19th would reach 198
    EXPECT_EQ("pic off0 40,738 200x100 clip=0,0,0,0", frames.front());
    EXPECT_EQ("pic off0 40,228 200x100 clip=0,0,0,0", frames.back());
    EXPECT_EQ(EC_NONE, w->GetWndEffect().GetCommand());
    EXPECT_EQ(20, pool->FreeSlotCount());
    RecordingCanvas normal;  // painted as itself from now on
    w->OnPaint(&normal, nullptr);
    EXPECT_EQ("pic form 40,200 200x100 clip=40,200,240,300", normal.draws.at(0));
}

TEST_F(EffectTest, FrameCountsOfGrowFadeAndClose) {
    auto grow = Form(XRect(100, 100, 300, 250), 6);
    grow->SetVisible(true);
    // The scale grows by 0.05 a frame, so the 19th frame is drawn at 0.95 and the step to full
    // size ends the effect.
    EXPECT_EQ(19u, Run(grow.get()).size());

    auto fade = Form(XRect(100, 100, 300, 250), 1, {{"alphaSpeed", "15"}});
    fade->SetVisible(true);
    // Sixteen steps of 15 give alpha 240; the next would reach 255 and ends the effect undrawn.
    EXPECT_EQ(16u, Run(fade.get()).size());
    EXPECT_EQ(240, fade->GetAlpha());  // the last frame's alpha stays

    // Closing to the left: out past minus the width, painted only through the effect.
    auto left = Form(XRect(100, 100, 300, 250), 5, {{"moveSpeed", "100"}});
    left->SetVisible(true);
    Run(left.get());
    left->SetVisible(false);
    EXPECT_EQ(EC_CLOSE, left->GetWndEffect().GetCommand());
    const std::vector<std::string> closing = Run(left.get());
    ASSERT_EQ(2u, closing.size());  // 0, -100, then -200 <= -200 stops
    // The left edge starts at 100 and moves by 100, so the first closing frame is at 0. The name
    // off0 also shows that the canvas of the earlier, finished effects is used again.
    EXPECT_EQ("pic off0 0,100 200x150 clip=0,0,0,0", closing[0]);
    RecordingCanvas hidden;
    EXPECT_EQ(0, left->OnPaint(&hidden, nullptr));
    EXPECT_TRUE(hidden.draws.empty());
}

TEST_F(EffectTest, HidingDuringTheOpeningStartsTheCloseFromFullSize) {
    auto w = Form(XRect(100, 100, 300, 250), 6);
    w->SetVisible(true);
    Run(w.get(), 5);
    w->SetVisible(false);
    // Five frames bring the opening to a scale of 0.25, but the close starts from 1.0 and does not
    // carry on from there. Showing the form again likewise restarts the opening from 0.
    EXPECT_EQ(EC_CLOSE, w->GetWndEffect().GetCommand());
    EXPECT_EQ(1.0f, w->GetWndEffect().GetParam().scale);
    EXPECT_EQ(19, pool->FreeSlotCount());  // the opening's slot went back
    w->SetVisible(true);
    EXPECT_EQ(EC_OPEN, w->GetWndEffect().GetCommand());
    EXPECT_EQ(0.0f, w->GetWndEffect().GetParam().scale);
}

TEST_F(EffectTest, PoolLendsSlotsBySize) {
    // Create fills slots 0 to 4 with 1024 x 768 canvases up front. The effect tests skip it, so
    // their canvases are made on demand and the first is off0.
    ASSERT_TRUE(pool->Create());
    EXPECT_EQ(5, made);
    EXPECT_EQ(0, pool->AllocCanUseCanvasIndex(1024, 768));
    EXPECT_EQ(1, pool->AllocCanUseCanvasIndex(1024, 768));
    EXPECT_EQ(5, pool->AllocCanUseCanvasIndex(800, 600));  // the first slot without a canvas
    boost::shared_ptr<ICanvas> c = pool->GetCanvas(5, true);
    ASSERT_TRUE(c);
    EXPECT_EQ(800, c->GetWidth());
    pool->SetCanvasCanOtherUse(5, true);
    // Slot 5 is free again but holds an 800 x 600 canvas, so the larger request passes over it and
    // takes slot 2.
    EXPECT_EQ(2, pool->AllocCanUseCanvasIndex(1024, 768));
    EXPECT_EQ(5, pool->AllocCanUseCanvasIndex(800, 600));  // a canvas of that size again
    EXPECT_EQ(6, pool->AllocCanUseCanvasIndex(2048, 2048));
    // Valid slots run from 0 to 19; an index on either side yields an empty pointer.
    EXPECT_FALSE(pool->GetCanvas(20, true));
    EXPECT_FALSE(pool->GetCanvas(-1, true));
    pool->SetCanvasCanOtherUse(20, true);  // ignored
    pool->SetCanvasCanOtherUse(-1, false);

    pool->Reset();
    pool->SetCanvasMaker([](long, long) { return boost::shared_ptr<ICanvas>(); });
    EXPECT_FALSE(pool->Create());
    EXPECT_TRUE(sys.trace.HasAnyLevel("m_effectCanvas[i] init failed!"));
}

// A slot is taken when the form is shown, not when it is first painted, so twenty unpainted forms
// are enough to empty the pool. The last form still enters EC_OPEN, with slot -1, and finds out at
// its first paint.
TEST_F(EffectTest, TwentyRunningEffectsHoldEverySlotAndATwentyFirstEndsOnItsFirstFrame) {
    std::vector<boost::shared_ptr<XMainWnd>> forms;
    for (int i = 0; i < 21; ++i) {
        forms.push_back(Form(XRect(0, 0, 50, 50), 6));
        forms.back()->SetVisible(true);
    }
    EXPECT_EQ(0, pool->FreeSlotCount());
    XMainWnd* last = forms.back().get();
    EXPECT_EQ(-1, last->GetWndEffect().GetCanvasSlot());
    EXPECT_EQ(EC_OPEN, last->GetWndEffect().GetCommand());
    RecordingCanvas target;
    EXPECT_EQ(0, last->OnPaint(&target, nullptr));  // no canvas: stops and paints normally
    EXPECT_EQ(EC_NONE, last->GetWndEffect().GetCommand());
    EXPECT_EQ("pic form 0,0 50x50 clip=0,0,50,50", target.draws.at(0));
}

TEST_F(EffectTest, WindowsDestroyedDuringTheirEffectsGiveTheirSlotsBack) {
    for (int i = 0; i < 60; ++i) {
        // The kinds run from 2 to 6 and every odd round is destroyed while closing, so each kind
        // meets both states. Sixty rounds are three times the slot count, so a slot lost per
        // window would soon empty the pool.
        auto w = Form(XRect(0, 0, 50, 50), 2 + i % 5);
        w->SetVisible(true);
        if (i % 2) {
            Run(w.get(), 2);
            w->SetVisible(false);  // now closing
        }
        sys.desktop->RemoveWindow(w.get());
    }
    EXPECT_EQ(20, pool->FreeSlotCount());
    auto w = Form(XRect(0, 0, 50, 50), 6);
    w->SetVisible(true);
    EXPECT_EQ(19u, Run(w.get()).size());
}

TEST_F(EffectTest, AnEffectInsideAnEffectPaintsIntoItsOwnCanvasAndRestoresTheFlag) {
    auto outer = Form(XRect(100, 100, 500, 400), 6);
    auto inner = Form(XRect(120, 120, 220, 220), 6, {}, outer.get());
    outer->SetVisible(true);
    inner->SetVisible(true);
    // Both effects run at once, so sharing a slot would let the inner form paint over the outer
    // one's picture.
    ASSERT_NE(outer->GetWndEffect().GetCanvasSlot(), inner->GetWndEffect().GetCanvasSlot());
    RecordingCanvas target;
    EXPECT_EQ(1, outer->OnPaint(&target, nullptr));
    EXPECT_FALSE(g_isScreenShot);
    ASSERT_EQ(2u, canvases.size());
    // The outer canvas holds the outer form's picture and the inner effect's picture.
    const std::vector<std::string>& drawn = canvases[0]->draws;
    ASSERT_EQ(2u, drawn.size());
    // The outer form is painted centred on 1024 x 768, not at its own 100,100: (1024 - 400) / 2 =
    // 312 and (768 - 300) / 2 = 234. Only the start of the string is compared, which leaves the
    // clip open.
    EXPECT_EQ(0u, drawn[0].find("pic form 312,234 400x300"));
    EXPECT_EQ(0u, drawn[1].find("pic off1 "));
    EXPECT_EQ(1, canvases[0]->begins);
    EXPECT_EQ(1, canvases[1]->ends);
}

TEST(TextFlashTest, AlternatesHalfAPeriodApartThenShowsTheEndAndIdles) {
    XWindowPtr label(new XWindow());
    label->SetWindowTextX("saved");
    label->SetForeColor(WPixel(0xFF010101u));
    tagWndTextFlash f;
    f.owner = label.get();
    f.savedText = "saved";
    f.savedColor = 0xFF010101u;
    f.flashText = "flash";
    f.flashColor = 0xFF020202u;
    f.endText = "end";
    f.endColor = 0xFF030303u;
    // Three changes are shown, flash at 1000, saved at 1500 and flash at 2000; the fourth, at
    // 2500, puts the end text and colour. The call at 1200 falls within a half period and changes
    // nothing.
    f.count = 3;
    struct Step {
        int now;
        const char* text;
        uint32_t color;
    } steps[] = {{1000, "flash", 0xFF020202u}, {1200, "flash", 0xFF020202u}, {1500, "saved", 0xFF010101u},
                 {2000, "flash", 0xFF020202u}, {2500, "end", 0xFF030303u},   {3000, "end", 0xFF030303u}};
    for (const Step& s : steps) {
        f.FlashText(s.now);
        EXPECT_STREQ(s.text, label->GetWindowTextX()) << s.now;
        EXPECT_EQ(s.color, uint32_t(label->GetForeColor())) << s.now;
    }
    // -1 marks the flash as finished, which is why the call at 3000 leaves the end text alone.
    EXPECT_EQ(-1, f.count);
}
