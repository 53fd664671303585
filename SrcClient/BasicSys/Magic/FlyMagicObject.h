#pragma once
// Projectiles: a magic that flies from tile to tile along a path, reports once when it
// passes its event position and reports its end; and the requests that start them.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "Magic/MagicObject.h"

class ICreatureView;
class IDisplayMgr;

// One flight request from the scripts.
struct FlyMagicInfo {
    std::string effectId;
    boost::shared_ptr<ICreatureView> target;
    float speed = 20.0f;            // pixels per step
    float maxFlyTime = 6000.0f;     // ms
    int direction = -1;             // -1 turns along the way, else a fixed 32-way direction
    int eventX = 0, eventY = 0;     // tile of the event report
    std::vector<XPoint> path;       // tiles, first the start
};

// A row of effects along a line.
struct FlyMagicGroupInfo {
    XPoint begin;
    XPoint end;
    int walkDistance = 2;
    int loopCount = 0;
    std::vector<std::string> effectIds;
};

class FlyMagicObject : public MagicObject {
public:
    static constexpr unsigned long kFlyTimer = 11;

    ~FlyMagicObject() override;
    void OnTimer(unsigned long id) override;

    // Starts the flight. Without a map view or with fewer than two path tiles nothing can
    // fly: the refusal is traced and the end is reported at once.
    void Fly(const FlyMagicInfo& info);
    XPoint GetTargetWorld(long index);

    bool IsFlying() const { return m_flying; }
    int GetFlyTime() const { return m_flyTime; }
    size_t GetNextPointIndex() const { return size_t(m_nextPoint); }

private:
    void FlyStep();
    void RaiseEnd();

    boost::weak_ptr<ICreatureView> m_target;  // a target that goes ends the flight as a missing one
    float m_speed = 0.0f;
    float m_maxFlyTime = 0.0f;
    XPoint m_startPos;
    int32_t m_flyTime = 0;
    int32_t m_stepInterval = 20;
    XPoint m_endTile;
    bool m_turns = true;
    XPoint m_eventPos;
    bool m_eventReported = false;
    std::vector<XPoint> m_path;
    int32_t m_nextPoint = 0;
    bool m_flying = false;
};

typedef boost::shared_ptr<FlyMagicObject> FlyMagicObjectPtr;

// The factory of effect views: each made under shared ownership with deferred deletion,
// created from its magic row, stamped with its class; none for an unknown id.
boost::shared_ptr<MagicObject> MakeMagicObject(const std::string& id, long loops);
boost::shared_ptr<FlyMagicObject> MakeFlyMagicObject(const std::string& id);
boost::shared_ptr<MagicObjectRain> MakeMagicObjectRain(const std::string& id);

// Makes a flying magic for the request and starts its flight; none for an unknown id.
boost::shared_ptr<FlyMagicObject> PlayFlyMagicObject(IDisplayMgr* display, const FlyMagicInfo& info);
// Places one started effect on every point of the row, all facing the row's direction.
void PlayFlyGroupMagicObject(IDisplayMgr* display, const FlyMagicGroupInfo& info);
// The points of a row: a Bresenham walk from (x0, y0) toward (x1, y1) keeping every
// walkDis-th step; the end point is never included. A walk distance below 1 gives none.
std::vector<XPoint> CreatEffcetPath(float x0, float y0, float x1, float y1, int walkDis);
// The id for point `index` of a row: the last id for points past the list; "" for none.
std::string GetShowEffectMark(int index, std::vector<std::string> ids);
