// The whole map stack of the sample data in one frame, drawn in the main loop's order: the
// map (terrain, the static objects of the sample map file written by
// samples/tools/make_sample_map.py, two creatures, a magic with particles), then the screen
// effects (a screen magic and a shader fade leaving a window clear). Saved as PNG, read
// back with libpng and checked at named pixels. The timer axis never fires, so the
// magics stay at frame 0 and the creatures at their standing frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "BasicClientGlobal.h"
#include "Creature/CreatureView.h"
#include "Display/DisplayMgr.h"
#include "Magic/MagicObject.h"
#include "MapView/MapView.h"
#include "ScreenEffect/ScreenEffect.h"
#include "SrcClient/BasicSys/SampleFrameSupport.h"
#include "SrcClient/BasicSys/ScreenEffect/ScreenEffectTestSupport.h"
#include "SrcKernel/Render/canvas/RenderTestSupport.h"
#include "SrcKernel/Render/texture/TextureFixtures.h"
#include "StaticObject/StaticObject.h"
#include "memory/HeapMgr.h"
#include "resource/PicResource.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

namespace {

const int kFrameW = 480, kFrameH = 320;
// Added to a screen point it gives the world point: screen (150, 100) shows the terrain at world
// (250, 150).
const XPoint kScroll(100, 50);  // the sample map view's scroll
// In screen coordinates. The map items and both rings lie inside it, so their expected colours are
// not scaled by the fade.
const XRect kWindow(60, 80, 400, 290);
// Outside the window the scene keeps 1 - 0.6 = 0.4 of its colour.
const float kFade = 0.6f;

// Answers the client's global queries from the DisplayMgr singleton. The map view is looked up on
// every call, so it follows SetMapView and ReleaseMapView; the axis is null until SetUp assigns
// it.
class SceneGlobal : public BasicClientGlobal {
public:
    IDisplayMgr* GetDisplayMgr() override { return DisplayMgr::GetInstance(); }
    IMapView* GetMapView() override { return DisplayMgr::GetInstance()->GetMapView(); }
    ITimeAxis* GetTimeAxis() override { return axis; }
    enGameInitState GetCurStage() override { return eGameInit_Running; }
    ITimeAxis* axis = nullptr;
};

// The colour left when black is blended over c and a share keep of c remains. Adding 0.5 rounds to
// nearest: a channel of 201 at keep 0.4 is 80.4 and gives 80. Alpha is set to 255 to match the
// comparison below.
gltest::Rgba Scaled(gltest::Rgba c, double keep) {
    return {int(c.r * keep + 0.5), int(c.g * keep + 0.5), int(c.b * keep + 0.5), 255};
}

class SceneGoldenFrameTest : public samplefix::SampleFrameTest {
protected:
    void SetUp() override {
        samplefix::SampleFrameTest::SetUp();
        if (IsSkipped()) return;
        savedAxis = g_pTimeAxis;
        // Both routes to the axis, g_pTimeAxis and gp->GetTimeAxis(), must lead to the same fake,
        // or some timers would end up elsewhere.
        g_pTimeAxis = &axis;
        global.axis = &axis;
        savedGlobal = gp;
        gp = &global;
    }
    void TearDown() override {
        if (!IsSkipped()) {
            ScreenEffectMgr::GetInstance()->Clear();
            // The view is null when a test stopped before SetMapView. Items leave the view before
            // it is released.
            if (MapView* view = static_cast<MapView*>(DisplayMgr::GetInstance()->GetMapView()))
                for (const boost::shared_ptr<IMapItemView>& item : placed) view->RemoveItem(item);
            placed.clear();
            DisplayMgr::GetInstance()->ReleaseMapView();
        }
        samplefix::SampleFrameTest::TearDown();
        if (!IsSkipped()) {
            // Put back only after the base TearDown, so whatever that releases still finds the
            // test's global and axis.
            gp = savedGlobal;
            g_pTimeAxis = savedAxis;
        }
    }
    // Creates an item of class cls and adds it to the tile under the world point. The result is
    // empty if creation, the cast to T or AddItem fails, and only an added item is recorded in
    // placed. The item is given a tile, not the exact point, so read its position back with
    // GetWorld.
    template <class T>
    boost::shared_ptr<T> Place(MapView* view, enMapItemClassID cls, SMapItemViewCreateContext& context,
                               const char* resId, const XPoint& world) {
        std::strncpy(context.ResID, resId, sizeof(context.ResID) - 1);
        boost::shared_ptr<T> item = boost::dynamic_pointer_cast<T>(DisplayMgr::GetInstance()->CreateItem(cls, &context));
        XPoint tile;
        view->WorldToTile(world, tile);
        if (!item || !view->AddItem(tile, item)) return {};
        placed.push_back(item);
        return item;
    }

    screenfxtest::FakeTimeAxis axis;
    SceneGlobal global;
    ITimeAxis* savedAxis = nullptr;
    IClientGlobal* savedGlobal = nullptr;
    // What TearDown has to take out of the view; a magic started directly must be pushed here by
    // hand.
    std::vector<boost::shared_ptr<IMapItemView>> placed;
};

TEST_F(SceneGoldenFrameTest, SampleSceneUnderAShaderFade) {
    if (!samplefix::CopySampleData(m_root + "/write")) GTEST_SKIP() << "BRISK_SOURCE_DIR not set";
    ASSERT_TRUE(StartSample(kFrameW, kFrameH));

    MapView* view = samplefix::MakeSampleMapView(kFrameW, kFrameH, "Data/Map/sample.map");
    ASSERT_TRUE(view);
    // From here on gp->GetMapView() returns this view, which the items and magics made below may
    // need.
    DisplayMgr::GetInstance()->SetMapView(view);
    // The file's statics: the tower on the tile under (330, 220), the rock on the one below.
    XPoint towerTile;
    view->WorldToTile(XPoint(330, 220), towerTile);
    const MapTile::ItemList& onTower = view->GetTile(towerTile)->GetItemList();
    const MapTile::ItemList& onRock = view->GetTile(XPoint(towerTile.x + 1, towerTile.y - 1))->GetItemList();
    ASSERT_EQ(onTower.size(), 1u);
    ASSERT_EQ(onRock.size(), 1u);
    // Copied out of the tile lists as shared pointers, so the later checks do not depend on the
    // lists staying unchanged.
    const boost::shared_ptr<IStaticView> tower = boost::dynamic_pointer_cast<IStaticView>(onTower[0]);
    const boost::shared_ptr<IStaticView> rock = boost::dynamic_pointer_cast<IStaticView>(onRock[0]);
    ASSERT_TRUE(tower && rock);
    EXPECT_EQ(tower->GetResID(), "tower");
    EXPECT_EQ(rock->GetResID(), "rock");
    ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
    // The creatures' pictures load inside RequestRes while this is on. The ready check below does
    // not look at the creatures, so without it they could be missing from the saved frame.
    loader->SetSyncLoadMode(true);
    boost::shared_ptr<CreatureView> creatures[2];
    const char* ids[2] = {"walker01", "guard01"};
    const XPoint at[2] = {XPoint(200, 200), XPoint(420, 230)};
    for (int i = 0; i < 2; ++i) {
        SCreateCreatureViewContext context;
        context.thingClass = gotNPC;
        creatures[i] = Place<CreatureView>(view, MIC_CREATURE, context, ids[i], at[i]);
        ASSERT_TRUE(creatures[i]) << ids[i];
        creatures[i]->SetDirection(CD_DOWN);
        creatures[i]->SetStandAction();
        creatures[i]->RequestRes();
    }
    // Off again, so the map pieces, statics and magics take the threaded path that the loop below
    // waits for.
    loader->SetSyncLoadMode(false);
    boost::shared_ptr<MagicObject> ring =
        boost::dynamic_pointer_cast<MagicObject>(DisplayMgr::GetInstance()->CreateMagicObject("ring", -1));
    ASSERT_TRUE(ring);
    // A world position; less the scroll it is screen (180, 240), inside the clear window.
    ASSERT_TRUE(ring->Start(XPoint(280, 290)));
    placed.push_back(ring);
    EXPECT_EQ(ring->GetAttachedParticle().size(), 1u) << "the row's particle file";

    ScreenEffectMgr* effects = ScreenEffectMgr::GetInstance();
    // A screen position, unaffected by the scroll.
    ASSERT_TRUE(effects->AddEffect("ring", XPoint(250, 90), true));
    ScreenEffectFadeContext fade;
    // Equal ends keep the alpha constant, so the frame does not depend on when it is drawn.
    fade.fromAlpha = fade.toAlpha = kFade;
    fade.window = kWindow;
    ASSERT_TRUE(effects->AddEffect(SET_FADE_SHADER, &fade, 1, true));
    // Magics and fades are kept in separate lists, so index 0 is the ring added above.
    const boost::shared_ptr<MagicObject> pinned = effects->GetMagics().at(0).magic;

    WCanvas screen;
    // The map comes first because the fade has to darken it. Both effects were added with true,
    // hence the same flag in OnDraw.
    auto draw = [&] {
        glClearColor(0, 0, 0, 1);
        engine::Director::getInstance()->beginFrame();
        view->OnDraw(&screen, nullptr);
        effects->OnDraw(&screen, true);
    };
    // The statics must also report a width: their resource object alone does not prove that the
    // picture is there.
    auto ready = [&] {
        auto loaded = [](const boost::shared_ptr<IStaticView>& s) {
            return s->GetResourceObject() && s->GetResourceObject()->GetWidth() > 0;
        };
        return samplefix::VisiblePiecesLoaded(*view) && loaded(tower) && loaded(rock) && ring->GetResourceObject() &&
               pinned->GetResourceObject();
    };
    // Each round draws, runs the loader's main-thread step and sleeps 2 ms. The limit of 500
    // rounds, at least a second of waiting, turns a failed load into a failed assert instead of a
    // hang.
    for (int frame = 0; frame < 500 && !ready(); ++frame) {
        draw();
        ResourceLoadThread::GetInstance()->CheckCreate();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(ready()) << "the sample pictures did not load";
    // ready() can turn true through the CheckCreate that follows a draw, so the last frame drawn
    // may still lack pictures.
    draw();
    const std::string png = gltest::TempPath("scene_golden.png");
    ASSERT_TRUE(engine::Director::getInstance()->getOpenGLView()->saveFrameToPng(png));

    const rendertest::PngPixels frame = rendertest::ReadPng(png);
    ASSERT_EQ(kFrameW, frame.width);
    ASSERT_EQ(kFrameH, frame.height);
    auto terrain = [](int sx, int sy) { return samplefix::TerrainAt(sx + kScroll.x, sy + kScroll.y); };
    // Uses the item's own world position, since Place handed over only a tile.
    auto screenOf = [&](const boost::shared_ptr<IMapItemView>& item) { return view->WorldToScreen(item->GetWorld()); };
    const XPoint t = screenOf(tower), w = screenOf(creatures[0]), g = screenOf(creatures[1]);
    // The magics' frame 0: a ring of radius 8 around the 48 x 48 frame's centre, the frame's
    // corner at the magic's place.
    const XPoint r = view->WorldToScreen(ring->GetPreciseWorld());
    const XPoint rc(r.x - ring->GetAnchor().x + 24, r.y - ring->GetAnchor().y + 24);
    // Already in screen coordinates, so unlike rc it needs no WorldToScreen.
    const XPoint pc(250 - pinned->GetAnchor().x + 24, 90 - pinned->GetAnchor().y + 24);
    const gltest::Rgba gold{250, 210, 80, 255};
    // Fragment centres sit half a pixel in: at x 64 the left band's distance is 4.5.
    const double band = kFade * (1.0 - 4.5 / 10);
    struct Named {
        const char* name;
        int x, y;
        gltest::Rgba want;
    };
    // Coordinates count from the top left. The rock is expected at the tower's own foot point,
    // which holds only if it is drawn after the tower. In the screen magic's ring, 8 below the
    // centre hits the line and 3 below still shows terrain.
    const Named points[] = {
        {"terrain inside the window is clear", 150, 100, terrain(150, 100)},
        {"terrain above the window is faded", 200, 40, Scaled(terrain(200, 40), 1.0 - kFade)},
        {"terrain right of the window is faded", 440, 200, Scaled(terrain(440, 200), 1.0 - kFade)},
        {"terrain below the window is faded", 30, 305, Scaled(terrain(30, 305), 1.0 - kFade)},
        {"the window's left edge is feathered", 64, 200, Scaled(terrain(64, 200), 1.0 - band)},
        {"tower top", t.x, t.y - 40, {240, 240, 240, 255}},
        {"rock over the tower's foot", t.x, t.y, {120, 120, 130, 255}},
        {"walker's body, facing down", w.x, w.y - 34, {80, 190, 80, 255}},
        {"guard's helmet", g.x, g.y - 39, {230, 200, 60, 255}},
        {"guard's body", g.x - 8, g.y - 24, {150, 60, 170, 255}},
        {"the ring on the map, below its centre", rc.x, rc.y + 8, gold},
        {"the screen magic's ring, below its centre", pc.x, pc.y + 8, gold},
        {"inside the screen magic's ring", pc.x, pc.y + 3, terrain(pc.x, pc.y + 3)},
    };
    for (const Named& p : points) {
        gltest::Rgba got = frame.At(p.x, p.y);
        got.a = 255;  // the fade's blend reaches the frame's alpha as well; only the colour shows
        EXPECT_TRUE(gltest::GlTest::Near(p.name, got, p.want, 4)) << p.x << "," << p.y;
    }
}

}  // namespace
