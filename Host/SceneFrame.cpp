/*
 * Assembles a complete scene, runs it through a frame loop until its resources are in, saves one
 * frame as PNG and takes the scene down again. DrawSceneFrame points the global service pointers
 * at a SceneGlobal, through which the sample script loads the map and creates its items. The
 * script answers with integer marks, which RunSceneScript turns into the shared pointers of a
 * Scene. DrawScene then ticks the time axis, draws and polls the loader. Cleanup takes the items
 * off the map before the view is released, and the former globals come back at the end.
 */
#include "SceneFrame.h"

#include <Python.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "BasicClientGlobal.h"
#include "Creature/CreatureView.h"
#include "Display/DisplayMgr.h"
#include "Engine/Director.h"
#include "FileSystem/IoServer.h"
#include "ITimeAxis.h"
#include "ITrace.h"
#include "Goods/GoodsArticle.h"
#include "Magic/MagicObject.h"
#include "MapFrame.h"
#include "MapView/MapView.h"
#include "ScreenEffect/ScreenEffect.h"
#include "ScriptFrame.h"
#include "ScriptMark.h"
#include "StaticObject/StaticObject.h"
#include "WCanvas.h"
#include "particle/AniParticle.h"
#include "resource/ResourceLoadThread.h"
#include "script/ScriptUpdateManager.h"

namespace {

// Answers empty when the creation, the cast to CreatureView or the placement on the tile fails.
// The view must not be null; CreateObjModel checks that before it calls.
boost::shared_ptr<CreatureView> PlaceCreature(IMapView* view, int id, const std::string& resId, const XPoint& tile) {
    SCreateCreatureViewContext context;
    std::strncpy(context.ResID, resId.c_str(), sizeof(context.ResID) - 1);
    context.scriptObjId = id;
    context.thingClass = gotNPC;
    boost::shared_ptr<CreatureView> c =
        boost::dynamic_pointer_cast<CreatureView>(DisplayMgr::GetInstance()->CreateItem(MIC_CREATURE, &context));
    if (!c || !view->AddItem(tile, c)) return {};
    c->SetStandAction();
    // The body loads at once, so the first frames show it.
    ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
    // The loader is shared by everything that loads, so its mode is saved and put back; without
    // that, later requests would load synchronously too and hold up the frame loop.
    const bool mode = loader->GetLoadMode();
    loader->SetSyncLoadMode(true);
    c->RequestRes();
    loader->SetSyncLoadMode(mode);
    return c;
}

// Works like PlaceCreature, but the request goes out in whatever mode the loader is in, so the
// goods may appear some frames later. Ready doesn't wait for them.
boost::shared_ptr<IMapItemView> PlaceGoods(IMapView* view, int id, const std::string& resId, const XPoint& tile) {
    SCreateArticleContext context;
    std::strncpy(context.ResID, resId.c_str(), sizeof(context.ResID) - 1);
    context.scriptObjId = id;
    context.thingClass = gotItem;
    boost::shared_ptr<IMapItemView> goods = DisplayMgr::GetInstance()->CreateItem(MIC_GOODS, &context);
    if (!goods || !view->AddItem(tile, goods)) return {};
    goods->RequestRes();
    return goods;
}

// The shell's services the map items, the screen effects and the sample scene script
// reach through gp: the scene change loads the sample map, and the items the script
// creates are kept here until the frame is drawn.
class SceneGlobal : public BasicClientGlobal {
public:
    explicit SceneGlobal(IRenderSystem* rs) : m_rs(rs) {}
    IIoServer* GetIoServer() override { return IoServer::GetInstance(); }
    IScriptUpdateManager* GetScriptManager() override { return ScriptUpdateManager::GetInstance(); }
    IDisplayMgr* GetDisplayMgr() override { return DisplayMgr::GetInstance(); }
    IMapView* GetMapView() override { return DisplayMgr::GetInstance()->GetMapView(); }
    ITimeAxis* GetTimeAxis() override { return g_pTimeAxis; }
    ITrace* GetTrace() override { return g_pTrace; }
    IScript* GetScript() override { return HostScript(); }
    enGameInitState GetCurStage() override { return eGameInit_Running; }
    // The items of the former scene are dropped before the new map view is made. A map that can't
    // be made leaves view null, and CreateObjModel then answers empty. The file name comes without
    // its folder: "sample.map" becomes "Data/Map/sample.map".
    void ChangeScene(const std::string& mapFile, const XPoint&, const std::string&, long, bool) override {
        items.clear();
        view = CreateSampleMapView(m_rs, "Data/Map/" + mapFile);
    }
    boost::shared_ptr<IMapItemView> CreateObjModel(enThing_Class thingClass, int id, const std::string& resId,
                                                   const XPoint& tile, const std::string&) override {
        if (!view) return {};
        boost::shared_ptr<IMapItemView> item;
        // Players and NPCs take the same path and both become creatures of class gotNPC. A class
        // that matches neither branch leaves item empty, and nothing is stored.
        if (thingClass == gotPlayer || thingClass == gotNPC)
            item = PlaceCreature(view, id, resId, tile);
        else if (thingClass == gotItem)
            item = PlaceGoods(view, id, resId, tile);
        if (item) items.push_back(item);
        return item;
    }

    // A plain pointer that doesn't own the view: DrawSceneFrame ends it through
    // DisplayMgr::ReleaseMapView. Null until ChangeScene has run.
    MapView* view = nullptr;
    std::vector<boost::shared_ptr<IMapItemView>> items;

private:
    IRenderSystem* m_rs;
};

// The parts that BuildScene checks, Ready waits for and DrawSceneFrame takes down. An empty
// pointer means the part is missing, and view is a copy of the pointer in SceneGlobal.
struct Scene {
    MapView* view = nullptr;
    boost::shared_ptr<IMapItemView> tower, rock, goods;
    boost::shared_ptr<CreatureView> walker, guard;
    boost::shared_ptr<MagicObject> ring;
};

// Answers the first static object in the tile's item list, or empty when there is none.
boost::shared_ptr<IMapItemView> StaticOn(MapView* view, const XPoint& tile) {
    for (const boost::shared_ptr<MapItem>& item : view->GetTile(tile)->GetItemList())
        if (item && item->GetClassID() == MIC_STATIC_OBJECT) return boost::dynamic_pointer_cast<IMapItemView>(item);
    return {};
}

// A resource object alone isn't enough: its width must be above zero. An empty pointer or an item
// of another type fails the cast and counts as not loaded.
bool Loaded(const boost::shared_ptr<IMapItemView>& item) {
    boost::shared_ptr<IStaticView> s = boost::dynamic_pointer_cast<IStaticView>(item);
    return s && s->GetResourceObject() && s->GetResourceObject()->GetWidth() > 0;
}

// The magic needs its own resource and at least one attached particle, each with its system. An
// empty particle list means "not yet", so the loop below can't pass by having nothing to check.
bool Loaded(MagicObject& magic) {
    if (!magic.GetResourceObject() || magic.GetAttachedParticle().empty()) return false;
    for (ParticleInfo& p : magic.GetAttachedParticle())
        if (!p.particle || !p.particle->GetSystem()) return false;
    return true;
}

// Dereferences the view and the ring, so it may be called only after BuildScene has answered true.
bool Ready(const Scene& s) {
    const TerrainLayerRenderer& t = s.view->GetTerrainRenderer();
    const XRect v = s.view->GetViewportRect();
    const int w = 256;  // the sample's piece size
    // Visits the terrain pieces under the viewport. At (100, 50) with 480 x 320 the columns run
    // from 100 / 256 = 0 to 579 / 256 = 2 and the rows from 0 to 369 / 256 = 1, six pieces in all.
    // The - 1 keeps the edges exclusive: a right edge of 512 ends at column 1. Pieces are stored
    // row by row, and one whose picture can't be locked isn't ready.
    for (int row = v.top / w; row <= (v.bottom - 1) / w; ++row)
        for (int col = v.left / w; col <= (v.right - 1) / w; ++col)
            if (!t.GetPieces()[size_t(row * t.GetPiecesAcross() + col)].pic.lock()) return false;
    const std::vector<ScreenEffectMgr::MagicObjectInfo>& pinned = ScreenEffectMgr::GetInstance()->GetMagics();
    return Loaded(s.tower) && Loaded(s.rock) && Loaded(*s.ring) && !pinned.empty() && Loaded(*pinned[0].magic);
}

// The marks the sample scene script answered: walker, guard, goods and ring.
bool RunSceneScript(Scene& s) {
    IScript* script = HostScript();
    if (!script) return false;
    PyObjectPtr result = script->RunFunction("HostScene.py", "build", PyObjectPtr());
    // A mark stays 0 when the answer is no tuple of four or its item is no integer. A lookup that
    // answers null leaves that Scene member empty, and BuildScene reports the gap.
    long long marks[4] = {0, 0, 0, 0};
    {
        // Python objects may be touched only while the GIL is held. The tuple's items are borrowed
        // references, so they need no release.
        PyGILState_STATE gil = PyGILState_Ensure();
        PyObject* value = result;
        if (value && PyTuple_Check(value) && PyTuple_GET_SIZE(value) == 4)
            for (Py_ssize_t k = 0; k < 4; ++k) {
                PyObject* item = PyTuple_GET_ITEM(value, k);
                if (PyLong_Check(item)) marks[k] = PyLong_AsLongLong(item);
            }
        // PyLong_AsLongLong sets an error on overflow; left pending, it would surface in some
        // later, unrelated Python call.
        if (PyErr_Occurred()) PyErr_Clear();
        PyGILState_Release(gil);
    }
    auto creature = [](long long mark) {
        IMapItemView* item = LookupMarkAs<IMapItemView>(static_cast<intptr_t>(mark), "IMapItemView");
        return item ? boost::dynamic_pointer_cast<CreatureView>(item->GetSharedPtr()) : boost::shared_ptr<CreatureView>();
    };
    s.walker = creature(marks[0]);
    s.guard = creature(marks[1]);
    if (IMapItemView* goods = LookupMarkAs<IMapItemView>(static_cast<intptr_t>(marks[2]), "IMapItemView"))
        s.goods = goods->GetSharedPtr();
    if (IAnimationView* ring = LookupMarkAs<IAnimationView>(static_cast<intptr_t>(marks[3]), "IAnimationView"))
        s.ring = boost::dynamic_pointer_cast<MagicObject>(ring->GetSharedPtr());
    // True says only that a script host was there, not that the parts were made.
    return true;
}

// Everything placed and started; false (after a line on stdout) when a part is missing.
bool BuildScene(SceneGlobal& global, Scene& s) {
    // The sample script loads the map and puts the creatures, goods and the magic on it.
    const bool ran = RunSceneScript(s);
    s.view = global.view;
    if (!ran || !s.view) {
        std::printf("brisk_host: the sample scene script made no map%s\n", ran ? "" : " (no script host)");
        return false;
    }
    // The map file places the tower and the rock below it.
    XPoint tower;
    s.view->WorldToTile(XPoint(330, 220), tower);
    s.tower = StaticOn(s.view, tower);
    // If the tower stands on tile (10, 5), the rock is looked up on (11, 4).
    s.rock = StaticOn(s.view, XPoint(tower.x + 1, tower.y - 1));
    if (s.ring) s.ring->PlayAni(true);

    ScreenEffectMgr* effects = ScreenEffectMgr::GetInstance();
    ScreenEffectFadeContext fade;
    // Start and end alpha are equal, so the fade holds one strength instead of changing over its
    // lifetime.
    fade.fromAlpha = fade.toAlpha = 0.6f;
    fade.lifetime = 60;
    fade.window = XRect(60, 80, 400, 290);
    fade.shaderKind = 0;
    const bool pinned = effects->AddEffect("ring", XPoint(250, 90), true);
    const bool faded = bool(effects->AddEffect(SET_FADE_SHADER, &fade, 1, true));
    // The chain stops at the first missing part, so a single name is printed even when several are
    // absent.
    const char* missing = !s.tower || !s.rock ? "static object from Data/Map/sample.map"
                          : !s.walker || !s.guard ? "a creature"
                          : !s.goods ? "goods on the ground"
                          : !s.ring ? "the magic \"ring\" on the map"
                          : !pinned ? "the screen magic \"ring\""
                          : !faded ? "the screen fade"
                                   : nullptr;
    if (missing) std::printf("brisk_host: the sample scene has no %s\n", missing);
    return !missing;
}

bool DrawScene(SceneGlobal& global, Scene& s, const std::string& png) {
    if (!BuildScene(global, s)) return false;
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* gl = director->getOpenGLView();
    WCanvas screen;
    int readyFrames = 0;
    // The sleeps alone allow about 6.4 seconds (400 x 16 ms) for loading before the scene is given
    // up.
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
    SceneGlobal global(rs);
    IClientGlobal* previous = gp;
    IClientGlobal* previousGlobal = g_pGlobal;
    // From here both globals point at a local object, so they must be put back before it goes out
    // of scope. DrawScene keeps its early returns to itself, so each of them still reaches the
    // cleanup below.
    gp = g_pGlobal = &global;
    Scene s;
    const bool saved = DrawScene(global, s, png);
    if (g_pTrace)
        g_pTrace->TraceLn("host scene frame: %d screen effects, %d screen magics",
                          long(ScreenEffectMgr::GetInstance()->GetEffects().size()),
                          long(ScreenEffectMgr::GetInstance()->GetMagics().size()));
    ScreenEffectMgr::GetInstance()->Clear();
    if (s.ring) s.ring->PlayAni(false);
    // Without a map there is nothing to take down. The items are removed while the view still
    // exists, and only then is it released. The tower and the rock came with the map file and
    // aren't removed one by one.
    if (s.view) {
        for (const boost::shared_ptr<IMapItemView>& item : {boost::shared_ptr<IMapItemView>(s.walker),
                                                            boost::shared_ptr<IMapItemView>(s.guard), s.goods,
                                                            boost::shared_ptr<IMapItemView>(s.ring)})
            if (item) s.view->RemoveItem(item);
        DisplayMgr::GetInstance()->ReleaseMapView();
    }
    global.items.clear();
    gp = previous;
    g_pGlobal = previousGlobal;
    return saved;
}
