// Projectiles and effect rows: flight ends, the event position, the events as the tuples
// that reach Python, and the points and ids of a row.
#include "MagicTestSupport.h"

using namespace magictest;

namespace {

// Sends projectiles over a fake map and checks how they move, how they end and whom they tell.
// PlayFlyMagicObject turns a request into a flight, timer steps move it toward the last tile, and
// its end is reported to Python, then to the listener if one is set, before the projectile leaves
// the map. FlyOut drives the timer by hand to count exact steps, while one case uses the clock.
// The later tests check the points computed for a row of effects and the effects placed on them.
class FlyTest : public MagicTest {
protected:
    void SetUp() override {
        MagicTest::SetUp();
        // The row ends in "hit", so a finished flight has a follow-up to announce; "hit" needs a
        // row of its own.
        AddMagic("arrow", 2, 100, true).endEffects = {"hit"};
        AddMagic("hit", 2);
    }
    FlyMagicInfo Request(std::vector<XPoint> path, float speed = 20.0f) {
        FlyMagicInfo info;
        info.effectId = "arrow";
        info.speed = speed;
        info.path = path;
        return info;
    }
    // Builds the text of the recorded Python tuple, such as ('OnFlyEffectEnd', mark, 'arrow'). The
    // mark is taken from the IAnimationView pointer, because the same object may have another
    // address through another base.
    std::string Event(const char* key, const boost::shared_ptr<FlyMagicObject>& fly) {
        return std::string("('") + key + "', " + Mark(static_cast<IAnimationView*>(fly.get())) + ", 'arrow')";
    }
    // Steps the flight until it ends; answers the number of steps.
    int FlyOut(const boost::shared_ptr<FlyMagicObject>& fly, int limit = 1000) {
        // The limit keeps a flight that never ends from hanging the test. A flight that is already
        // over gives 0.
        int steps = 0;
        while (fly->IsFlying() && steps < limit) {
            fly->OnTimer(FlyMagicObject::kFlyTimer);
            ++steps;
        }
        return steps;
    }
};

TEST_F(FlyTest, FliesAlongItsPathReportsTheEventOnceAndEndsAtTheLastTile) {
    FlyMagicInfo info = Request({XPoint(10, 10), XPoint(10, 12), XPoint(10, 14)});
    info.eventX = 10;
    info.eventY = 12;
    boost::shared_ptr<FlyMagicObject> fly = PlayFlyMagicObject(&display, info);
    ASSERT_TRUE(fly);
    RecordingListener listener;
    // Set before the first step, so the listener is in place for everything the end reports.
    fly->SetListener(&listener);
    XPoint start, end;
    map.TileToWorld(XPoint(10, 10), start);
    map.TileToWorld(XPoint(10, 14), end);
    EXPECT_EQ(fly->GetPreciseWorld(), start);
    const int steps = FlyOut(fly);
    EXPECT_FALSE(fly->IsFlying());
    EXPECT_EQ(fly->GetTile(), XPoint(10, 14));
    // Moves of 20 pixels toward the tiles, never longer than the straight way needs.
    const int distance = RectDistance(start, end);
    EXPECT_LE(steps, distance / 20 + 4);
    for (size_t k = 1; k < map.worldMoves.size(); ++k)
        EXPECT_LE(RectDistance(map.worldMoves[k - 1], map.worldMoves[k]), 40);
    // The whole list is compared, so a repeated event or an end reported before the event position
    // would fail.
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{Event("OnFlyEffectEventPos", fly), Event("OnFlyEffectEnd", fly)}));
    // Without a target the follow-up starts where the projectile stopped.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"follow hit after arrow", "over arrow"}));
    ASSERT_FALSE(map.removed.empty());
    EXPECT_EQ(map.removed.back().get(), static_cast<IMapItemView*>(fly.get()));
}

// The end is reached by time or by place. With speed 0 the flight gives up on the first 20 ms step
// past 6000 ms, which is step 301 at 6020. In the second path the projectile already stands on the
// last tile, so one step ends it and the middle tile is not visited.
TEST_F(FlyTest, FlightEndCases) {
    const struct {
        const char* name;
        std::vector<XPoint> path;
        float speed;
        int steps;  // steps until the end
    } cases[] = {
        {"speed 0 runs out of time", {XPoint(10, 10), XPoint(10, 14)}, 0.0f, 301},
        {"last tile equals the first", {XPoint(10, 10), XPoint(10, 11), XPoint(10, 10)}, 20.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boost::shared_ptr<FlyMagicObject> fly = PlayFlyMagicObject(&display, Request(c.path, c.speed));
        ASSERT_TRUE(fly);
        EXPECT_EQ(FlyOut(fly), c.steps);
        EXPECT_EQ(fly->GetFlyTime(), c.steps * 20);
    }
    // On the clock: the steps come from timer 11 every 20 ms.
    boost::shared_ptr<FlyMagicObject> fly = PlayFlyMagicObject(&display, Request({XPoint(10, 10), XPoint(10, 14)}, 0.0f));
    Run(3000);
    EXPECT_TRUE(fly->IsFlying());
    // The clock now stands at 6200 ms, past the 6020 at which a motionless flight ends.
    Run(3200);
    EXPECT_FALSE(fly->IsFlying());
}

TEST_F(FlyTest, EditorModeFliesSilentlyAndAFlightThatCannotStartStillEnds) {
    host.services.editorMode = true;
    boost::shared_ptr<FlyMagicObject> fly = PlayFlyMagicObject(&display, Request({XPoint(10, 10), XPoint(10, 12)}));
    FlyOut(fly);
    EXPECT_FALSE(fly->IsFlying());
    EXPECT_TRUE(host.Calls().empty());
    // Events are wanted again from here on. The silent flight left none, so the list checked below
    // holds just the two refused flights.
    host.services.editorMode = false;

    // Too short a path, or no map view: refused with a trace and ended at once.
    boost::shared_ptr<FlyMagicObject> shortPath = PlayFlyMagicObject(&display, Request({XPoint(10, 10)}));
    ASSERT_TRUE(shortPath);
    EXPECT_FALSE(shortPath->IsFlying());
    host.services.mapView = nullptr;
    boost::shared_ptr<FlyMagicObject> noMap = PlayFlyMagicObject(&display, Request({XPoint(10, 10), XPoint(10, 12)}));
    EXPECT_FALSE(noMap->IsFlying());
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{Event("OnFlyEffectEnd", shortPath), Event("OnFlyEffectEnd", noMap)}));
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "fly effect arrow cannot fly: no map view"));
    FlyMagicInfo unknown = Request({XPoint(10, 10), XPoint(10, 12)});
    unknown.effectId = "nothing";
    // An unknown effect gives no object at all, unlike a refused flight, which is returned already
    // ended.
    EXPECT_FALSE(PlayFlyMagicObject(&display, unknown));
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "create effect nothing falied!!"));
}

// The expected points fit unit steps along the longer axis, starting at the first point and
// leaving out the end, with each walk-th one kept and fractions cut toward zero. For (0, 0) to
// (10, 0) and walk 2 that keeps steps 1, 3, 5, 7 and 9. For (-4, -8) a step is (-0.5, -1), so step
// 3 at (-1.5, -3) becomes (-1, -3). No length or a walk of 0 gives no points.
TEST(EffectPath, PointsOfARow) {
    const struct {
        float x0, y0, x1, y1;
        int walk;
        std::vector<XPoint> points;
    } cases[] = {
        {0, 0, 10, 0, 2, {{1, 0}, {3, 0}, {5, 0}, {7, 0}, {9, 0}}},
        {0, 0, 10, 0, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
        {0, 0, 0, 0, 3, {}},
        {0, 0, -4, -8, 1, {{0, 0}, {0, -1}, {-1, -2}, {-1, -3}, {-2, -4}, {-2, -5}, {-3, -6}, {-3, -7}}},
        {0, 0, 10, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.walk);
        EXPECT_EQ(CreatEffcetPath(c.x0, c.y0, c.x1, c.y1, c.walk), c.points);
    }
    // An index past the end still yields an id, and an empty list yields an empty one.
    EXPECT_EQ(GetShowEffectMark(5, {"a", "b"}), "b");
    EXPECT_EQ(GetShowEffectMark(0, {"a", "b"}), "a");
    EXPECT_EQ(GetShowEffectMark(0, {}), "");
}

TEST_F(FlyTest, GroupPlacesOneTurnedEffectPerPointAndTracesUnknownIds) {
    FlyMagicGroupInfo row;
    row.begin = XPoint(100, 100);
    row.end = XPoint(110, 100);
    row.walkDistance = 5;
    row.loopCount = 1;
    row.effectIds = {"arrow"};
    PlayFlyGroupMagicObject(&display, row);
    // Ten unit steps with every fifth kept are steps 4 and 9, hence x = 104 and 109.
    ASSERT_EQ(map.worldMoves, (std::vector<XPoint>{XPoint(104, 100), XPoint(109, 100)}));
    ASSERT_EQ(map.added.size(), 2u);
    EXPECT_EQ(boost::dynamic_pointer_cast<MagicObject>(map.added[0])->GetDirectionValue(), 8);  // right
    row.effectIds = {"none"};
    PlayFlyGroupMagicObject(&display, row);
    EXPECT_EQ(map.added.size(), 2u);
    int traced = 0;
    for (const std::string& line : host.trace.Texts()) traced += line.find("create effect none falied!!") != std::string::npos;
    // The unknown id is tried at both points, so it is traced twice and nothing is added to the
    // map.
    EXPECT_EQ(traced, 2);
}

}  // namespace
