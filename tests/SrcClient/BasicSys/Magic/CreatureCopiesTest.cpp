// After-images and hurt flashes on the stepped clock: when copies appear, how they fade,
// scale and go, nested starts, and the copies that could never go.
#include "MagicTestSupport.h"

#include "Effect/EffectControllers.h"
#include "Effect/StaticObjectCopies.h"

using namespace magictest;

namespace {

// Lets one creature make after-images and hurt flashes, first through the controllers and then
// through the creature's own calls. A controller decides when a copy is made and puts it on the
// fake map; from then on the copy fades on its own 20 ms timer and takes itself off. The tests
// count copies in the map's added list and ends in its removed list. Some steps run the shared
// clock and others call OnTimer directly, which leaves the clock where it is.
class CopiesTest : public MagicTest {
protected:
    // The body group gets its frames and is marked ready before the creature asks for its body, so
    // that request can succeed at once.
    void SetUp() override {
        MagicTest::SetUp();
        display.AddCreature("orc", 1);
        body = AddGroup("orc_body");
        body->AddFrames("stand_peace", "s", 4);
        body->Ready();
        orc = MakeCreature("orc");
        ASSERT_TRUE(orc);
        ASSERT_TRUE(orc->RequestRes(CP_BODY));
    }
    void TearDown() override {
        // The creature goes first, while the clock and the fake services of the base fixture still
        // stand.
        orc.reset();
        MagicTest::TearDown();
    }
    // The added list is a history: a copy stays in it after its removal, so the counts never drop.
    // Results are in order of creation, which lets tests pick a copy by index.
    template <class T>
    std::vector<boost::shared_ptr<T>> Copies() {
        std::vector<boost::shared_ptr<T>> out;
        for (auto& item : map.added)
            if (auto c = boost::dynamic_pointer_cast<T>(item)) out.push_back(c);
        return out;
    }
    boost::shared_ptr<TestAniGroup> body;
    boost::shared_ptr<CreatureView> orc;
};

TEST_F(CopiesTest, AfterImagesComeAtTheIntervalFadeAndGo) {
    ShadowController shadows;
    ASSERT_FALSE(shadows.Start(nullptr, 100, 1000, 110));
    ASSERT_TRUE(shadows.Start(orc.get(), 100, 1000, 110));
    EXPECT_EQ(Copies<StaticObjectShadow>().size(), 1u);  // one at once
    // The second start must not change the interval: at 20 ms the next 310 ms would bring far more
    // than the three images due at 100, 200 and 300.
    EXPECT_TRUE(shadows.Start(orc.get(), 20, 20, 255));  // nested: counts only
    Run(310);
    EXPECT_EQ(Copies<StaticObjectShadow>().size(), 4u);
    boost::shared_ptr<StaticObjectShadow> first = Copies<StaticObjectShadow>()[0];
    EXPECT_EQ(first->GetAlphaStep(), 2);  // 110 * 20 / 1000
    // 310 ms hold 15 whole ticks of 20 ms, so the alpha is 110 - 30 = 80.
    EXPECT_EQ(first->GetAlpha(), 110 - 2 * 15);
    draws.clear();
    first->OnDraw(Canvas(), XPoint(50, 60), 4);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].alpha, 80);
    shadows.Stop();
    Run(200);
    // One stop answers the nested start only, so images still come at 400 and 500 ms.
    EXPECT_EQ(Copies<StaticObjectShadow>().size(), 6u);  // still on
    shadows.Stop();
    Run(300);
    EXPECT_EQ(Copies<StaticObjectShadow>().size(), 6u);  // stopped
    // An image lasts 110 / 2 = 55 ticks, or 1100 ms. The last one came at 500 ms and is gone by
    // about 1600, well before the clock reaches 2010.
    Run(1200);
    EXPECT_EQ(map.removed.size(), 6u);  // every image faded out

    // A step that would round to 0 is 1: the image still goes.
    boost::shared_ptr<StaticObjectShadow> slow = boost::dynamic_pointer_cast<StaticObjectShadow>(
        display.CreateItem(MIC_AFTER_IMAGE, std::unique_ptr<SStaticObjectCreateContext>(new SStaticObjectCreateContext).get()));
    ASSERT_TRUE(slow);
    ASSERT_TRUE(slow->Create(orc.get(), 5000, 10));
    // 10 * 20 / 5000 is 0 in whole numbers; with the step raised to 1, an alpha of 10 is used up
    // in ten ticks.
    EXPECT_EQ(slow->GetAlphaStep(), 1);
    for (int k = 0; k < 10; ++k) slow->OnTimer(1);
    EXPECT_EQ(map.removed.back().get(), static_cast<IMapItemView*>(slow.get()));
}

TEST_F(CopiesTest, HurtFlashesStepTheirAlphaAndScaleAndTakeTheLatestParameters) {
    BlowUpHurtController hurt;
    ASSERT_TRUE(hurt.Start(orc.get(), WPixel(255, 0, 0), 1.0f, 2.0f, 4, 40, 200));
    ASSERT_EQ(Copies<StaticObjectBlowUpHurt>().size(), 1u);
    boost::shared_ptr<StaticObjectBlowUpHurt> flash = Copies<StaticObjectBlowUpHurt>()[0];
    std::vector<std::pair<int, float>> seen;
    for (int tick = 0; tick < 8; ++tick) {
        flash->OnTimer(1);
        seen.push_back({flash->GetAlpha(), flash->GetScale()});
    }
    // A step takes 40 / 20 = 2 ticks and changes alpha by 200 / 4 = 50 and scale by (2 - 1) / 4 =
    // 0.25. The eighth tick is the fourth step: it removes the flash and leaves its last values as
    // they were.
    const std::vector<std::pair<int, float>> expected = {{200, 1.0f},  {150, 1.25f}, {150, 1.25f}, {100, 1.5f},
                                                         {100, 1.5f},  {50, 1.75f},  {50, 1.75f},  {50, 1.75f}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(map.removed.back().get(), static_cast<IMapItemView*>(flash.get()));  // gone on the fourth step

    // Two requests between ticks: two flashes, both with the second request's look.
    EXPECT_FALSE(hurt.IsTicking()) << "nothing waits: no timer";
    hurt.Start(orc.get(), WPixel(0, 0, 255), 0.5f, 1.0f, 2, 20, 100);
    hurt.Start(orc.get(), WPixel(0, 255, 0), 3.0f, 1.0f, 2, 20, 90);
    EXPECT_EQ(hurt.GetPending(), 2u);
    EXPECT_TRUE(hurt.IsTicking());
    // One tick makes both waiting flashes and then stops the timer, as nothing is pending any
    // more.
    hurt.OnTimer(BlowUpHurtController::kTimer);  // the controller's next tick
    EXPECT_EQ(hurt.GetPending(), 0u);
    EXPECT_FALSE(hurt.IsTicking());
    ASSERT_EQ(Copies<StaticObjectBlowUpHurt>().size(), 3u);
    for (size_t k = 1; k < 3; ++k) {
        EXPECT_EQ(Copies<StaticObjectBlowUpHurt>()[k]->GetAlpha(), 90);
        EXPECT_FLOAT_EQ(Copies<StaticObjectBlowUpHurt>()[k]->GetScale(), 3.0f);
    }
    draws.clear();
    Copies<StaticObjectBlowUpHurt>()[1]->OnDraw(Canvas(), XPoint(0, 0), 4);
    ASSERT_FALSE(draws.empty());
    EXPECT_FLOAT_EQ(draws[0].scale, 3.0f);

    // No steps: the flash could never end, so it is not made.
    StaticObjectBlowUpHurt never;
    EXPECT_FALSE(never.Create(orc.get(), WPixel(), 1.0f, 1.0f, 0, 20, 100));
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "hurt flash refused: 0 steps"));
}

TEST_F(CopiesTest, TheCreatureForwardsItsAfterImagesAndHurtFlashes) {
    orc->AddShadowEffect(100, 1000, 110);
    EXPECT_EQ(Copies<StaticObjectShadow>().size(), 1u);
    orc->AddShadowEffect(100, 1000, 110);  // nested
    Run(210);
    EXPECT_EQ(Copies<StaticObjectShadow>().size(), 3u);
    orc->RemoveShadowEffect();
    Run(100);
    EXPECT_EQ(Copies<StaticObjectShadow>().size(), 4u);
    // Two starts and one removal leave one start open; leaving the viewport closes it, so the
    // count stays at 4.
    orc->OnEnterViewport(false);  // undoes the other start
    Run(300);
    EXPECT_EQ(Copies<StaticObjectShadow>().size(), 4u);

    orc->AddHurtEffect(WPixel(255, 0, 0), 1.5f, 2.0f, 4, 40, 200);
    Run(20);
    ASSERT_EQ(Copies<StaticObjectBlowUpHurt>().size(), 1u);
    EXPECT_EQ(Copies<StaticObjectBlowUpHurt>()[0]->GetAlpha(), 200);
    EXPECT_FLOAT_EQ(Copies<StaticObjectBlowUpHurt>()[0]->GetScale(), 1.5f);
    // A step needs 40 ms and only 20 have passed, so the flash still has its starting alpha, scale
    // and all four steps.
    EXPECT_EQ(Copies<StaticObjectBlowUpHurt>()[0]->GetStepsLeft(), 4);
}

}  // namespace
