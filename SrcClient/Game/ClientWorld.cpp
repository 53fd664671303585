/*
 * Creates and releases the map view, plays the scene's music and moves the camera. LoadMap hands
 * the paths and a first viewport to the display manager, then starts the music named by the stored
 * environment id, so SetEnviID has to run before LoadMap for a new id to be heard. The camera code
 * holds no view of its own and asks the global for the current one on each call. UpdateCamera is
 * the repeated step: it works out positions from tick differences, in follow or glide mode.
 */
#include "ClientWorld.h"

#include <cmath>
#include <limits>

#include "Creature/ICreatureView.h"
#include "Crypt/DistanceService.h"
#include "IClientGlobal.h"
#include "IDisplayMgr.h"
#include "IMapView.h"
#include "IRenderSystem.h"
#include "ITrace.h"
#include "MapView/MapView.h"
#include "PerfTimer.h"
#include "ScriptCallbacks.h"
#include "Sound/ISoundEngine.h"
#include "StringUtil.h"
#include "TTick.h"

namespace {

// Looked up afresh on each use because loading and unloading a map replaces the view; a kept
// pointer could outlive it.
IMapView* MapViewOf() { return g_pGlobal ? g_pGlobal->GetMapView() : nullptr; }

// (larger side of the occupancy shape + 1) / 2; 0 without a shape.
int OccRadius(MapItem* item) {
    const OccupantTileDiamond* shape = item ? item->GetOccupantInfo() : nullptr;
    if (!shape) return 0;
    const int w = shape->GetHeader().width, h = shape->GetHeader().height;
    // A 3 by 2 shape gives (3 + 1) / 2 = 2 and a 1 by 1 shape gives 1, so even a single tile
    // shortens a distance.
    return ((w > h ? w : h) + 1) / 2;
}

float Length(const XPoint& a, const XPoint& b) {
    // Subtracting before the cast to float keeps short distances exact between large coordinates.
    const float dx = float(b.x - a.x), dy = float(b.y - a.y);
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// --- world

ClientWorld::ClientWorld() {}
ClientWorld::~ClientWorld() {}

std::string ClientWorld::MapPath(const std::string& mapFile) { return "Data/Map/" + mapFile; }

std::string ClientWorld::TerrainDir(const std::string& mapFile) {
    const std::string dir = "Data\\Terrain\\" + StringUtil::ExtractFileBaseName(mapFile) + "\\";
    // The terrain folder uses the base name of the map file, while MapPath keeps the name as
    // given. A base name containing "_Dungeons" yields an empty folder.
    return dir.find("_Dungeons") != std::string::npos ? std::string() : dir;
}

XRect ClientWorld::InitialViewport(const XPoint& position, const XSize& design) {
    XRect r;
    r.left = position.x - design.width / 2;
    r.top = position.y - design.height / 2;
    // Right and bottom come from left and top plus the full size, so an odd design size loses
    // nothing to the halving above.
    r.right = r.left + design.width;
    r.bottom = r.top + design.height;
    // Shifts the window instead of cutting it. With x = 100 and width 960, left is -380 and
    // becomes 0, and right becomes 960. The far edges are not limited, as the map size is not
    // known here.
    if (r.left < 0) {
        r.left = 0;
        r.right = design.width;
    }
    if (r.top < 0) {
        r.top = 0;
        r.bottom = design.height;
    }
    return r;
}

bool ClientWorld::LoadMap(const std::string& mapFile, XPoint position, const std::string&, long value, bool) {
    PerfTimer watch;
    ScriptCallbacks::BeginLoadMap(this);
    if (g_pTrace) g_pTrace->TraceLn("python BeginLoadMap %d ms", long(watch.GetMilliseconds()));
    // Reset after each trace, so the next figure covers its own phase only; the second one spans
    // view creation, music and camera.
    watch.Reset();
    if (!_CreateNewMap(0, 0, position, MapPath(mapFile), TerrainDir(mapFile), value, true)) return false;
    SetBackgoundMusic(m_enviId);
    if (g_pGlobal) g_pGlobal->SetCameraFollowCreature(0, 2000);
    if (g_pTrace) g_pTrace->TraceLn("load map %s %d ms", mapFile, long(watch.GetMilliseconds()));
    watch.Reset();
    ScriptCallbacks::EndLoadMap();
    if (g_pTrace) g_pTrace->TraceLn("Python  EndLoadMap %d ms", long(watch.GetMilliseconds()));
    return true;
}

bool ClientWorld::_CreateNewMap(long width, long height, const XPoint& position, const std::string& mapPath,
                                const std::string& terrainDir, long value, bool flag) {
    XRect viewport = InitialViewport(position, XGetOurDesignSize());
    MapCreateStruct cs;
    cs.width = width;
    cs.height = height;
    cs.mapFile = mapPath;
    cs.terrainDir = terrainDir;
    cs.flag = flag;
    cs.number = value;
    // Points at a local, so the record is good only until this method returns.
    cs.viewport = &viewport;
    IDisplayMgr* mgr = g_pGlobal ? g_pGlobal->GetDisplayMgr() : nullptr;
    if (!mgr || !mgr->CreateMapView(&cs)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("CCommonFunc LoadMap() [%s] failed!", mapPath);
        return false;
    }
    return true;
}

void ClientWorld::UnloadMap() {
    if (IDisplayMgr* mgr = g_pGlobal ? g_pGlobal->GetDisplayMgr() : nullptr) mgr->ReleaseMapView();
    if (m_music) {
        // Dropping the object as well as stopping it lets a later request for the same id start
        // again. The environment id is kept.
        m_music->Stop();
        m_music.reset();
    }
}

int ClientWorld::GetDistance(boost::shared_ptr<ICreatureView> a, boost::shared_ptr<ICreatureView> b) {
    if (!a || !b) return std::numeric_limits<int>::max();
    const int32_t d = DistanceService::Distance(a->GetTile(), b->GetTile());
    // Tested before the subtraction; otherwise the "no distance" value would shrink by the two
    // radii and look like a real one.
    if (d == std::numeric_limits<int32_t>::max()) return d;
    // A distance of 5 between a shape 3 wide and one 1 wide gives 5 - 2 - 1 = 2. Overlapping
    // reaches would go negative and count as 0.
    const int left = d - OccRadius(a.get()) - OccRadius(b.get());
    return left < 0 ? 0 : left;
}

void ClientWorld::SetBackgoundSoundPause(bool pause) {
    if (m_music) m_music->Pause(pause);
}

void ClientWorld::SetBackgoundMusic(const std::string& name) {
    // Asking for the track already held leaves it running from where it is, not restarted. Without
    // a sound engine the old track still stops and nothing replaces it.
    if (m_music && m_music->GetResID() == name) return;
    if (m_music) {
        m_music->Stop();
        m_music.reset();
    }
    ISoundEngine* sound = g_pGlobal ? g_pGlobal->GetSoundEngine() : nullptr;
    if (sound) m_music = sound->PlayXSound(name);
}

void ClientWorld::RestoreDefaultBackgroundMusic() { SetBackgoundMusic(m_enviId); }

XPoint ClientWorld::TitleToWorld(const XPoint& tile) {
    XPoint world(0, 0);
    if (IMapView* view = MapViewOf()) view->TileToWorld(tile, world);
    return world;
}

// --- camera

long long CameraControl::CurrentTick() { return XGetTickCount().ToInt64(); }

bool CameraControl::SetCameraMoveToPos(const XPoint& tile, long speed) {
    IMapView* view = MapViewOf();
    if (!view) return false;
    // Both checks come before any member changes, so a refused request leaves the current camera
    // movement as it was.
    if (!view->IsValidTile(tile)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("bad target tile %d %d", long(tile.x), long(tile.y));
        return false;
    }
    // A speed of 0 or less would never reach the target (or glide away from it).
    if (speed <= 0) {
        if (g_pTrace) g_pTrace->TraceErrorLn("SetCameraMoveToPos: speed %d is not above 0", speed);
        return false;
    }
    view->TileToWorld(tile, m_target);
    m_mode = 1;
    m_refTick = CurrentTick();
    m_speed = float(speed);
    // The glide is measured from this fixed start and tick, so irregular calls to UpdateCamera do
    // not add up rounding errors.
    m_start = view->GetCameraCenter();
    return true;
}

bool CameraControl::SetCameraFollowCreature(long creatureId, long speed) {
    m_mode = 0;
    m_creatureId = creatureId;
    m_speed = float(speed);
    m_refTick = CurrentTick();
    m_followState = 0;
    // The approach starts from where the view is centred now, so the switch to following causes no
    // jump.
    if (IMapView* view = MapViewOf()) m_cameraPoint = view->GetCameraCenter();
    return true;
}

boost::shared_ptr<ICreatureView> CameraControl::GetTargetCreatureView() {
    if (!g_pGlobal || !MapViewOf()) return {};
    return g_pGlobal->GetHero();
}

void CameraControl::ApproachCreature(boost::shared_ptr<ICreatureView> hero) {
    IMapView* view = MapViewOf();
    if (!view || !hero) return;
    // Read again on each call, since the hero may move while the camera approaches.
    m_target = hero->GetPreciseWorld();
    const float distance = m_cameraPoint == m_target ? 0.0f : Length(m_cameraPoint, m_target);
    // Within 3 units the camera counts as arrived, and UpdateCamera then follows the hero's screen
    // position directly.
    if (distance < 3.0f) {
        m_followState = 1;
        m_cameraPoint = m_target;
    } else {
        const long long now = CurrentTick();
        float step = m_speed * float(now - m_refTick) / 1000.0f;
        // Returns without touching m_refTick, so the time adds up. At speed 50, 16 ms gives 0.8
        // and waits; 32 ms gives 1.6 and moves.
        if (step < 1.0f) return;
        m_refTick = now;
        // Prevents overshooting the hero when much time has passed.
        if (step > distance) step = distance;
        m_cameraPoint = GetNextPoint(m_cameraPoint, m_target, step);
    }
    view->ScrollToCenter(view->WorldToScreen(m_cameraPoint));
}

void CameraControl::UpdateCamera() {
    IMapView* view = MapViewOf();
    if (!view) return;
    if (m_mode == 0) {
        boost::shared_ptr<ICreatureView> hero = GetTargetCreatureView();
        if (!hero) return;
        if (m_followState == 0)
            ApproachCreature(hero);
        else
            view->ScrollToCenter(hero->GetScreenPrecisePosition());
        return;
    }
    // Once there, nothing more is scrolled; the mode stays 1, so the camera rests here until a new
    // command.
    if (view->GetCameraCenter() == m_target) return;
    const float distance = Length(m_start, m_target);
    float step = m_speed * float(CurrentTick() - m_refTick) / 1000.0f;
    if (step > distance) step = distance;
    // For a distance of 500 at speed 1000, 250 ms gives a step of 250, half the way; from 500 ms
    // on the exact target is used. A zero distance also takes the target, so GetNextPoint is not
    // asked for a direction between equal points.
    const XPoint at = step >= distance ? m_target : GetNextPoint(m_start, m_target, step);
    view->ScrollToCenter(view->WorldToScreen(at));
}
