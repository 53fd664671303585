// The director's frame hook and settings and the GL view's no-border mapping; no GL
// context is needed for these.
#include <gtest/gtest.h>

#include "Engine/Director.h"

using namespace engine;

namespace {

// The director is a singleton. Purging it after each test is what lets the next one count frames
// from zero and find the default interval and no view.
class DirectorTest : public ::testing::Test {
protected:
    void TearDown() override { Director::getInstance()->purge(); }
};

TEST_F(DirectorTest, MainLoopRunsTheHookThenDrainsTheAutoreleasePool) {
    Director* d = Director::getInstance();
    d->mainLoop();  // no hook: just a frame
    EXPECT_EQ(d->getTotalFrames(), 1u);

    GLView* kept = nullptr;
    int calls = 0;
    // Captures this test's locals by reference, so no frame may run with this hook once the test
    // body has returned.
    d->setMainLoopHook([&] {
        ++calls;
        kept = GLView::create("made in the frame");
        // Without this reference the view would die when the pool is drained at the end of the
        // frame, and the pointer would dangle. Inside the frame the count is 2: the pool's and
        // this one.
        kept->retain();
        EXPECT_EQ(kept->retainCount(), 2u);
    });
    d->mainLoop();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(d->getTotalFrames(), 2u);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->retainCount(), 1u) << "the frame's autorelease was drained";
    // Balances the retain made in the hook.
    kept->release();
}

TEST_F(DirectorTest, StoppedAnimationRunsNoFrame) {
    Director* d = Director::getInstance();
    int calls = 0;
    d->setMainLoopHook([&] { ++calls; });
    const unsigned frames = d->getTotalFrames();
    d->stopAnimation();
    EXPECT_FALSE(d->isAnimating());
    // While stopped, a call neither runs the hook nor advances the frame count.
    d->mainLoop();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(d->getTotalFrames(), frames);
    d->startAnimation();
    d->mainLoop();
    EXPECT_EQ(calls, 1);
}

TEST_F(DirectorTest, SettingsAndViewAreKept) {
    Director* d = Director::getInstance();
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60);
    d->setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 30);
    d->setDisplayStats(true);
    EXPECT_TRUE(d->isDisplayStats());
    EXPECT_EQ(d->getWinSize(), Size()) << "no view yet";

    {
        // Takes back the reference from create when the block ends, so after it only the
        // director's own can keep the view alive.
        AutoreleaseScope scope;
        GLView* v = GLView::create("x");
        v->setViewName("Brisk");
        v->setFrameSize(800, 480);
        d->setOpenGLView(v);
    }
    ASSERT_NE(d->getOpenGLView(), nullptr) << "the director holds its view";
    EXPECT_EQ(d->getOpenGLView()->getViewName(), "Brisk");
    EXPECT_EQ(d->getOpenGLView()->getFrameSize(), Size(800, 480));
    EXPECT_EQ(d->getWinSize(), Size(800, 480)) << "design size defaults to the frame";
}

// The scale is the larger of the two frame to design ratios, the visible size is the frame divided
// by it, and the origin is half of what is cut off. For the wider frame the ratios are 1280 / 960
// = 1.333 and 720 / 640 = 1.125, so 720 / 1.333 = 540 of the 640 design rows show and the origin
// is (640 - 540) / 2 = 50.
TEST_F(DirectorTest, NoBorderScalesByTheLargerRatioAndCutsTheRest) {
    struct Case {
        const char* name;
        Size frame, design;
        float scale;
        Size visible;
        Vec2 origin;
    } cases[] = {
        {"same size", {960, 640}, {960, 640}, 1, {960, 640}, {0, 0}},
        {"wider frame", {1280, 720}, {960, 640}, 4.f / 3, {960, 540}, {0, 50}},
        {"taller frame", {1200, 1200}, {960, 640}, 1.875f, {640, 640}, {160, 0}},
        {"smaller frame", {480, 320}, {960, 640}, 0.5f, {960, 640}, {0, 0}},
    };
    for (const Case& c : cases) {
        AutoreleaseScope scope;
        GLView* v = GLView::create("view");
        v->setFrameSize(c.frame.width, c.frame.height);
        v->setDesignResolutionSize(c.design.width, c.design.height, ResolutionPolicy::NoBorder);
        Director::getInstance()->setOpenGLView(v);
        Director* d = Director::getInstance();
        EXPECT_FLOAT_EQ(v->getScaleX(), c.scale) << c.name;
        EXPECT_FLOAT_EQ(v->getScaleY(), c.scale) << c.name;
        EXPECT_NEAR(d->getVisibleSize().width, c.visible.width, 0.01) << c.name;
        EXPECT_NEAR(d->getVisibleSize().height, c.visible.height, 0.01) << c.name;
        EXPECT_NEAR(d->getVisibleOrigin().x, c.origin.x, 0.01) << c.name;
        EXPECT_NEAR(d->getVisibleOrigin().y, c.origin.y, 0.01) << c.name;
        EXPECT_EQ(d->getWinSize(), c.design) << c.name;
    }
    // This is the view of the last case, kept by the director after its scope ended. Its design
    // size of 960 x 640 is what the refused call must leave in place.
    GLView* v = Director::getInstance()->getOpenGLView();
    v->setDesignResolutionSize(0, 640, ResolutionPolicy::NoBorder);
    EXPECT_EQ(v->getDesignResolutionSize(), Size(960, 640)) << "a zero side is refused";
}

}  // namespace
