// Screen fades: box geometry and alpha ramps on a recording canvas under a test clock,
// lifetime and groups in the manager, and the shader fades' alpha at named pixels.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Engine/Director.h"
#include "Engine/ShaderCache.h"
#include "Gl/EngineLog.h"
#include "Platform/GlTestSupport.h"
#include "ScreenEffect/ScreenEffect.h"
#include "SrcClient/BasicSys/ScreenEffect/ScreenEffectTestSupport.h"
#include "SrcClient/BasicSys/MapView/MapViewTestSupport.h"
#include "TTick.h"
#include "memory/HeapMgr.h"

namespace {

using screenfxtest::FakeTimeAxis;

// Keeps the rectangle and alpha of each DrawBox call and drops the colour, so fade geometry is
// tested without a GL frame.
class BoxCanvas : public mapviewtest::RecordingCanvas {
public:
    struct Box {
        XRect rect;
        int alpha;
    };
    bool DrawBox(const XRect& r, WPixel, unsigned long, int alpha) override {
        boxes.push_back({r, alpha});
        return true;
    }
    std::vector<Box> boxes;
};

// Rectangles are compared as "left,top,right,bottom" text, which makes a failed check readable.
std::string Text(const XRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The effects read time through the clock pointer, in milliseconds, so adding to clock moves a
// fade on without waiting. The start value is arbitrary; only differences count.
class ScreenEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = 1700000000000LL;
        XSetTestClock(&clock);
        old = g_pTimeAxis;
        g_pTimeAxis = &axis;
    }
    void TearDown() override {
        // Must run while the fake axis is still installed, because a removed effect takes its
        // timer off the axis.
        ScreenEffectMgr::GetInstance()->Clear();
        HeapMgr::GetInstance()->Release();
        g_pTimeAxis = old;
        // The clock is a member of the fixture, so the pointer to it must not outlive the test.
        XSetTestClock(nullptr);
    }
    // Draws the pass true list only. The canvas is new on each call, so the result holds the boxes
    // of this draw alone.
    std::vector<BoxCanvas::Box> Draw() {
        BoxCanvas canvas;
        ScreenEffectMgr::GetInstance()->OnDraw(&canvas, true);
        return canvas.boxes;
    }

    std::atomic<int64_t> clock{0};
    FakeTimeAxis axis;
    ITimeAxis* old = nullptr;
};

// With the context's defaults alpha runs from 0 to 1 in 500 ms, while the effect itself lives for
// 1000 ms and holds the end value in between.
TEST_F(ScreenEffectTest, DefaultFadeDarkensTheWholeScreenOverHalfASecond) {
    ScreenEffectFadeContext c;
    boost::shared_ptr<IScreenEffect> e = ScreenEffectMgr::GetInstance()->AddEffect(SET_FADE, &c, 3, true);
    ASSERT_TRUE(e);
    ASSERT_EQ(1u, axis.timers.size());
    // A copy, because the map entry is erased when the effect removes itself at the end of the
    // test, through this very sink.
    const FakeTimeAxis::Timer t = axis.timers.begin()->second;
    EXPECT_EQ(1000u, t.interval);
    // The expected text starts with the signature of Create, so changing that signature changes
    // the timer's name.
    EXPECT_EQ("virtual bool ScreenFadeEffect::Create(void*)effect_LastTime", t.name);
    // The advances add up: draws at 0, 250, 500 and 600 ms. Halfway, 255 * 0.5 = 127.5 is cut to
    // 127.
    const struct {
        int64_t advance;
        int alpha;
    } steps[] = {{0, 0}, {250, 127}, {250, 255}, {100, 255}};
    for (const auto& s : steps) {
        clock += s.advance;
        const std::vector<BoxCanvas::Box> boxes = Draw();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("0,0,800,480", Text(boxes[0].rect));
        EXPECT_EQ(s.alpha, boxes[0].alpha) << "after " << s.advance;
    }
    EXPECT_TRUE(Draw().size() == 1u) << "a pass false effect list is apart";
    BoxCanvas other;
    // The effect was added with true, so the other pass must draw nothing.
    ScreenEffectMgr::GetInstance()->OnDraw(&other, false);
    EXPECT_TRUE(other.boxes.empty());
    // The lifetime is over: the effect removes itself.
    t.sink->OnTimer(0);
    EXPECT_TRUE(ScreenEffectMgr::GetInstance()->GetEffects().empty());
    EXPECT_TRUE(axis.timers.empty());
}

TEST_F(ScreenEffectTest, FadeOutLeavesTheWindowClear) {
    ScreenEffectFadeContext c;
    c.fromAlpha = 1.0f;
    c.toAlpha = 0.0f;
    c.window = XRect(100, 100, 300, 200);
    ASSERT_TRUE(ScreenEffectMgr::GetInstance()->AddEffect(SET_FADE, &c, 0, true));
    std::vector<BoxCanvas::Box> boxes = Draw();
    ASSERT_EQ(4u, boxes.size());
    // Above, below, left, right. The side boxes span only the window's height, so no two boxes
    // overlap and no area is darkened twice.
    const XRect want[4] = {XRect(0, 0, 800, 100), XRect(0, 200, 800, 480), XRect(0, 100, 100, 200),
                           XRect(300, 100, 800, 200)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Text(want[i]), Text(boxes[size_t(i)].rect)) << i;
        EXPECT_EQ(255, boxes[size_t(i)].alpha);
    }
    clock += 100;
    // 100 of 500 ms are gone: 255 * (1 - 0.2) = 204.
    EXPECT_EQ(204, Draw()[0].alpha);
    // Now 600 ms in, past the end; the boxes are still drawn, with alpha 0.
    clock += 500;
    EXPECT_EQ(0, Draw()[0].alpha) << "a step past 0 stops at 0";
    EXPECT_EQ(0, Draw()[0].alpha);
}

TEST_F(ScreenEffectTest, RefusalsAndGroups) {
    ScreenEffectMgr* mgr = ScreenEffectMgr::GetInstance();
    ScreenEffectFadeContext c;
    // A null context, an unknown type and an unknown shader kind each return an empty pointer and
    // leave no entry in the list.
    EXPECT_FALSE(mgr->AddEffect(SET_FADE, nullptr, 0, true));
    EXPECT_FALSE(mgr->AddEffect(enScreenEffectType(2), &c, 0, true));
    // The shader tests below use kinds 0 (rectangle) and 1 (circle); 2 is the first value beyond
    // them.
    c.shaderKind = 2;
    EXPECT_FALSE(mgr->AddEffect(SET_FADE_SHADER, &c, 0, true));
    EXPECT_TRUE(mgr->GetEffects().empty());
    c.shaderKind = 0;
    boost::shared_ptr<IScreenEffect> a = mgr->AddEffect(SET_FADE, &c, 1, true);
    boost::shared_ptr<IScreenEffect> b = mgr->AddEffect(SET_FADE, &c, 2, true);
    boost::shared_ptr<IScreenEffect> d = mgr->AddEffect(SET_FADE, &c, 1, false);
    ASSERT_EQ(3u, mgr->GetEffects().size());
    // An integer removes by group, whatever the pass: a and d both go, though d was added with
    // false.
    mgr->RemoveEffect(1);
    ASSERT_EQ(1u, mgr->GetEffects().size());
    EXPECT_EQ(b, mgr->GetEffects()[0].effect);
    // A pointer removes that one effect.
    mgr->RemoveEffect(b.get());
    EXPECT_TRUE(mgr->GetEffects().empty());
}

// ---- shader fades, drawn into a 480 x 320 white frame

class ScreenShaderTest : public gltest::GlTest {
protected:
    void SetUp() override {
        gltest::GlTest::SetUp();
        if (IsSkipped()) return;
        UseFrame(kFW, kFH, kFW, kFH);
        clock = 1700000000000LL;
        XSetTestClock(&clock);
        old = g_pTimeAxis;
        g_pTimeAxis = &axis;
    }
    void TearDown() override {
        if (!IsSkipped()) {
            ScreenEffectMgr::GetInstance()->Clear();
            HeapMgr::GetInstance()->Release();
            g_pTimeAxis = old;
            XSetTestClock(nullptr);
        }
        gltest::GlTest::TearDown();
    }
    // Draws one constant fade over a white frame and reads the pixels back for ExpectAlpha. Fades
    // stay in the manager until TearDown clears it, so a second call in the same test would draw
    // over the first fade as well.
    void DrawFade(int kind, float alpha) {
        glClearColor(1, 1, 1, 1);
        engine::Director::getInstance()->beginFrame();
        ScreenEffectFadeContext c;
        c.fromAlpha = c.toAlpha = alpha;
        c.window = XRect(100, 100, 300, 200);
        c.shaderKind = kind;
        ASSERT_TRUE(ScreenEffectMgr::GetInstance()->AddEffect(SET_FADE_SHADER, &c, 1, true));
        // The shader fade draws without a canvas, so null will do.
        ScreenEffectMgr::GetInstance()->OnDraw(nullptr, true);
        Reread();
    }
    // Screen point (from the top) with white under black of the alpha.
    void ExpectAlpha(const char* name, int sx, int sy, double alpha) {
        // White under black of alpha a leaves 255 * (1 - a): for 0.55 that is 114.75, rounded to
        // 115.
        const int v = int(255 * (1.0 - alpha) + 0.5);
        // At counts rows from the bottom: screen row 50 is row 269 of the 320.
        gltest::Rgba got = At(sx, kFH - 1 - sy);
        got.a = 255;  // the blend applies to the frame's alpha as well; only the colour shows
        EXPECT_TRUE(Near(name, got, gltest::Rgba{v, v, v, 255}, 4));
    }
    static constexpr int kFW = 480, kFH = 320;
    std::atomic<int64_t> clock{0};
    FakeTimeAxis axis;
    ITimeAxis* old = nullptr;
};

TEST_F(ScreenShaderTest, RectangleFadeIsClearInsideAndFeathered) {
    DrawFade(0, 1.0f);
    EXPECT_TRUE(engine::LastError().find("==-1") == std::string::npos) << engine::LastError();
    ExpectAlpha("outside, above", 200, 50, 1.0);
    ExpectAlpha("outside, right", 400, 150, 1.0);
    ExpectAlpha("inside", 200, 150, 0.0);
    // Fragment centres sit half a pixel in: l = 5.5 at x 105.
    ExpectAlpha("left band", 105, 150, 1.0 - 5.5 / 10);
    // The centre 296.5 is 3.5 from the right edge at 300, which gives alpha 0.65.
    ExpectAlpha("right band", 296, 150, 1.0 - 3.5 / 10);
    ExpectAlpha("top band", 200, 102, 1.0 - 2.5 / 10);  // t = 320 - 100 - (320 - 1 - 102 + 0.5)
    // The two bands add up and stop at 1: 0.65 from the left and 0.75 from the top make 1.4, so
    // the corner is fully black.
    ExpectAlpha("top-left corner", 103, 102, 2.0 - 3.5 / 10 - 2.5 / 10 > 1 ? 1.0 : 2.0 - 0.6);
}

TEST_F(ScreenShaderTest, RectangleFadeAtHalfAlpha) {
    DrawFade(0, 0.5f);
    ExpectAlpha("outside", 20, 20, 0.5);
    ExpectAlpha("inside", 200, 150, 0.0);
    // The feather scales the fade's own alpha: 0.5 * 0.45 = 0.225.
    ExpectAlpha("left band", 105, 150, 0.5 * (1.0 - 5.5 / 10));
}

TEST_F(ScreenShaderTest, CircleFadeAroundTheWindowCentre) {
    DrawFade(1, 1.0f);
    // Centre (200, 150), radius 100; fragment (305.5, 169.5 from the bottom) to (200, 170).
    ExpectAlpha("centre", 200, 150, 0.0);
    // About 90.5 from the centre, within the radius of 100. The circle is taken from the window's
    // width, so it reaches beyond the window's top and bottom.
    ExpectAlpha("inside the circle, outside the rectangle", 200, 240, 0.0);
    // The distance is 105.5, so 5.5 of the 10 feather pixels are crossed. This feather lies
    // outside the radius, while the rectangle's lies inside its edges.
    ExpectAlpha("feathered edge", 305, 150, 0.55);
    ExpectAlpha("far outside", 420, 150, 1.0);
    ExpectAlpha("corner of the screen", 5, 5, 1.0);
}

}  // namespace
