/*
 * Replaces the display manager and the map view with doubles and gives the tests a fixture to
 * build magics and creatures on a clock they step themselves. The doubles look up rows and effect
 * groups in plain maps but pass creation on to the real factories, so the objects under test are
 * real ones. Draws, placements, shakes and listener calls end up in vectors, in call order, for
 * the tests to compare. The fixture connects the clock, display and map to the script host before
 * starting it, and teardown releases the magics while the axis is still set.
 */
#pragma once
// Magic effects on the stepped clock: the creature fixture's clock, script host and map,
// with magic rows and effect groups held by the display manager, a map view that records
// placements, removals, moves and shakes, and a listener that records what it is told.
#include <map>
#include <string>
#include <vector>

#include "Display/DisplayConfig.h"
#include "Display/DisplayMgr.h"
#include "Magic/AttachMagicObject.h"
#include "Magic/FlyMagicObject.h"
#include "memory/HeapMgr.h"
#include "SrcClient/BasicSys/Creature/CreatureTestSupport.h"

namespace magictest {

using namespace creaturetest;

// Turns a rectangle into left, top, right, bottom, so that two of them can be compared and printed
// by the test macros.
inline std::vector<long> Corners(const XRect& r) { return {long(r.left), long(r.top), long(r.right), long(r.bottom)}; }

// Records by-frame draws too (the creature group records the direction form only).
class MagicAniGroup : public TestAniGroup {
public:
    using TestAniGroup::TestAniGroup;
    // The two -1 values stand where the direction form of a draw would put its own data, which
    // lets a test tell the two forms apart. Without a draw context alpha is recorded as -1 and
    // scale as 0.
    void DrawByFrame(ICanvas*, int x, int y, int frame, XDrawCxt* cxt) override {
        if (log) log->push_back(DrawCall{GetName(), x, y, -1, -1, frame, cxt ? cxt->alpha : -1, WPixel(),
                                         cxt ? cxt->scaleX : 0.0f});
    }
    std::vector<DrawCall>* log = nullptr;
};

// The background and the item factory go to the singleton, so what they keep there survives this
// object and has to be dropped by the tests. Overriding one overload of the item factory hides the
// others, hence the using declaration.
class MagicDisplayMgr : public TestDisplayMgr {
public:
    // The pointer leads straight into the map. Map entries do not move when others are added, so a
    // test can keep a row and change it while a magic uses it. An unknown id gives null.
    MagicObjectConfig* GetMagicConfig(const std::string& id) override {
        auto it = magics.find(id);
        return it == magics.end() ? nullptr : &it->second;
    }
    // Requests for one id share the same group, and the flag makes no difference here. An
    // unregistered id gives an empty pointer.
    boost::shared_ptr<AniGroup> RequestEffect(const std::string& id, bool) override {
        auto it = effects.find(id);
        return it == effects.end() ? boost::shared_ptr<AniGroup>() : it->second;
    }
    boost::shared_ptr<IAnimationView> CreateMagicObject(const std::string& id, long loops) override {
        return MakeMagicObject(id, loops);
    }
    boost::shared_ptr<AttachMagicObject> CreateAttachMagicObject(const std::string& id, CreatureView* owner,
                                                                 long loops) override {
        return MakeAttachMagicObject(id, owner, loops);
    }
    // The real shared background.
    boost::shared_ptr<MagicObject> GetHeadAniBackMagicObject(const std::string& id) override {
        return DisplayMgr::GetInstance()->GetHeadAniBackMagicObject(id);
    }
    // The real factory, for the creature copies.
    boost::shared_ptr<IMapItemView> CreateItem(enMapItemClassID id, SMapItemViewCreateContext* context) override {
        return DisplayMgr::GetInstance()->CreateItem(id, context);
    }
    using TestDisplayMgr::CreateItem;
    std::map<std::string, MagicObjectConfig> magics;
    std::map<std::string, boost::shared_ptr<AniGroup>> effects;
};

class MagicMapView : public WalkMapView {
public:
    bool AddItem(const XPoint& tile, boost::shared_ptr<IMapItemView> item) override {
        // A null item or the refuse switch fails the placement before anything is recorded, and
        // the item then hears of no tile.
        if (!item || refuse) return false;
        added.push_back(item);
        item->NotifyTileChanged(tile, this);
        return true;
    }
    bool RemoveItem(boost::shared_ptr<IMapItemView> item) override {
        // Only notes the removal: the item stays in the added list too, so it lives on for the
        // checks until teardown clears both.
        removed.push_back(item);
        return true;
    }
    bool MoveItemByWorld(boost::shared_ptr<IMapItemView> item, const XPoint& world) override {
        // Splits the world position into a tile and the rest. A point 3 right of and 4 below the
        // tile's origin gives that tile and the offset (3, 4).
        XPoint tile, origin;
        WorldToTile(world, tile);
        TileToWorld(tile, origin);
        item->NotifyTileChanged(tile, this);
        item->SetTileOffset(XPoint(world.x - origin.x, world.y - origin.y));
        worldMoves.push_back(world);
        return true;
    }
    bool ShakeScreen(long id) override {
        shakes.push_back(id);
        return true;
    }
    bool refuse = false;
    std::vector<boost::shared_ptr<IMapItemView>> added, removed;
    std::vector<XPoint> worldMoves;
    std::vector<long> shakes;
};

// Events are kept as text in one list, so a test can check the order between follow-ups and the
// end as well as their number.
struct RecordingListener : IEffectListener {
    void OnMagicPlayOver(boost::shared_ptr<IAnimationView> magic) override { events.push_back("over " + magic->GetResID()); }
    void AddEndMagicObject(boost::shared_ptr<IAnimationView> follower, boost::shared_ptr<IAnimationView> ended) override {
        events.push_back("follow " + follower->GetResID() + " after " + ended->GetResID());
    }
    std::vector<std::string> events;
};

class MagicTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pTimeAxis = &axis;
        ASSERT_TRUE(axis.Create(7500, 10, true));
        axis.OnCheck();
        host.services.timeAxis = &axis;
        // The code under test finds its clock, display and map through these services, so they and
        // the recorded keys are set before the host starts.
        host.services.displayMgr = &display;
        host.services.mapView = &map;
        host.RecordKeys({"OnFlyEffectEventPos", "OnFlyEffectEnd"});
        ASSERT_TRUE(host.Start());
    }
    void TearDown() override {
        // Every holder has to let go first, since the deferred deletions can only free what nobody
        // refers to any more.
        magics.clear();
        map.added.clear();
        map.removed.clear();
        HeapMgr::GetInstance()->Release();  // the factory's deferred deletions, while the axis lives
        g_pTimeAxis = nullptr;
    }
    void Run(int ms) {
        // Moves in steps of 10 ms with a check after each, so timers fire at their own times and
        // not all at once after a jump. Other values round up: 15 runs 20 ms.
        for (int t = 0; t < ms; t += 10) {
            clock.Advance(10);
            axis.OnCheck();
        }
    }
    // A row "id" of an animation with `frames` frames (directional: per direction 0..7).
    MagicObjectConfig& AddMagic(const std::string& id, int frames, long interval = 100, bool directional = false) {
        // A known id gets its existing row back with these fields set again. Zero frames make a
        // row without animation, which suits magics made of particles only.
        MagicObjectConfig& row = display.magics[id];
        row.id = id;
        row.aniPath = frames > 0 ? "Data/Effect/" + id + ".plist" : "";
        row.frameInterval = interval;
        row.directional = directional;
        if (frames > 0) {
            boost::shared_ptr<MagicAniGroup> g(new MagicAniGroup(id, &draws));
            g->log = &draws;
            static const char* dirs[] = {"n", "ne", "e", "se", "s", "sw", "w", "nw"};
            // The five directions get a rising number of frames, for example 2, 3, 4, 5 and 6 when
            // asked for 2, so the total tells which one is in use.
            if (directional)
                for (int d = 0; d < 5; ++d) g->AddFrames("stand_peace", dirs[d], frames + d, 20, 20);
            else
                g->AddFrames("stand_peace", "s", frames, 20, 20);
            g->Ready();
            display.effects[id] = g;
        }
        return row;
    }
    // The fixture keeps a reference until teardown, so a magic outlives the test's own pointer. A
    // failed creation returns empty and is not kept.
    boost::shared_ptr<MagicObject> Make(const std::string& id, long loops = 0) {
        boost::shared_ptr<MagicObject> m = MakeMagicObject(id, loops);
        if (m) magics.push_back(m);
        return m;
    }
    boost::shared_ptr<CreatureView> MakeCreature(const std::string& resId, XPoint tile = XPoint(10, 10)) {
        boost::shared_ptr<CreatureView> v(new CreatureView);
        v->SetClassID(MIC_CREATURE);
        SCreateCreatureViewContext ctx;
        std::snprintf(ctx.ResID, sizeof ctx.ResID, "%s", resId.c_str());
        // An empty pointer tells the caller that creation failed. Only a creature that was created
        // is put on the map's tile.
        if (!v->Create(&ctx)) return {};
        v->NotifyTileChanged(tile, &map);
        return v;
    }
    // A creature "orc" of type 1, 120 pixels tall and 60 to its middle.
    boost::shared_ptr<CreatureView> MakeOrc() {
        CreatureTypeConfig& type = display.types[1];
        type.id = 1;
        // Negative offsets point upwards on the screen.
        type.heightOffset = -120;
        type.halfHeightOffset = -60;
        display.AddCreature("orc", 1);
        return MakeCreature("orc");
    }
    // The group starts without frames: the caller adds them and then calls Ready on it.
    boost::shared_ptr<TestAniGroup> AddGroup(const std::string& resId) {
        boost::shared_ptr<TestAniGroup> g(new TestAniGroup(resId, &draws));
        display.groups[resId] = g;
        return g;
    }
    // Starts the frames the way the map view and the first draw do.
    void Show(const boost::shared_ptr<MagicObject>& m) {
        // Entering the view comes first and the draw after it begins the frames at 0. The draw may
        // leave a record, so tests that count draws clear the list.
        m->OnEnterViewport(true);
        m->OnDraw(Canvas(), XPoint(0, 0), 4);
    }
    // Only a non-null address and not a real canvas. It may be passed through to the test groups,
    // which ignore it, but nothing may call a method on it.
    ICanvas* Canvas() { return reinterpret_cast<ICanvas*>(&draws); }
    static std::string Mark(const void* view) { return std::to_string(MakeMark(view)); }

    // Members are destroyed from the last to the first, so the magics, host, map and display all
    // go before the axis, and the axis before the clock.
    FakeClock clock;
    TimeAxis axis;
    MagicDisplayMgr display;
    MagicMapView map;
    std::vector<DrawCall> draws;
    ScriptTestHost host;
    std::vector<boost::shared_ptr<MagicObject>> magics;
};

}  // namespace magictest
