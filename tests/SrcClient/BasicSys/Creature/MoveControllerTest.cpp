// Path walking on the stepped clock: step times from the speed, the class and the
// slow-down count, walks given a total time, tile registration, and the arrival event.
#include "CreatureTestSupport.h"

using namespace creaturetest;

namespace {

// Walks creatures over a map view that records each tile registration, and checks step times,
// facing, position and the arrival event that reaches the script host. A test either passes its
// own path to Move or sets map.path, which MoveTo receives as the result of its search. Nothing
// moves until the test advances the clock in steps of 10 ms, so a walk can be inspected halfway
// through a step. The type has every direction enabled, so that a creature can keep exactly the
// facing it is given.
class WalkTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        CreatureTypeConfig& type = display.types[1];
        type.id = 1;
        type.runSpeed = 400.0f;
        for (unsigned char& d : type.dirEnable) d = 1;
        display.AddCreature("orc", 1);
    }
    // The neighbour of `tile` whose world point lies (dx, dy) away.
    XPoint Neighbour(XPoint tile, int dx, int dy) {
        XPoint from, to;
        map.TileToWorld(tile, from);
        for (int tx = -1; tx <= 1; ++tx)
            for (int ty = -1; ty <= 1; ++ty) {
                const XPoint n(tile.x + tx, tile.y + ty);
                map.TileToWorld(n, to);
                if (to.x - from.x == dx && to.y - from.y == dy) return n;
            }
        ADD_FAILURE() << "no neighbour at " << dx << ", " << dy;
        return tile;
    }
    // Milliseconds until the walk ends, at most `limit`.
    int WalkTime(const boost::shared_ptr<CreatureView>& v, int limit = 5000) {
        int t = 0;
        while (v->IsMoving() && t < limit) {
            Run(10);
            t += 10;
        }
        return t;
    }
    std::string Arrive(const boost::shared_ptr<CreatureView>& v) { return "('OnHeroArrive', " + Mark(v) + ")"; }
};

TEST_F(WalkTest, StepTimesFollowSpeedClassAndSlowDown) {
    const XPoint start(10, 10);
    // At speed 400 a horizontal step of 64 pixels takes 64 / 0.256 = 250 ms for both classes. They
    // differ on the diagonal, 244 ms against 174 ms, and a slow-down count of 1 doubles 250 to
    // 500.
    struct Case {
        enMapItemClassID cls;
        int dx, dy;
        int duration;
        long slowDown;
    } cases[] = {
        {MIC_CREATURE_3, 64, 0, 250, 0}, {MIC_CREATURE_3, 0, -32, 250, 0}, {MIC_CREATURE_3, 32, 16, 244, 0},
        {MIC_CREATURE, 64, 0, 250, 0},   {MIC_CREATURE, 32, 16, 174, 0},   {MIC_CREATURE, 64, 0, 500, 1},
    };
    for (const Case& c : cases) {
        axis.SetNeedSlowDownTimers(c.slowDown);
        boost::shared_ptr<CreatureView> v = Make("orc", c.cls, start);
        ASSERT_TRUE(v);
        const std::vector<XPoint> path{start, Neighbour(start, c.dx, c.dy)};
        ASSERT_TRUE(v->Move(&path, CD_DOWN, 0));
        // Float arithmetic truncated: 64 / (64 x 400 / 100000) may land just below 250.
        EXPECT_NEAR(v->Walker().GetStepDuration(), c.duration, 1) << c.cls << " " << c.dx << "," << c.dy;
        const int t = WalkTime(v);
        // The step completes within 2 pixels of its end.
        EXPECT_GE(t, c.duration - 20) << c.cls << " " << c.dx << "," << c.dy;
        // The upper margin leaves room for the timer's first slot and for the 10 ms grain of the
        // clock.
        EXPECT_LE(t, c.duration + 40) << c.cls << " " << c.dx << "," << c.dy;
        EXPECT_EQ(v->GetTile(), path[1]);
    }
    axis.SetNeedSlowDownTimers(0);
}

TEST_F(WalkTest, AWalkRegistersEachTileOnceTurnsAndArrives) {
    const XPoint start(10, 10);
    boost::shared_ptr<CreatureView> v = Make("orc", MIC_CREATURE_3, start);
    ASSERT_TRUE(v);
    const XPoint a = Neighbour(start, 64, 0), b = Neighbour(a, 64, 0), c = Neighbour(b, 0, 32);
    map.path = {start, a, b, c};
    // MoveTo answers the target tile when a walk starts and (0, 0) when none does.
    EXPECT_EQ(v->MoveTo(c, CD_UP_LEFT, 0), c);
    ASSERT_EQ(map.searches.size(), 1u);
    EXPECT_EQ(map.searches[0].first, start);
    EXPECT_EQ(v->GetMoveTargetTile(), c);
    EXPECT_EQ(v->GetDirection(), CD_RIGHT) << "turned to face the first step";
    // About half of the first 250 ms step; the next 140 ms bring the total to 270, just past its
    // end.
    Run(130);
    EXPECT_EQ(v->GetTile(), start) << "registered on the tile it came from during a step";
    EXPECT_GT(v->GetPreciseWorld().x, v->GetWorld().x) << "drawn offset towards the next tile";
    EXPECT_TRUE(map.moves.empty());
    Run(140);
    EXPECT_EQ(map.moves, (std::vector<XPoint>{a}));
    EXPECT_TRUE(host.Calls().empty());
    const int t = WalkTime(v);
    EXPECT_LE(t, 2 * 250 + 40);
    EXPECT_EQ(map.moves, (std::vector<XPoint>{a, b, c}));
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{Arrive(v)}));
    // The direction passed to MoveTo is taken up only on arrival; during the walk the creature
    // faces its current step.
    EXPECT_EQ(v->GetDirection(), CD_UP_LEFT);
    // WalkTime returns in the same clock step in which the walk ended, so the present tick is
    // still the tick of arrival.
    EXPECT_EQ(v->GetMoveOverTick(), XGetTickCount());
    Run(200);
    EXPECT_EQ(host.Calls().size(), 1u) << "arrival is raised once";

    // To its own tile: no walk, no event, only a turn.
    EXPECT_EQ(v->MoveTo(c, CD_LEFT, 0), XPoint(0, 0));
    EXPECT_EQ(v->GetDirection(), CD_LEFT);
    // Unreachable: the walk in progress ends.
    map.path = {c, Neighbour(c, 64, 0), Neighbour(Neighbour(c, 64, 0), 64, 0)};
    ASSERT_NE(v->MoveTo(map.path.back(), CD_DOWN, 0), XPoint(0, 0));
    // With no path set the search answers null. The running walk is broken off, the creature still
    // turns, and no second arrival is raised.
    map.path.clear();
    EXPECT_EQ(v->MoveTo(XPoint(40, 40), CD_UP, 0), XPoint(0, 0));
    EXPECT_FALSE(v->IsMoving());
    EXPECT_EQ(v->GetDirection(), CD_UP);
    EXPECT_EQ(host.Calls().size(), 1u);
}

TEST_F(WalkTest, GivenPathsTotalTimesAndStops) {
    const XPoint start(10, 10);
    boost::shared_ptr<CreatureView> v = Make("orc", MIC_CREATURE_3, start);
    ASSERT_TRUE(v);
    // Speed 100 alone would need 1000 ms for each step, so a step time of 250 can only come from
    // the total time given.
    v->SetSpeed(100);
    std::vector<XPoint> path{start};
    for (int k = 0; k < 4; ++k) path.push_back(Neighbour(path.back(), 64, 0));
    ASSERT_TRUE(v->Move(&path, CD_DOWN, 1000));
    EXPECT_NEAR(v->Walker().GetStepDuration(), 250, 1) << "4 steps in 1000 ms";
    EXPECT_EQ(v->GetSpeed(), 100) << "the stored speed is kept";

    // A path of one tile is refused and the walk goes on.
    const std::vector<XPoint> one{start};
    EXPECT_FALSE(v->Move(&one, CD_DOWN, 0));
    EXPECT_TRUE(v->IsMoving());

    // A path that starts elsewhere moves the creature there first.
    const XPoint far(30, 30);
    const std::vector<XPoint> jump{far, Neighbour(far, 64, 0)};
    ASSERT_TRUE(v->Move(&jump, CD_DOWN, 0));
    EXPECT_EQ(map.moves.back(), far);
    // A total time of 0 goes back to the stored speed, and the earlier walk's 250 ms does not
    // carry over.
    EXPECT_NEAR(v->Walker().GetStepDuration(), 1000, 1);

    v->SetSpeed(0);
    EXPECT_FALSE(v->IsMoving()) << "speed 0 stops the walk where it stands";
    Run(100);
    EXPECT_TRUE(host.Calls().empty());

    // Leaving the viewport stops the walk without its arrival.
    v->SetSpeed(400);
    ASSERT_TRUE(v->Move(&jump, CD_DOWN, 0));
    v->OnEnterViewport(false);
    EXPECT_FALSE(v->IsMoving());
    Run(400);
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(WalkTest, NoSpeedOrTimeMakesNoProgressAndTraces) {
    const XPoint start(10, 10);
    boost::shared_ptr<CreatureView> v = Make("orc", MIC_CREATURE, start);
    ASSERT_TRUE(v);
    const std::vector<XPoint> path{start, Neighbour(start, 64, 0)};
    // Move accepts both cases and returns true, but traces the reason and makes no progress. The
    // negative time is not replaced by the stored speed of 400.
    struct Case {
        long speed, time;
        const char* trace;
    } cases[] = {{0, 0, "no velocity"}, {400, -500, "gives no speed"}};
    for (const Case& c : cases) {
        v->SetSpeed(c.speed);
        host.trace.Clear();
        ASSERT_TRUE(v->Move(&path, CD_DOWN, c.time));
        EXPECT_TRUE(host.trace.Has(TL_ERROR, c.trace)) << c.trace;
        const XPoint before = v->GetPreciseWorld();
        // Long enough for eight steps at speed 400, so even slow progress would show.
        Run(2000);
        EXPECT_EQ(v->GetPreciseWorld(), before) << c.trace;
        EXPECT_EQ(v->GetTile(), start) << c.trace;
        EXPECT_TRUE(host.Calls().empty()) << c.trace;
        // Ends the accepted walk so that the next case starts from a creature at rest.
        v->StopMove();
    }
}

}  // namespace
