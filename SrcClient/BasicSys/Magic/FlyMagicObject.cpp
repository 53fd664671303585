/*
 * Creates effect views and drives projectiles through their flight. PlayFlyMagicObject makes a
 * projectile and calls Fly, which stores the path and starts a timer; each tick then runs FlyStep,
 * which moves the object toward the next path tile until it arrives, runs out of time or runs out
 * of points. Timing, animation and map position meet in one object: the flight timer is separate
 * from the inherited frame timer. Group requests do not fly at all but place standing effects
 * along a line.
 */
#include "Magic/FlyMagicObject.h"

#include <algorithm>

#include "Creature/ICreatureView.h"
#include "Display/DisplayConfig.h"
#include "IClientGlobal.h"
#include "IDisplayMgr.h"
#include "ITrace.h"
#include "MapView/Directions.h"
#include "ScriptCallbacks.h"
#include "memory/HeapMgr.h"

namespace {

// Can be null, so callers test the result before using it.
IMapView* Map() { return gp ? gp->GetMapView() : nullptr; }
bool EditorMode() { return gp && gp->IsEditorMode(); }

// T needs a default constructor and a Create taking an id and a loop count. The object is under
// shared ownership before Create runs, so a failed creation simply returns an empty pointer and
// the class is stamped on success alone.
template <class T>
boost::shared_ptr<T> MakeCreated(const std::string& id, long loops, enMapItemClassID cls) {
    boost::shared_ptr<T> object(new T());
    HeapMgr::GetInstance()->PushDeleteList(object);
    if (!object->Create(id, loops)) return {};
    object->SetClassID(cls);
    return object;
}

}  // namespace

boost::shared_ptr<MagicObject> MakeMagicObject(const std::string& id, long loops) {
    return MakeCreated<MagicObject>(id, loops, MIC_MAGIC_OBJECT);
}

boost::shared_ptr<FlyMagicObject> MakeFlyMagicObject(const std::string& id) {
    return MakeCreated<FlyMagicObject>(id, -1, MIC_MAGIC_OBJECT);
}

boost::shared_ptr<MagicObjectRain> MakeMagicObjectRain(const std::string& id) {
    return MakeCreated<MagicObjectRain>(id, -1, MIC_MAGIC_OBJECT);
}

// --- flight

FlyMagicObject::~FlyMagicObject() {
    // The timer was registered with this object's raw address, so it must be gone before the
    // object is.
    if (g_pTimeAxis) g_pTimeAxis->KillTimer(kFlyTimer, this);
}

// Without a map, or for an index outside the path, the result is (0, 0), which a caller cannot
// tell from a real point there.
XPoint FlyMagicObject::GetTargetWorld(long index) {
    IMapView* map = Map();
    if (!map || index < 0 || size_t(index) >= m_path.size()) return XPoint(0, 0);
    XPoint world;
    map->TileToWorld(m_path[size_t(index)], world);
    return world;
}

void FlyMagicObject::RaiseEnd() {
    if (!EditorMode()) ScriptCallbacks::OnFlyEffectEnd(static_cast<IAnimationView*>(this), m_magicId.c_str());
}

void FlyMagicObject::Fly(const FlyMagicInfo& info) {
    m_path = info.path;
    IMapView* map = Map();
    if (!map || m_path.size() < 2) {
        // Nothing would ever fly or end: say so and report the end now.
        if (g_pTrace)
            g_pTrace->TraceErrorLn("fly effect %s cannot fly: %s", m_magicId,
                                   std::string(map ? "path has fewer than two tiles" : "no map view"));
        RaiseEnd();
        return;
    }
    m_speed = info.speed;
    m_target = info.target;
    m_maxFlyTime = info.maxFlyTime;
    m_flyTime = 0;
    // The event tile is converted once, so each step can compare it with its own movement in world
    // coordinates.
    map->TileToWorld(XPoint(info.eventX, info.eventY), m_eventPos);
    m_eventReported = false;
    if (info.direction < 0) {
        m_turns = true;
    } else {
        m_turns = false;
        m_direction = info.direction;
    }
    m_endTile = m_path.back();
    map->TileToWorld(m_path.front(), m_startPos);
    Start(m_startPos);
    // Point 0 is where the flight starts, so the index moves past it before the first step.
    ++m_nextPoint;
    m_flying = true;
    if (g_pTimeAxis) {
        g_pTimeAxis->KillTimer(kFlyTimer, this);
        g_pTimeAxis->SetTimer(kFlyTimer, this, unsigned(m_stepInterval), "fly object", false);
    }
}

void FlyMagicObject::OnTimer(unsigned long id) {
    // Frame ticks go to the base class; a flight tick that arrives after the flight has ended is
    // dropped.
    if (id == kFrameTimer)
        MagicObject::OnTimer(id);
    else if (id == kFlyTimer && m_flying)
        FlyStep();
}

void FlyMagicObject::FlyStep() {
    // Needed for the map calls below, and it keeps the object alive when the map lets go of it at
    // the end.
    boost::shared_ptr<IMapItemView> self = GetSharedPtr();
    // Flight time counts steps, not the clock. At 20 ms a step and a limit of 6000, step 300 still
    // flies and step 301, at 6020, ends the flight.
    m_flyTime += m_stepInterval;
    const XPoint target = GetTargetWorld(m_nextPoint);
    const XPoint current = GetPreciseWorld();
    const XPoint next = GetNextPoint(current, target, m_speed);
    float rotation = m_drawCxt.rotation;
    long newDir = m_direction;
    // The heading is taken from the point about to be reached, not the current one, so it fits the
    // place where the object will next be drawn. Rotation takes precedence over turning by
    // direction.
    if (IsNeedRotationMagicObject())
        rotation = GetRotation(next, target);
    else if (IsDirMagicObject() && m_turns)
        newDir = GetDirection32(next, target);
    // m_tile is read before this step's move, so a path tile is ticked off on the step after it is
    // entered, and at most one is ticked off per step.
    if (size_t(m_nextPoint) < m_path.size() && m_tile == m_path[size_t(m_nextPoint)]) ++m_nextPoint;
    const bool finished =
        m_tile == m_endTile || float(m_flyTime) > m_maxFlyTime || size_t(m_nextPoint) >= m_path.size();
    IMapView* map = Map();
    if (!finished) {
        if (!EditorMode() && !m_eventReported) {
            // The test uses the upright box around the step, edges included, so the event may lie
            // beside the line. A step from (100, 100) to (116, 112) reports an event at (110,
            // 102).
            const XRect box(std::min(current.x, next.x), std::min(current.y, next.y), std::max(current.x, next.x),
                            std::max(current.y, next.y));
            if (m_eventPos.x >= box.left && m_eventPos.x <= box.right && m_eventPos.y >= box.top &&
                m_eventPos.y <= box.bottom) {
                // Set before the script is called, so the report cannot be repeated from within
                // the callback.
                m_eventReported = true;
                ScriptCallbacks::OnFlyEffectEventPos(static_cast<IAnimationView*>(this), m_magicId.c_str());
            }
        }
        if (IsNeedRotationMagicObject())
            SetRotation(rotation);
        else if (IsDirMagicObject() && newDir != m_direction)
            SetDirection(newDir);
        if (map) map->MoveItemByWorld(self, next);
        return;
    }
    m_flying = false;
    // A living target receives the follow-up effects itself; otherwise the ordinary ending of a
    // magic takes over.
    if (const boost::shared_ptr<ICreatureView> target = m_target.lock()) {
        if (m_config)
            for (const std::string& id : m_config->endEffects) target->CreateAttachObject(id, true, true, false, 0, -1.0f, 0);
    } else {
        OnMagicEnd();
    }
    // The end is reported before the final RemoveItem call, after the follow-ups have been dealt
    // with.
    RaiseEnd();
    if (g_pTimeAxis) g_pTimeAxis->KillTimer(kFlyTimer, this);
    if (map && self) map->RemoveItem(self);
}

// --- requests

boost::shared_ptr<FlyMagicObject> PlayFlyMagicObject(IDisplayMgr*, const FlyMagicInfo& info) {
    boost::shared_ptr<FlyMagicObject> fly = MakeFlyMagicObject(info.effectId);
    if (!fly) {
        if (g_pTrace) g_pTrace->TraceErrorLn("create effect %s falied!!", info.effectId);
        return fly;
    }
    fly->Fly(info);
    return fly;
}

void PlayFlyGroupMagicObject(IDisplayMgr* display, const FlyMagicGroupInfo& info) {
    const std::vector<std::string> ids = info.effectIds;
    const std::vector<XPoint> points = CreatEffcetPath(float(info.begin.x), float(info.begin.y), float(info.end.x),
                                                       float(info.end.y), info.walkDistance);
    const int dir = GetDirection32(info.begin, info.end);
    IMapView* map = Map();
    for (size_t i = 0; i < points.size(); ++i) {
        const std::string id = GetShowEffectMark(int(i), ids);
        boost::shared_ptr<IAnimationView> effect = display ? display->CreateMagicObject(id, info.loopCount) : nullptr;
        // One failed effect is traced and skipped, and the rest of the row is still placed.
        if (!effect) {
            if (g_pTrace) g_pTrace->TraceErrorLn("create effect %s falied!!", id);
            continue;
        }
        effect->SetDirection(dir);
        effect->Start(points[i]);
        if (map) map->MoveItemByWorld(effect, points[i]);
    }
}

// From (0, 0) to (6, 2) with a walk distance of 2, the steps visited have y values 0, 0, 1, 1, 1,
// 2, and every second one is kept: (1, 0), (3, 1) and (5, 2). The start is kept only for a
// distance of 1.
std::vector<XPoint> CreatEffcetPath(float x0, float y0, float x1, float y1, int walkDis) {
    std::vector<XPoint> points;
    if (walkDis < 1) return points;
    int dx = int(x1 - x0), dy = int(y1 - y0);
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    dx = std::abs(dx);
    dy = std::abs(dy);
    float x = x0, y = y0;
    int count = 0;
    auto keep = [&] {
        if (++count % walkDis == 0) points.push_back(XPoint(int(x), int(y)));
    };
    // The longer axis advances on every step and err decides when the shorter one follows. Equal
    // lengths take the second branch, and identical end points give no steps and an empty result.
    if (dx > dy) {
        int err = 2 * dy - dx;
        for (int k = 0; k < dx; ++k) {
            keep();
            if (err > 0) {
                y += float(sy);
                err += 2 * (dy - dx);
            } else {
                err += 2 * dy;
            }
            x += float(sx);
        }
    } else {
        int err = 2 * dx - dy;
        for (int k = 0; k < dy; ++k) {
            keep();
            if (err > 0) {
                x += float(sx);
                err += 2 * (dx - dy);
            } else {
                err += 2 * dx;
            }
            y += float(sy);
        }
    }
    return points;
}

std::string GetShowEffectMark(int index, std::vector<std::string> ids) {
    if (ids.empty()) return std::string();
    // Negative indexes also land on the last id: with two ids, both -1 and 5 give the second.
    if (index < 0 || size_t(index) >= ids.size()) index = int(ids.size()) - 1;
    return ids[size_t(index)];
}
