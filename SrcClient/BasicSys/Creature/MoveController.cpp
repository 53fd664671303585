/*
 * Walks a creature along a list of tiles, driven by a timer. Move stores the path, sets a velocity
 * for each direction and starts the first step. Each tick then runs MoveStep, which places the
 * creature by elapsed time and, close to the step's end, calls StartMoveToNextTile. That prepares
 * the next step or, once the path is used up, stops the timer, turns the creature and tells the
 * scripts. A step index of -1 means no walk, and Create must supply the view before a walk can
 * start.
 */
#include "Creature/MoveController.h"

#include <cmath>
#include <cstdlib>

#include "Creature/CreatureServices.h"
#include "Creature/CreatureView.h"
#include "IMapView.h"
#include "ITrace.h"
#include "Map/PathFinder.h"
#include "MapView/Directions.h"
#include "ScriptCallbacks.h"

MoveController::MoveController()
    : m_view(nullptr),
      m_stepIndex(-1),
      m_finalDir(CD_NONE),
      m_changeDir(true),
      m_stepDuration(0),
      m_stepLength(0),
      m_velocity{},
      m_speed(0) {}

// Timers are registered with this object's address, so they must be gone before it is.
MoveController::~MoveController() { CreatureServices::KillAllTimer(this); }

// The view is kept as a plain pointer and is not owned.
bool MoveController::Create(CreatureView* view) {
    m_view = view;
    m_path.clear();
    m_stepIndex = -1;
    m_changeDir = true;
    m_stepStart = TTick();
    m_stepDuration = 0;
    return true;
}

void MoveController::Turn(enCreatureDir dir) {
    if (m_view != nullptr) m_view->SetDirection(dir);
}

// Fills world units per tick for the eight directions. For s = 100, w is 0.064 and h is 0.032, so
// a sideways walk covers 64 units in 1000 ticks. The diagonal rows are cut to 0.7 for MIC_CREATURE
// and to 0.5 for other classes.
void MoveController::FillVelocity(float s) {
    const float f = (m_view != nullptr && m_view->GetClassID() == MIC_CREATURE) ? 0.7f : 0.5f;
    const float w = 64.0f * s / 100000.0f;
    const float h = 32.0f * s / 100000.0f;
    const float table[8][2] = {{0, -h},        {w * f, -h * f}, {w, 0},  {w * f, h * f},
                               {0, h},         {-w * f, h * f}, {-w, 0}, {-w * f, -h * f}};
    for (int d = 0; d < 8; ++d) {
        m_velocity[d][0] = table[d][0];
        m_velocity[d][1] = table[d][1];
    }
}

void MoveController::RecalculateSpeed() { FillVelocity(static_cast<float>(m_speed)); }

// Derives the speed that makes the whole path last the given time. The path includes the start
// tile, so it has one step fewer than points.
void MoveController::CaclculateCompleteMove(const std::vector<XPoint>& path, long time) {
    const size_t n = path.size() > 0 ? path.size() - 1 : 0;
    float perStep = 0.0f;
    if (n > 0) {
        if (m_view != nullptr && m_view->GetClassID() == MIC_CREATURE_3) {
            perStep = static_cast<float>(time) / static_cast<float>(n);
        } else if (n > 1) {
            float weights = 0.0f;
            for (size_t k = 0; k < n; ++k) {
                const XPoint& a = path[k];
                const XPoint& b = path[k + 1];
                // A step along one tile axis counts 0.707 and one that changes both coordinates
                // counts 1. Three of the first and one of the second weigh 3.121, so a time of
                // 3121 gives 1000 per full step and a speed of 100.
                weights += (a.x == b.x || a.y == b.y) ? 0.707f : 1.0f;
            }
            perStep = static_cast<float>(time) / weights;
        } else {
            perStep = static_cast<float>(time);
        }
    }
    // Written as a negation so that a NaN is caught along with zero and negative values. The
    // velocity is then zero and the walk holds.
    if (!(perStep > 0.0f)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("MoveController: walk time %d for %d steps gives no speed", time, long(n));
        FillVelocity(0.0f);
        return;
    }
    FillVelocity(static_cast<float>(static_cast<int>(100000.0f / perStep)));
}

// Speed 0 ends a running walk. Any other change takes effect at the next step, because the current
// step keeps the duration it started with.
void MoveController::SetSpeed(long speed) {
    if (speed == m_speed) return;
    m_speed = speed;
    if (speed == 0) StopMove();
    RecalculateSpeed();
}

// Uses the direction the view faces now, so a turn must come before this call.
void MoveController::GetCurSpeed(float& x, float& y) const {
    x = y = 0.0f;
    if (m_view == nullptr) return;
    const int dir = m_view->GetDirection();
    if (dir < 0 || dir > 7) return;
    x = m_velocity[dir][0];
    y = m_velocity[dir][1];
}

XPoint MoveController::GetMoveTargetTile() const { return m_path.empty() ? XPoint(0, 0) : m_path.back().tile; }

XPoint MoveController::GetCurrentTile() const {
    if (m_stepIndex < 0 || static_cast<size_t>(m_stepIndex) >= m_path.size()) return XPoint(0, 0);
    return m_path[static_cast<size_t>(m_stepIndex)].tile;
}

// Facing dir is still applied when there is nothing to walk, either because the creature is on the
// tile or because no path was found.
XPoint MoveController::MoveTo(const XPoint& tile, enCreatureDir dir, long time) {
    IMapView* map = CreatureServices::MapView();
    if (m_view == nullptr || map == nullptr) return XPoint(0, 0);
    if (tile == m_view->GetTile()) {
        StopMove();
        Turn(dir);
        return XPoint(0, 0);
    }
    PathFinderStat stat;
    stat.SetHeroDefault();
    const std::vector<XPoint>* found = map->FindPath(m_view->GetTile(), tile, stat);
    if (found == nullptr || found->empty()) {
        StopMove();
        Turn(dir);
        return XPoint(0, 0);
    }
    const std::vector<XPoint> path(*found);  // the finder reuses its buffer
    Move(&path, dir, time);
    return path.back();
}

bool MoveController::Move(const std::vector<XPoint>* path, enCreatureDir dir, long time) {
    if (path == nullptr || path->size() < 2 || m_view == nullptr) return false;
    IMapView* map = CreatureServices::MapView();
    m_stepStart = TTick();
    m_finalDir = dir;
    m_stepIndex = -1;
    if (m_view->IsInStatueStatus()) m_view->StopStatueEffect();
    m_path.clear();
    if (time != 0)
        CaclculateCompleteMove(*path, time);
    else
        RecalculateSpeed();
    // If the creature is not on the path's first tile, it is put there at once and the walk starts
    // from that tile.
    const XPoint first = path->front();
    if (first != m_view->GetTile() && map != nullptr) {
        map->MoveItem(first, m_view->GetSharedPtr());
        Turn(dir);
    }
    // Starts at 1 because the first point is where the creature already stands.
    for (size_t k = 1; k < path->size(); ++k) {
        PathPoint p;
        p.tile = (*path)[k];
        if (map != nullptr) map->TileToWorld(p.tile, p.world);
        m_path.push_back(p);
    }
    StartMoveToNextTile();
    if (m_path.empty()) return true;  // arrived at once
    // Clears the timer of an earlier walk, so one timer drives the new one.
    CreatureServices::KillAllTimer(this);
    CreatureServices::ResetTimer(kTimerId, this, kIntervalMs, "move");
    return true;
}

void MoveController::StopMove() {
    if (m_path.empty() && m_stepIndex == -1) return;
    m_stepIndex = -1;
    m_stepDuration = 0;
    m_stepStart = TTick();
    m_path.clear();
    CreatureServices::KillAllTimer(this);
}

void MoveController::StartMoveToNextTile() {
    if (m_view == nullptr) return;
    ++m_stepIndex;
    if (static_cast<size_t>(m_stepIndex) >= m_path.size()) {
        m_moveOverTick = XGetTickCount();
        // The walk is cleared before the scripts hear of the arrival, and the callback comes last,
        // so a new walk begun from it is not wiped out here.
        StopMove();
        Turn(m_finalDir);
        ScriptCallbacks::OnHeroArrive(static_cast<const IMapItemView*>(m_view));
        return;
    }
    const PathPoint& next = m_path[static_cast<size_t>(m_stepIndex)];
    m_stepTo = next.world;
    // Starts from the precise position, not the tile's centre, so the remainder of the previous
    // step causes no jump.
    m_stepFrom = m_view->GetPreciseWorld();
    const enCreatureDir d = static_cast<enCreatureDir>(GetDirection(m_stepFrom, m_stepTo));
    // Must precede GetCurSpeed, which picks the velocity by facing direction.
    if (m_changeDir && m_view->GetDirection() != d) Turn(d);
    const int dx = m_stepTo.x - m_stepFrom.x;
    const int dy = m_stepTo.y - m_stepFrom.y;
    m_stepLength = static_cast<int>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
    float vx = 0.0f, vy = 0.0f;
    GetCurSpeed(vx, vy);
    const float v = std::sqrt(vx * vx + vy * vy);
    ITimeAxis* axis = CreatureServices::TimeAxis();
    const long slowDown = axis != nullptr ? axis->GetSlowDownTimers() : 0;
    if (v > 0.0f) {
        // A length of 64 at 0.064 per tick takes 1000 ticks; with a slow-down of 1 it takes 2000.
        m_stepDuration = static_cast<int>(static_cast<float>(m_stepLength) / v * static_cast<float>(slowDown + 1));
    } else {
        // No velocity (speed 0 or no direction): the step never progresses.
        m_stepDuration = 0;
        if (g_pTrace) g_pTrace->TraceErrorLn("MoveController: no velocity in direction %d, the walk holds", long(m_view->GetDirection()));
    }
    m_stepStart = XGetTickCount();
}

void MoveController::OnTimer(unsigned long id) {
    if (id == kTimerId) MoveStep();
}

void MoveController::MoveStep() {
    IMapView* map = CreatureServices::MapView();
    if (map == nullptr || m_stepIndex == -1 || m_view == nullptr) return;
    float dist = static_cast<float>(m_stepLength);
    if (m_stepDuration > 0) {
        // Position follows from the time since the step began, not from a sum of ticks, so late
        // timer calls do not slow the walk. The distance is capped at the step's length to avoid
        // overshooting.
        const float elapsed = static_cast<float>(XGetTickCount() - m_stepStart);
        dist = elapsed / static_cast<float>(m_stepDuration) * static_cast<float>(m_stepLength);
        if (dist > static_cast<float>(m_stepLength)) dist = static_cast<float>(m_stepLength);
    } else if (m_stepLength > 0) {
        return;  // a step of positive length with no duration makes no progress
    }
    const XPoint p = GetNextPoint(m_stepFrom, m_stepTo, dist);
    XPoint tile;
    map->WorldToTile(p, tile);
    const XPoint world = m_view->GetWorld();
    // Within 2 units on both axes counts as arrived, which absorbs rounding.
    if (std::abs(p.x - m_stepTo.x) <= 2 && std::abs(p.y - m_stepTo.y) <= 2) {
        boost::shared_ptr<IMapItemView> self = m_view->GetSharedPtr();
        map->MoveItem(tile, self);
        if (CreatureActionState* state = m_view->GetCurrentActionState()) state->UpdateSound();
        const XPoint moved = m_view->GetWorld();
        // The move to the new tile changes the world position, so the offset is worked out again
        // from it to keep the creature at p. This must happen before the next step reads the
        // precise position.
        m_view->SetTileOffset(XPoint(p.x - moved.x, p.y - moved.y));
        StartMoveToNextTile();
        return;
    }
    m_view->SetTileOffset(XPoint(p.x - world.x, p.y - world.y));
}
