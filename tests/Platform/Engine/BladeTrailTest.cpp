// The swipe trail: creation limits, the point limit, fading on its own clock, and the
// strip it draws into a 64x64 frame (engine coordinates = frame pixels, y up).
#include "Engine/BladeTrail.h"
#include "Engine/Director.h"
#include "Engine/QuadRenderer.h"
#include "Platform/GlTestSupport.h"

using namespace engine;
using namespace gltest;

namespace {

class BladeTrailTest : public GlTest {};

TEST_F(BladeTrailTest, CreationNeedsATextureAStrokeAndTwoPoints) {
    Texture* white = SolidTexture(4, 4, kWhite);
    EXPECT_EQ(BladeTrail::create(nullptr, 8, 50), nullptr);
    EXPECT_EQ(BladeTrail::create(white, 0, 50), nullptr);
    EXPECT_EQ(BladeTrail::create(white, 8, 1), nullptr);
    BladeTrail* t = BladeTrail::create(white, 8, 3);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isEmpty());
    EXPECT_FALSE(t->isRunning());
    // Five pushes against a limit of three: the points at x 0 and 1 drop out, and 2, 3 and 4
    // remain.
    for (int k = 0; k < 5; ++k) t->push(Vec2(float(k), 0));
    EXPECT_EQ(t->pointCount(), 3u) << "the oldest points go at the limit";
}

TEST_F(BladeTrailTest, PointsFadeOnlyWithAutomaticDimming) {
    BladeTrail* t = BladeTrail::create(SolidTexture(4, 4, kWhite), 8, 50);
    t->setFadeTime(0.5f);
    t->push(Vec2(0, 0));
    t->update(0.3f);
    t->push(Vec2(10, 0));
    t->update(0.3f);
    EXPECT_EQ(t->pointCount(), 2u) << "kept without dimming";
    // Ages have been counted all along, so switching dimming on applies to the time already
    // passed. At the next update the points are 0.3 + 0.3 + 0.01 = 0.61 s and 0.31 s old, against
    // a fade time of 0.5 s.
    t->setAutoDim(true);
    t->update(0.01f);
    EXPECT_EQ(t->pointCount(), 1u) << "the first point is 0.61 s old";
    // Brings the second point to 0.31 + 0.2 = 0.51 s, just past the fade time.
    t->update(0.2f);
    EXPECT_TRUE(t->isEmpty());
}

TEST_F(BladeTrailTest, DrawsATintedStripWidestAtTheNewestPoint) {
    BladeTrail* t = BladeTrail::create(SolidTexture(4, 4, kWhite), 16, 50);
    t->setColor(Color3B(255, 0, 0));
    t->push(Vec2(4, 32));
    t->push(Vec2(60, 32));
    t->visit();
    FlushQuads();
    EXPECT_PIXEL("on the line near the newest point", 56, 32, kRed);
    // Sampled 6 pixels above the line. A stroke of 16 reaches 8 to each side at its widest, so
    // this height is covered near the newest point but not at the thin tail, where the same height
    // is sampled next.
    EXPECT_PIXEL("wide near the newest point", 56, 38, kRed);
    EXPECT_PIXEL("narrow near the oldest point", 8, 38, kBlack);
    EXPECT_PIXEL("off the strip", 32, 50, kBlack);

    // Half opacity over black: half the colour.
    glClear(GL_COLOR_BUFFER_BIT);
    Reread();
    t->setOpacity(128);
    t->visit();
    FlushQuads();
    // Red is 255 * 128 / 255 = 128 over black, while the frame's own alpha stays at 255.
    EXPECT_PIXEL("half opaque", 56, 32, Rgba{128, 0, 0, 255});

    // One point, or none, draws nothing.
    glClear(GL_COLOR_BUFFER_BIT);
    Reread();
    BladeTrail* single = BladeTrail::create(SolidTexture(4, 4, kWhite), 16, 50);
    single->push(Vec2(32, 32));
    single->visit();
    FlushQuads();
    EXPECT_PIXEL("single point", 32, 32, kBlack);
}

}  // namespace
