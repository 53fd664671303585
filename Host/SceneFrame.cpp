#include "SceneFrame.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "BasicClientGlobal.h"
#include "Creature/CreatureView.h"
#include "Display/DisplayMgr.h"
#include "Engine/Director.h"
#include "ITimeAxis.h"
#include "ITrace.h"
#include "Magic/MagicObject.h"
#include "MapFrame.h"
#include "MapView/MapView.h"
#include "ScreenEffect/ScreenEffect.h"
#include "StaticObject/StaticObject.h"
#include "WCanvas.h"
#include "particle/AniParticle.h"
#include "resource/ResourceLoadThread.h"

namespace {

// The shell's services the map items and the screen effects reach through gp.
class SceneGlobal : public BasicClientGlobal {
public:
    IDisplayMgr* GetDisplayMgr() override { return DisplayMgr::GetInstance(); }
    IMapView* GetMapView() override { return DisplayMgr::GetInstance()->GetMapView(); }
    ITimeAxis* GetTimeAxis() override { return g_pTimeAxis; }
    ITrace* GetTrace() override { return g_pTrace; }
    enGameInitState GetCurStage() override { return eGameInit_Running; }
};

struct Scene {
    MapView* view = nullptr;
    boost::shared_ptr<IMapItemView> tower, rock;
    boost::shared_ptr<CreatureView> walker, guard;
    boost::shared_ptr<MagicObject> ring;
};

boost::shared_ptr<CreatureView> PlaceCreature(MapView* view, const char* resId, const XPoint& world, enCreatureDir dir) {
    SCreateCreatureViewContext context;
    std::strncpy(context.ResID, resId, sizeof(context.ResID) - 1);
    context.thingClass = gotNPC;
    boost::shared_ptr<CreatureView> c =
        boost::dynamic_pointer_cast<CreatureView>(DisplayMgr::GetInstance()->CreateItem(MIC_CREATURE, &context));
    XPoint tile;
    view->WorldToTile(world, tile);
    if (!c || !view->AddItem(tile, c)) return {};
    c->SetDirection(dir);
    c->SetStandAction();
    c->RequestRes();
    return c;
}

boost::shared_ptr<IMapItemView> StaticOn(MapView* view, const XPoint& tile) {
    for (const boost::shared_ptr<MapItem>& item : view->GetTile(tile)->GetItemList())
        if (item && item->GetClassID() == MIC_STATIC_OBJECT) return boost::dynamic_pointer_cast<IMapItemView>(item);
    return {};
}

bool Loaded(const boost::shared_ptr<IMapItemView>& item) {
    boost::shared_ptr<IStaticView> s = boost::dynamic_pointer_cast<IStaticView>(item);
    return s && s->GetResourceObject() && s->GetResourceObject()->GetWidth() > 0;
}

bool Loaded(MagicObject& magic) {
    if (!magic.GetResourceObject() || magic.GetAttachedParticle().empty()) return false;
    for (ParticleInfo& p : magic.GetAttachedParticle())
        if (!p.particle || !p.particle->GetSystem()) return false;
    return true;
}

bool Ready(const Scene& s) {
    const TerrainLayerRenderer& t = s.view->GetTerrainRenderer();
    const XRect v = s.view->GetViewportRect();
    const int w = 256;  // the sample's piece size
    for (int row = v.top / w; row <= (v.bottom - 1) / w; ++row)
        for (int col = v.left / w; col <= (v.right - 1) / w; ++col)
            if (!t.GetPieces()[size_t(row * t.GetPiecesAcross() + col)].pic.lock()) return false;
    const std::vector<ScreenEffectMgr::MagicObjectInfo>& pinned = ScreenEffectMgr::GetInstance()->GetMagics();
    return Loaded(s.tower) && Loaded(s.rock) && Loaded(*s.ring) && !pinned.empty() && Loaded(*pinned[0].magic);
}

// Everything placed and started; false (after a line on stdout) when a part is missing.
bool BuildScene(IRenderSystem* rs, Scene& s) {
    // The map file places the tower and the rock below it.
    s.view = CreateSampleMapView(rs, "Data/Map/sample.map");
    if (!s.view) return false;
    XPoint tower;
    s.view->WorldToTile(XPoint(330, 220), tower);
    s.tower = StaticOn(s.view, tower);
    s.rock = StaticOn(s.view, XPoint(tower.x + 1, tower.y - 1));
    // Both bodies load at once, so the first frames show them.
    ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
    const bool mode = loader->GetLoadMode();
    loader->SetSyncLoadMode(true);
    s.walker = PlaceCreature(s.view, "walker01", XPoint(200, 200), CD_DOWN);
    s.guard = PlaceCreature(s.view, "guard01", XPoint(420, 230), CD_DOWN);
    loader->SetSyncLoadMode(mode);
    s.ring = boost::dynamic_pointer_cast<MagicObject>(DisplayMgr::GetInstance()->CreateMagicObject("ring", -1));
    if (s.ring && !s.ring->Start(XPoint(280, 290))) s.ring.reset();
    if (s.ring) s.ring->PlayAni(true);

    ScreenEffectMgr* effects = ScreenEffectMgr::GetInstance();
    ScreenEffectFadeContext fade;
    fade.fromAlpha = fade.toAlpha = 0.6f;
    fade.lifetime = 60;
    fade.window = XRect(60, 80, 400, 290);
    fade.shaderKind = 0;
    const bool pinned = effects->AddEffect("ring", XPoint(250, 90), true);
    const bool faded = bool(effects->AddEffect(SET_FADE_SHADER, &fade, 1, true));
    const char* missing = !s.tower || !s.rock ? "static object from Data/Map/sample.map"
                          : !s.walker || !s.guard ? "a creature"
                          : !s.ring ? "the magic \"ring\" on the map"
                          : !pinned ? "the screen magic \"ring\""
                          : !faded ? "the screen fade"
                                   : nullptr;
    if (missing) std::printf("brisk_host: the sample scene has no %s\n", missing);
    return !missing;
}

bool DrawScene(IRenderSystem* rs, Scene& s, const std::string& png) {
    if (!BuildScene(rs, s)) return false;
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* gl = director->getOpenGLView();
    WCanvas screen;
    int readyFrames = 0;
    for (int frame = 0; frame < 400; ++frame) {
        if (g_pTimeAxis) g_pTimeAxis->OnCheck();
        director->beginFrame();
        s.view->OnDraw(&screen, nullptr);                       // "mapview ondraw"
        ScreenEffectMgr::GetInstance()->OnDraw(&screen, true);  // "full_screen"
        director->endFrame();
        // Some frames once loaded, so the particles have spread.
        if (Ready(s) && ++readyFrames == 30) return gl && gl->saveFrameToPng(png);
        ResourceLoadThread::GetInstance()->CheckCreate();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    std::printf("brisk_host: the sample scene did not load\n");
    return false;
}

}  // namespace

bool DrawSceneFrame(IRenderSystem* rs, const std::string& png) {
    SceneGlobal global;
    IClientGlobal* previous = gp;
    gp = &global;
    Scene s;
    const bool saved = DrawScene(rs, s, png);
    if (g_pTrace)
        g_pTrace->TraceLn("host scene frame: %d screen effects, %d screen magics",
                          long(ScreenEffectMgr::GetInstance()->GetEffects().size()),
                          long(ScreenEffectMgr::GetInstance()->GetMagics().size()));
    ScreenEffectMgr::GetInstance()->Clear();
    if (s.ring) s.ring->PlayAni(false);
    if (s.view) {
        for (const boost::shared_ptr<IMapItemView>& item : {boost::shared_ptr<IMapItemView>(s.walker),
                                                            boost::shared_ptr<IMapItemView>(s.guard),
                                                            boost::shared_ptr<IMapItemView>(s.ring)})
            if (item) s.view->RemoveItem(item);
        DisplayMgr::GetInstance()->ReleaseMapView();
    }
    gp = previous;
    return saved;
}
