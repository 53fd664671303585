#pragma once
// Creatures on the stepped clock: a real timer axis on a clock that moves only when told,
// the real embedded script host recording the events that reach Python, a display
// manager holding the test's tables and part groups, and a map view that registers moves.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Creature/CreatureView.h"
#include "Engine/Ref.h"
#include "Engine/SpriteFrame.h"
#include "Engine/Texture.h"
#include "IDisplayMgr.h"
#include "ScriptCallbacks.h"
#include "ScriptMark.h"
#include "SrcClient/BasicSys/Map/FakeMapView.h"
#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"
#include "TimeAxis.h"
#include "XDrawCxt.h"
#include "anim/AniGroup.h"
#include "support/ScriptTestHost.h"

namespace creaturetest {

// One draw of a part: where, which frame, and with which context.
struct DrawCall {
    std::string part;
    int x, y;
    long action, dir;
    int frame;
    int alpha;
    WPixel colour;
    float scale;
};

// A ready group whose frames are filed from sheet keys over an empty texture; its draws
// are recorded instead of reaching GL.
class TestAniGroup : public AniGroup {
public:
    TestAniGroup(const std::string& name, std::vector<DrawCall>* log) : AniGroup(name, name), m_log(log) {
        engine::AutoreleaseScope scope;
        m_texture.Reset(engine::Texture::create());
    }
    // `count` frames of `action`/`dir` ("run_peace", "e"), each w x h in an untrimmed box.
    void AddFrames(const std::string& action, const std::string& dir, int count, int w = 40, int h = 70,
                   float offsetX = 0, float offsetY = 0, int untrimmedW = 200, int untrimmedH = 160) {
        engine::AutoreleaseScope scope;
        for (int k = 0; k < count; ++k) {
            engine::SpriteFrame* f = engine::SpriteFrame::create(
                m_texture.Get(), engine::Rect(0, 0, float(w), float(h)), false, engine::Vec2(offsetX, offsetY),
                engine::Size(float(untrimmedW), float(untrimmedH)));
            FileFrame(action + "/" + dir + "/" + std::to_string(k), f);
        }
    }
    void Ready() { SetResourceState(RS_READY); }
    void Draw(ICanvas*, int x, int y, long action, long dir, int frame, XDrawCxt* cxt, bool) override {
        if (m_log)
            m_log->push_back(DrawCall{GetName(), x, y, action, dir, frame, cxt ? cxt->alpha : -1,
                                      cxt ? cxt->color : WPixel(), cxt ? cxt->scaleX : 0.0f});
    }

private:
    std::vector<DrawCall>* m_log;
};

class TestDisplayMgr : public IDisplayMgr {
public:
    boost::shared_ptr<IMapItemView> CreateItem(enMapItemClassID, basic_buffer&) override { return {}; }
    const CreatureTypeConfig* GetCreatureTypeConfig(long type) const override {
        auto it = types.find(type);
        return it == types.end() ? nullptr : &it->second;
    }
    CreatureViewConfig* GetCreaturveViewConfig(const std::string& resId) override {
        auto it = creatures.find(resId);
        return it == creatures.end() ? nullptr : &it->second;
    }
    const FrameDrawOrder& GetFrameSort(long type, int action, int dir, unsigned char frame) override {
        auto it = orders.find(MakeKey(action, dir, frame) + (static_cast<unsigned long>(type) << 24));
        if (it != orders.end()) return it->second;
        static FrameDrawOrder plain = [] {
            FrameDrawOrder o;
            for (int k = 0; k < 4; ++k) o.order[k] = int8_t(k);
            return o;
        }();
        return plain;
    }
    boost::shared_ptr<AniGroup> RequestAniGroup(const std::string& resId) override {
        ++requests[resId];
        auto it = groups.find(resId);
        return it == groups.end() ? boost::shared_ptr<AniGroup>() : it->second;
    }
    using IDisplayMgr::AddCreature;
    // A creature "resId" of type `type` whose body is the part "resId_body".
    CreatureViewConfig& AddCreature(const std::string& resId, long type) {
        CreatureViewConfig& c = creatures[resId];
        c.resId = resId;
        c.creatureType = type;
        c.parts[0].resId = resId + "_body";
        if (!types.count(type)) types[type].id = type;
        return c;
    }

    std::map<long, CreatureTypeConfig> types;
    std::map<std::string, CreatureViewConfig> creatures;
    std::map<unsigned long, FrameDrawOrder> orders;
    std::map<std::string, boost::shared_ptr<AniGroup>> groups;
    std::map<std::string, int> requests;
};

// Registers items on their tiles and answers a path set by the test.
class WalkMapView : public FakeMapView {
public:
    WalkMapView() { coord.Create(64 * 64, 32 * 64); }
    bool MoveItem(const XPoint& tile, boost::shared_ptr<IMapItemView> item) override {
        if (!item) return false;
        moves.push_back(tile);
        item->NotifyTileChanged(tile, this);
        return true;
    }
    // Registers the item on the tile under the point, offset to the point.
    bool MoveItemByWorld(boost::shared_ptr<IMapItemView> item, const XPoint& world) override {
        if (!item) return false;
        XPoint tile, base;
        coord.WorldToTile(world, tile);
        item->NotifyTileChanged(tile, this);
        coord.TileToWorld(tile, base);
        item->SetTileOffset(XPoint(world.x - base.x, world.y - base.y));
        return true;
    }
    const std::vector<XPoint>* FindPath(const XPoint& from, const XPoint& to, PathFinderStat&) override {
        searches.push_back({from, to});
        return path.empty() ? nullptr : &path;
    }
    std::vector<XPoint> moves;
    std::vector<XPoint> path;
    std::vector<std::pair<XPoint, XPoint>> searches;
};

class CreatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pTimeAxis = &axis;
        ASSERT_TRUE(axis.Create(7500, 10, true));
        axis.OnCheck();
        host.services.timeAxis = &axis;
        host.services.displayMgr = &display;
        host.services.mapView = &map;
        host.RecordKeys({"OnObjKeyFrame", "OnObjAniEnd", "OnHeroArrive", "OnActionComplete"});
        ASSERT_TRUE(host.Start());
    }
    void TearDown() override {
        views.clear();
        g_pTimeAxis = nullptr;
    }

    // A timer first fires one slot after its interval; this takes up that slot.
    void Settle() { Run(10); }
    // Moves the clock by `ms` in steps of 10 ms, checking the axis at each.
    void Run(int ms) {
        for (int t = 0; t < ms; t += 10) {
            clock.Advance(10);
            axis.OnCheck();
        }
    }

    boost::shared_ptr<TestAniGroup> AddGroup(const std::string& resId) {
        boost::shared_ptr<TestAniGroup> g(new TestAniGroup(resId, &draws));
        display.groups[resId] = g;
        return g;
    }

    // A created creature placed on `tile`; null when Create fails.
    boost::shared_ptr<CreatureView> Make(const std::string& resId, enMapItemClassID cls = MIC_CREATURE,
                                         XPoint tile = XPoint(10, 10), bool fadeIn = false) {
        boost::shared_ptr<CreatureView> v(new CreatureView);
        v->SetClassID(cls);
        SCreateCreatureViewContext ctx;
        std::snprintf(ctx.ResID, sizeof ctx.ResID, "%s", resId.c_str());
        ctx.fadeIn = fadeIn ? 1 : 0;
        if (!v->Create(&ctx)) return {};
        v->NotifyTileChanged(tile, &map);
        views.push_back(v);
        return v;
    }

    // Any non-null canvas: the recording groups never touch it.
    ICanvas* Canvas() { return reinterpret_cast<ICanvas*>(&draws); }

    static std::string Mark(const boost::shared_ptr<CreatureView>& v) {
        return std::to_string(MakeMark(static_cast<const IMapItemView*>(v.get())));
    }

    FakeClock clock;
    TimeAxis axis;
    TestDisplayMgr display;
    WalkMapView map;
    std::vector<DrawCall> draws;
    ScriptTestHost host;
    std::vector<boost::shared_ptr<CreatureView>> views;
};

}  // namespace creaturetest
