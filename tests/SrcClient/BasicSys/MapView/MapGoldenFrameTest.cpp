// One frame of the sample map (samples/Data: its terrain and two static objects from the
// sample static table) drawn through the engine stand-in, loaded by the background
// loader, saved as PNG and checked by pixels at named points.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Display/DisplayMgr.h"
#include "MapView/MapView.h"
#include "SrcClient/BasicSys/SampleFrameSupport.h"
#include "SrcKernel/Render/canvas/RenderTestSupport.h"
#include "SrcKernel/Render/texture/TextureFixtures.h"
#include "StaticObject/StaticObject.h"
#include "memory/HeapMgr.h"
#include "resource/PicResource.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

namespace {

// Builds a 480 x 320 view of the sample map, places a tower and a rock made by the display
// manager, and keeps drawing frames until terrain pieces and pictures have arrived. One more frame
// is then drawn, saved and read back. Its pixels are compared with fixed picture colours or with
// the terrain colour computed for the same world point, so wrong scrolling, draw order or
// transparency shows up as a wrong colour at a named point.
const int kFrameW = 480, kFrameH = 320;

using samplefix::TerrainAt;

class MapGoldenFrameTest : public samplefix::SampleFrameTest {
protected:
    boost::shared_ptr<IMapItemView> Static(const char* resId) {
        SStaticObjectCreateContext context;
        std::strncpy(context.ResID, resId, sizeof(context.ResID) - 1);
        return DisplayMgr::GetInstance()->CreateItem(MIC_STATIC_OBJECT, &context);
    }
};

TEST_F(MapGoldenFrameTest, SampleMapTerrainAndStaticObjects) {
    if (!samplefix::CopySampleData(m_root + "/write")) GTEST_SKIP() << "BRISK_SOURCE_DIR not set";
    ASSERT_TRUE(StartSample(kFrameW, kFrameH));

    MapView* view = samplefix::MakeSampleMapView(kFrameW, kFrameH);  // viewport (100, 50) - (580, 370)
    ASSERT_TRUE(view);

    // The rock stands one tile below the tower and covers its foot.
    boost::shared_ptr<IMapItemView> tower = Static("tower"), rock = Static("rock");
    ASSERT_TRUE(tower && rock);
    XPoint towerTile;
    view->WorldToTile(XPoint(330, 220), towerTile);
    ASSERT_TRUE(view->AddItem(towerTile, tower));
    // One step up in x together with one step down in y puts the rock 32 pixels lower on the
    // screen, which the assertion below confirms before any pixel depends on it.
    ASSERT_TRUE(view->AddItem(XPoint(towerTile.x + 1, towerTile.y - 1), rock));
    const XPoint t = view->WorldToScreen(tower->GetWorld());
    ASSERT_EQ(t.y + 32, view->WorldToScreen(rock->GetWorld()).y);

    // Frames of the main loop until the pieces and both pictures are ready.
    WCanvas screen;
    // Terrain is asked first, then both pictures. A resource object may exist before its picture
    // has arrived, so a width above 0 is the sign that it is loaded.
    auto ready = [&] {
        if (!samplefix::VisiblePiecesLoaded(*view)) return false;
        auto pic = [](const boost::shared_ptr<IMapItemView>& i) {
            boost::shared_ptr<PicResource> p = boost::dynamic_pointer_cast<IStaticView>(i)->GetResourceObject();
            return p && p->GetWidth() > 0;
        };
        return pic(tower) && pic(rock);
    };
    // Drawing and CheckCreate have to repeat, because loading goes on in the background between
    // frames. The sleeps alone give it about a second (500 x 2 ms) before the assertion below
    // gives up.
    for (int frame = 0; frame < 500 && !ready(); ++frame) {
        glClearColor(0, 0, 0, 1);
        engine::Director::getInstance()->beginFrame();
        view->OnDraw(&screen, nullptr);
        ResourceLoadThread::GetInstance()->CheckCreate();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(ready()) << "the sample pictures did not load";
    // The last frame of the loop was drawn before ready() answered true and may lack a picture, so
    // the frame to be saved is drawn afresh.
    glClearColor(0, 0, 0, 1);
    engine::Director::getInstance()->beginFrame();
    view->OnDraw(&screen, nullptr);
    const std::string png = gltest::TempPath("mapview_golden.png");
    ASSERT_TRUE(engine::Director::getInstance()->getOpenGLView()->saveFrameToPng(png));
    view->Release();

    const rendertest::PngPixels frame = rendertest::ReadPng(png);
    ASSERT_EQ(kFrameW, frame.width);
    ASSERT_EQ(kFrameH, frame.height);
    // Screen to world for this viewport: screen (50, 30) is world (150, 80).
    auto terrain = [](int sx, int sy) { return TerrainAt(sx + 100, sy + 50); };
    struct Named {
        const char* name;
        int x, y;
        gltest::Rgba want;
    };
    const Named points[] = {
        {"piece 1, light square", 50, 30, terrain(50, 30)},
        {"piece 1, dark square", 10, 10, terrain(10, 10)},
        {"piece 2", 200, 50, terrain(200, 50)},
        {"piece 7, dark square", 430, 250, terrain(430, 250)},
        {"piece 6 across the row seam", 300, 220, terrain(300, 220)},
        {"tower top", t.x, t.y - 40, {240, 240, 240, 255}},
        {"tower body", t.x - 10, t.y - 20, {200, 40, 40, 255}},
        {"rock drawn over the tower's foot", t.x, t.y, {120, 120, 130, 255}},
        {"rock's clear corner shows the terrain", t.x - 15, t.y - 7, terrain(t.x - 15, t.y - 7)},
        {"beside the tower", t.x + 14, t.y - 30, terrain(t.x + 14, t.y - 30)},
    };
    // These are the world points behind "piece 1, light square" and "piece 2". With equal colours
    // there, a piece drawn in the other's place would pass unnoticed.
    EXPECT_FALSE(TerrainAt(150, 80).r == TerrainAt(300, 100).r) << "pieces differ";
    for (const Named& p : points) EXPECT_TRUE(Near(p.name, frame.At(p.x, p.y), p.want)) << p.x << "," << p.y;
}

}  // namespace
