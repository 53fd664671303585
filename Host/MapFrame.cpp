/*
 * Makes the sample map view, puts two static objects on it and saves the first frame for which all
 * pictures are present. CreateSampleMapView hands the new view to the display manager, so its
 * callers finish with ReleaseMapView instead of releasing the view themselves. DrawMapFrame
 * repeats drawing and loading until FrameReady agrees or its rounds run out.
 */
#include "MapFrame.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Display/DisplayMgr.h"
#include "Engine/Director.h"
#include "IRenderSystem.h"
#include "ITrace.h"
#include "MapView/MapView.h"
#include "StaticObject/StaticObject.h"
#include "WCanvas.h"
#include "resource/PicResource.h"
#include "resource/ResourceLoadThread.h"

namespace {

const int kWidth = 480;
const int kHeight = 320;

// Gives null both when the object cannot be made and when the map does not take it at that tile.
boost::shared_ptr<IMapItemView> PlaceStatic(MapView* view, const char* resId, const XPoint& tile) {
    SStaticObjectCreateContext context;
    std::strncpy(context.ResID, resId, sizeof(context.ResID) - 1);
    boost::shared_ptr<IMapItemView> item = DisplayMgr::GetInstance()->CreateItem(MIC_STATIC_OBJECT, &context);
    if (item && !view->AddItem(tile, item)) item.reset();
    return item;
}

// Every piece the viewport shows, and both objects' pictures.
bool FrameReady(MapView* view, const boost::shared_ptr<IMapItemView>& a, const boost::shared_ptr<IMapItemView>& b);

// A null item fails the cast and is never ready. An object that could not be placed therefore
// keeps DrawMapFrame from saving anything.
bool PictureReady(const boost::shared_ptr<IMapItemView>& item) {
    boost::shared_ptr<IStaticView> s = boost::dynamic_pointer_cast<IStaticView>(item);
    return s && s->GetResourceObject() && s->GetResourceObject()->GetWidth() > 0;
}

bool FrameReady(MapView* view, const boost::shared_ptr<IMapItemView>& a, const boost::shared_ptr<IMapItemView>& b) {
    const TerrainLayerRenderer& t = view->GetTerrainRenderer();
    // The right and bottom edges are exclusive, hence the - 1. With the viewport at (100, 50) and
    // 480 x 320 in size, columns 0 to 579 / 256 = 2 and rows 0 to 369 / 256 = 1 are checked, six
    // pieces. Without the - 1 a bottom of 512 would ask for a third row that a map 512 high does
    // not have.
    const XRect v = view->GetViewportRect();
    const int w = 256;  // the sample's piece size
    for (int row = v.top / w; row <= (v.bottom - 1) / w; ++row)
        for (int col = v.left / w; col <= (v.right - 1) / w; ++col)
            if (!t.GetPieces()[size_t(row * t.GetPiecesAcross() + col)].pic.lock()) return false;
    return PictureReady(a) && PictureReady(b);
}

}  // namespace

MapView* CreateSampleMapView(IRenderSystem* rs, const std::string& mapFile) {
    // The buffer is made once and kept by the render system, so a second map view uses the one
    // already there.
    if (!rs->GetTerrainBufferCanvas()) rs->CreateTerrainBufferCanvas(kWidth, kHeight);
    MapView* view = new MapView();
    MapCreateStruct cs;
    cs.width = 1024;
    cs.height = 512;
    cs.mapFile = mapFile;
    cs.terrainDir = "Data/Terrain/sample/";
    XRect viewport(0, 0, kWidth, kHeight);
    // Points at a local, so it is good only until this function returns.
    cs.viewport = &viewport;
    if (!view->Create(&cs)) {
        view->Release();
        std::printf("brisk_host: the sample map could not be made\n");
        return nullptr;
    }
    DisplayMgr::GetInstance()->SetMapView(view);
    view->ScrollViewport(100, 50);
    return view;
}

bool DrawMapFrame(IRenderSystem* rs, const std::string& png) {
    MapView* view = CreateSampleMapView(rs);
    if (!view) return false;
    XPoint tower;
    view->WorldToTile(XPoint(330, 220), tower);
    boost::shared_ptr<IMapItemView> a = PlaceStatic(view, "tower", tower);
    // The rock stands one tile further in x and one less in y than the tower.
    boost::shared_ptr<IMapItemView> b = PlaceStatic(view, "rock", XPoint(tower.x + 1, tower.y - 1));

    // Frames of the main loop: the map view requests, the loader loads, CheckCreate
    // makes the textures; the last frame is saved.
    engine::GLView* gl = engine::Director::getInstance()->getOpenGLView();
    WCanvas screen;
    bool saved = false;
    // At most 300 rounds with 5 ms of sleep each, about 1.5 seconds. If the frame is not ready by
    // then, no file is written and the result is false.
    for (int frame = 0; frame < 300; ++frame) {
        engine::Director::getInstance()->beginFrame();
        view->OnDraw(&screen, nullptr);
        if (FrameReady(view, a, b)) {
            saved = gl && gl->saveFrameToPng(png);
            break;
        }
        // Runs after the check, so new textures go through another OnDraw before FrameReady looks
        // again and the frame is saved.
        ResourceLoadThread::GetInstance()->CheckCreate();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (g_pTrace) g_pTrace->TraceLn("host map frame: %d static objects", long(bool(a)) + long(bool(b)));
    DisplayMgr::GetInstance()->ReleaseMapView();
    return saved;
}
