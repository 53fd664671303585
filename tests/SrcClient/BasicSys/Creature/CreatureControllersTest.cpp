// The shake, rotate and change-of-location controllers on the stepped clock.
#include "CreatureTestSupport.h"

using namespace creaturetest;

namespace {

class ControllerTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        display.AddCreature("orc", 1);
        orc = Make("orc");
        ASSERT_TRUE(orc);
    }
    boost::shared_ptr<CreatureView> orc;
};

TEST_F(ControllerTest, ShakeAlternatesAroundTheSavedOffsetAndRestoresIt) {
    orc->SetDrawOffset(XPoint(3, 1));
    // A swing of 4 around the saved x of 3 gives 3 - 4 = -1 and 3 + 4 = 7 in turn; the y swing of
    // 0 leaves y at 1.
    orc->StartShakeEffect(4, 0, 300);
    std::vector<int> xs;
    Settle();
    for (int k = 0; k < 7; ++k) {
        Run(50);
        xs.push_back(orc->GetDrawOffset().x);
    }
    EXPECT_EQ(xs, (std::vector<int>{-1, 7, -1, 7, -1, 3, 3})) << "restored on the first tick after 300 ms";
    EXPECT_EQ(orc->GetDrawOffset().y, 1);
}

TEST_F(ControllerTest, RotationTurnsCounterClockwiseAndNestsItsStarts) {
    orc->SetDirection(CD_RIGHT);
    RotateController& rotate = orc->Rotator();
    // A start without a view is refused and must not count, or the two stops below would not be
    // enough.
    ASSERT_FALSE(rotate.Start(nullptr, 20, CA_ATTACK, 2));
    ASSERT_TRUE(rotate.Start(orc.get(), 20, CA_ATTACK, 2));
    ASSERT_TRUE(rotate.Start(orc.get(), 20, CA_ATTACK, 2));
    Settle();
    std::vector<int> dirs;
    for (int k = 0; k < 4; ++k) {
        Run(20);
        dirs.push_back(rotate.GetCurrentDir());
    }
    // The second start took the view's direction again.
    EXPECT_EQ(dirs, (std::vector<int>{1, 0, 7, 6}));
    // Starts are counted, so two of them need two stops. The direction reached, 6, stays after the
    // last one.
    rotate.Stop();
    EXPECT_TRUE(rotate.IsRotating());
    rotate.Stop();
    EXPECT_FALSE(rotate.IsRotating());
    Run(100);
    EXPECT_EQ(rotate.GetCurrentDir(), 6);
}

TEST_F(ControllerTest, ChangeOfLocationJumpsOrGlidesAndEndsOnTheTargetTile) {
    display.types[1].dirEnable[CD_LEFT] = 1;
    SChangeLocEffectContxt jump;
    jump.tile = XPoint(12, 10);
    jump.dir = CD_LEFT;
    jump.flags = 4;  // not animated
    jump.action = CA_ATTACK;
    // The jump is complete when Start returns, but the state and the paused action last until Stop
    // is called. The glide below ends by itself.
    ASSERT_TRUE(orc->ChangeLoc().Start(&jump, orc.get()));
    EXPECT_EQ(orc->GetTile(), XPoint(12, 10));
    EXPECT_EQ(orc->GetDirection(), CD_LEFT);
    EXPECT_TRUE(orc->IsChangeLocing());
    EXPECT_TRUE(orc->ActionState(CA_ATTACK).IsPaused());
    orc->ChangeLoc().Stop();
    EXPECT_FALSE(orc->IsChangeLocing());

    SChangeLocEffectContxt glide;
    glide.tile = XPoint(20, 10);
    glide.dir = CD_DOWN;
    glide.flags = SChangeLocEffectContxt::kAnimated;
    ASSERT_TRUE(orc->ChangeLoc().Start(&glide, orc.get()));
    Run(2000);
    EXPECT_FALSE(orc->IsChangeLocing()) << "the glide ends near its target";
    EXPECT_EQ(orc->GetDirection(), CD_DOWN);

    // ChangeLocation jumps at once and only clears the offsets on its own tile.
    orc->SetTileOffset(XPoint(5, 5));
    orc->SetDrawOffset(XPoint(1, 1));
    ASSERT_TRUE(orc->ChangeLocation(XPoint(15, 15)));
    EXPECT_EQ(orc->GetTile(), XPoint(15, 15));
    // The tile offset of (5, 5) must be cleared as well, since it would set the precise point
    // apart from the tile's.
    EXPECT_EQ(orc->GetPreciseWorld(), orc->GetWorld());
    EXPECT_EQ(orc->GetDrawOffset(), XPoint(0, 0));
}

}  // namespace
