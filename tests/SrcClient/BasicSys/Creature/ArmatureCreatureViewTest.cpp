// Armature creatures: the armature named after the body's resource id and registered from
// the part table, facing left or right, placed with the engine's upward y, movements
// handed to the engine and the loop-complete signal reaching the scripts.
#include <gtest/gtest.h>

#include "Creature/ArmatureCreatureView.h"
#include "Display/DisplayMgr.h"
#include "Engine/Director.h"
#include "memory/HeapMgr.h"
#include "SrcClient/BasicSys/Creature/CreatureTestSupport.h"

namespace {

using namespace creaturetest;

// Counts the reads of the part table, which is how the tests tell a fresh registration from the
// reuse of data that the engine already holds.
class ArmatureDisplayMgr : public TestDisplayMgr {
public:
    SCreaturePartParam* GetCreaturePartConfig(const std::string& resId) override {
        // Counted before the search, so a miss counts as a read too: the "ghost_01" case below
        // expects 1 although its id has no row.
        ++partLookups;
        auto it = parts.find(resId);
        // The pointer leads into the map itself. Nodes of a std::map stay where they are when rows
        // are added, so a caller's pointer outlives later AddArmaturePart calls.
        return it == parts.end() ? nullptr : &it->second;
    }
    std::map<std::string, SCreaturePartParam> parts;
    int partLookups = 0;
};

class ArmatureTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        // Set after the base set-up so that views made from here on look up this manager. Rows for
        // these tests therefore belong in armatures and not in the base fixture's display.
        host.services.displayMgr = &armatures;
    }
    void TearDown() override {
        // The order matters: the views let go of their armatures first, then the heap manager is
        // released, and then the data store is emptied. The store is one instance for the whole
        // process and several tests register "hero", so without the purge a later test would find
        // data left by an earlier one and its lookup counts would depend on the run order.
        armatureViews.clear();
        HeapMgr::GetInstance()->Release();
        engine::ArmatureDataManager::getInstance()->purge();
        CreatureTest::TearDown();
    }

    // A creature whose body part has the given resource id, made through the factory.
    boost::shared_ptr<ArmatureCreatureView> MakeArmature(const std::string& resId, const std::string& body) {
        // All creatures here are of type 3, which is why the tests tune types[3]. Part 0 is the
        // body, and its resource id is what the armature's name comes from.
        armatures.AddCreature(resId, 3).parts[0].resId = body;
        SCreateCreatureViewContext ctx;
        // Bounded by the size of the field and terminated in any case; a longer id would be cut.
        std::snprintf(ctx.ResID, sizeof ctx.ResID, "%s", resId.c_str());
        boost::shared_ptr<IMapItemView> item = DisplayMgr::GetInstance()->CreateItem(MIC_ARMATURE_CREATURE, &ctx);
        // A refused creation gives a null pointer and the cast keeps it null, so callers check the
        // result. A view that was made is also held in armatureViews: a test that wants it
        // destroyed must clear that list as well as its own pointer.
        boost::shared_ptr<ArmatureCreatureView> v = boost::dynamic_pointer_cast<ArmatureCreatureView>(item);
        if (v) armatureViews.push_back(v);
        return v;
    }
    // Part table row of an armature kept under Data/Armature.
    void AddArmaturePart(const std::string& resId, const std::string& file) {
        // Keyed by the full body id, such as "dragon_01", not by the shortened armature name
        // "dragon".
        SCreaturePartParam& p = armatures.parts[resId];
        p.resId = resId;
        p.path = "Data/Armature/" + file;
    }

    // Declared ahead of the other members and so destroyed after them, as members go in reverse
    // order.
    engine::AutoreleaseScope scope;
    ArmatureDisplayMgr armatures;
    std::vector<boost::shared_ptr<ArmatureCreatureView>> armatureViews;
};

TEST_F(ArmatureTest, ArmatureIsNamedAfterTheBodyAndRegisteredFromThePartTable) {
    engine::ArmatureDataManager* store = engine::ArmatureDataManager::getInstance();
    AddArmaturePart("dragon_01", "dragon.png");
    AddArmaturePart("golem", "golem.png");

    boost::shared_ptr<ArmatureCreatureView> dragon = MakeArmature("m1", "dragon_01");
    ASSERT_TRUE(dragon);
    EXPECT_EQ(MIC_ARMATURE_CREATURE, dragon->GetClassID());
    ASSERT_TRUE(dragon->GetArmature());
    // The name is the body id up to the '_': "dragon_01" gives "dragon". The plist and json paths
    // checked below are the part's path with its extension exchanged.
    EXPECT_EQ("dragon", dragon->GetArmature()->getName());
    const engine::ArmatureData* data = store->getArmatureData("dragon");
    ASSERT_TRUE(data);
    EXPECT_EQ("Data/Armature/dragon.png", data->image);
    EXPECT_EQ("Data/Armature/dragon.plist", data->plist);
    EXPECT_EQ("Data/Armature/dragon.json", data->json);
    EXPECT_FLOAT_EQ(0.1f, dragon->GetScale());
    EXPECT_FLOAT_EQ(0.1f, dragon->GetArmature()->getScaleX());
    EXPECT_FLOAT_EQ(0.1f, dragon->GetArmature()->getScaleY());
    EXPECT_TRUE(dragon->GetArmature()->isRunning());
    EXPECT_EQ(1u, dragon->GetArmature()->getAnimation()->connections());

    // Registered data is used as it stands: the part table is not read again.
    const int lookups = armatures.partLookups;
    // "dragon_02" has no row in the part table, yet it also shortens to "dragon", which is
    // registered by now. A second table read would show in the count.
    boost::shared_ptr<ArmatureCreatureView> second = MakeArmature("m2", "dragon_02");
    ASSERT_TRUE(second && second->GetArmature());
    EXPECT_EQ(lookups, armatures.partLookups);
    // The two views share the registered data, but each has an armature of its own.
    EXPECT_NE(dragon->GetArmature(), second->GetArmature());

    // A resource id without '_' is the name whole.
    boost::shared_ptr<ArmatureCreatureView> golem = MakeArmature("m3", "golem");
    ASSERT_TRUE(golem && golem->GetArmature());
    EXPECT_EQ("golem", golem->GetArmature()->getName());
}

TEST_F(ArmatureTest, WithoutArmatureDataTheViewStandsButDrawsAndPlaysNothing) {
    const struct {
        const char* body;
        int lookups;  // part-table reads
    } cases[] = {{"ghost_01", 1}, {"", 0}, {"_01", 0}};
    // "ghost_01" shortens to "ghost", which is not registered, so the table is read once and has
    // no row. The ids "" and "_01" leave an empty name, and the view gives up before it reads the
    // table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        armatures.partLookups = 0;
        // The "g" in front keeps the creature's own id non-empty even where the body id is empty.
        boost::shared_ptr<ArmatureCreatureView> v = MakeArmature(std::string("g") + c.body, c.body);
        ASSERT_TRUE(v);
        EXPECT_FALSE(v->GetArmature());
        EXPECT_EQ(c.lookups, armatures.partLookups);
        EXPECT_FALSE(v->PlayAction("attack", 0, 10, 1, 0));
        v->OnDraw(Canvas(), XPoint(10, 10), 0);  // no armature: nothing to visit
        v->SetDirection(CD_UP);
        EXPECT_EQ(CD_RIGHT, v->GetDirection());
    }
    // A creature the tables lack is refused by the creature view's own set-up.
    SCreateCreatureViewContext ctx;
    std::snprintf(ctx.ResID, sizeof ctx.ResID, "%s", "nobody");
    EXPECT_FALSE(DisplayMgr::GetInstance()->CreateItem(MIC_ARMATURE_CREATURE, &ctx));
}

TEST_F(ArmatureTest, FacesRightMirroredForUpToDownRightAndLeftOtherwise) {
    AddArmaturePart("hero_01", "hero.png");
    boost::shared_ptr<ArmatureCreatureView> v = MakeArmature("h", "hero_01");
    ASSERT_TRUE(v && v->GetArmature());
    const struct {
        int dir;
        enCreatureDir stored;
        float scaleX;
    } cases[] = {{0, CD_RIGHT, -0.1f}, {5, CD_LEFT, 0.1f}, {8, CD_LEFT, 0.1f},  {1, CD_RIGHT, -0.1f},
                 {-1, CD_RIGHT, -0.1f}, {4, CD_LEFT, 0.1f}, {3, CD_RIGHT, -0.1f}, {7, CD_LEFT, 0.1f},
                 {2, CD_RIGHT, -0.1f},  {6, CD_LEFT, 0.1f}, {9, CD_LEFT, 0.1f}};
    // Directions 0 to 3 face right and 4 to 7 left; of the values outside, -1 goes right and 8 and
    // 9 go left. The sign has to be set outright and not flipped from the current one: 1 is
    // followed by -1, both right, and a flip would turn -0.1 back to 0.1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        v->SetDirection(static_cast<enCreatureDir>(c.dir));
        EXPECT_EQ(c.stored, v->GetDirection());
        EXPECT_FLOAT_EQ(c.scaleX, v->GetArmature()->getScaleX());
        EXPECT_FLOAT_EQ(0.1f, v->GetArmature()->getScaleY());
    }
}

TEST_F(ArmatureTest, DrawnAtTheAnchoredPointWithTheEngineYCountedUpwards) {
    engine::GLView* view = engine::GLView::create("armature");
    // Frame and design size are equal, so nothing is scaled or cropped and the height to count
    // from is 640.
    view->setFrameSize(960, 640);
    view->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::NoBorder);
    engine::Director::getInstance()->setOpenGLView(view);

    // The anchor is added to the draw point here. Each source has its own x and y, so a dropped or
    // swapped term would change the sums below.
    armatures.types[3].anchor = XPoint(7, 20);
    AddArmaturePart("hero_01", "hero.png");
    boost::shared_ptr<ArmatureCreatureView> v = MakeArmature("h", "hero_01");
    ASSERT_TRUE(v && v->GetArmature());
    v->SetTileOffset(XPoint(3, 100));
    v->SetDrawOffset(XPoint(-2, 50));
    // y: 30 + 20 + 100 + 50 = 200, 640 - 200 = 440; x: 100 + 7 + 3 - 2.
    v->OnDraw(nullptr, XPoint(100, 30), 0);
    // The director is shared by the tests, so the view is taken off again. The armature keeps the
    // position that the draw gave it.
    engine::Director::getInstance()->setOpenGLView(nullptr);
    EXPECT_EQ(1, v->GetArmature()->visits());
    EXPECT_FLOAT_EQ(108.0f, v->GetArmature()->getPosition().x);
    EXPECT_FLOAT_EQ(440.0f, v->GetArmature()->getPosition().y);
}

TEST_F(ArmatureTest, MovementsPassThroughAndLoopCompleteReachesTheScripts) {
    AddArmaturePart("hero_01", "hero.png");
    boost::shared_ptr<ArmatureCreatureView> v = MakeArmature("h", "hero_01");
    ASSERT_TRUE(v && v->GetArmature());
    engine::ArmatureAnimation* animation = v->GetArmature()->getAnimation();
    // Four different numbers, so that two arguments passed on in the wrong order would show.
    EXPECT_TRUE(v->PlayAction("attack", 3, 12, 1, -7));
    ASSERT_EQ(1u, animation->plays().size());
    const engine::ArmatureAnimation::Play& play = animation->plays()[0];
    EXPECT_EQ("attack", play.movement);
    EXPECT_EQ((std::vector<int>{3, 12, 1, -7}),
              (std::vector<int>{play.durationTo, play.durationTween, play.loop, play.tweenEasing}));

    // Start and complete must stay silent; loop-complete is the one of these three that becomes a
    // script call.
    animation->fireMovementEvent(engine::START, "attack");
    animation->fireMovementEvent(engine::COMPLETE, "attack");
    EXPECT_TRUE(host.Calls().empty());
    animation->fireMovementEvent(engine::LOOP_COMPLETE, "attack");
    const std::string mark = std::to_string(MakeMark(static_cast<const IMapItemView*>(v.get())));
    EXPECT_EQ((std::vector<std::string>{"('OnActionComplete', " + mark + ", 'attack')"}), host.Calls());

    // The view's end disconnects it, even while the engine still holds the armature.
    EngineObjectPtr<engine::Armature> kept(v->GetArmature());
    armatureViews.clear();
    v.reset();
    HeapMgr::GetInstance()->Release();
    EXPECT_EQ(0u, animation->connections());
    // Clears the earlier OnActionComplete, so that an empty list proves the last event reached
    // nobody.
    host.ClearCalls();
    animation->fireMovementEvent(engine::LOOP_COMPLETE, "attack");
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(ArmatureTest, EveryStepIsTimedWithTheHorizontalVelocity) {
    armatures.types[3].runSpeed = 400.0f;
    AddArmaturePart("hero_01", "hero.png");
    boost::shared_ptr<ArmatureCreatureView> v = MakeArmature("h", "hero_01");
    ASSERT_TRUE(v);
    const XPoint start(10, 10);
    // Puts the view on the path's first tile before it is asked to walk.
    v->NotifyTileChanged(start, &map);
    XPoint from, up;
    map.TileToWorld(start, from);
    map.WorldToTile(XPoint(from.x, from.y - 32), up);
    const std::vector<XPoint> path{start, up};
    ASSERT_TRUE(v->Move(&path, CD_DOWN, 0));
    // Straight up, but facing right: 32 px at 64 x 400 / 100000 px per ms.
    EXPECT_EQ(CD_RIGHT, v->GetDirection());
    // 64 x 400 / 100000 is 0.256 px per ms, and 32 / 0.256 = 125 ms. The 300 ms run below
    // therefore covers the whole one-step path.
    EXPECT_NEAR(125, v->Walker().GetStepDuration(), 1);
    Run(300);
    EXPECT_FALSE(v->IsMoving());
    EXPECT_EQ(up, v->GetTile());
}

}  // namespace
