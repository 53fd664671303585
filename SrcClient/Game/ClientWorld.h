#pragma once
// The world: loads and unloads the map view between the scripts' "BeginLoadMap" and
// "EndLoadMap", keeps the scene's environment id and plays its background music.
#include <string>

#include <boost/shared_ptr.hpp>

#include "ITimeAxis.h"
#include "XGeometry.h"

class ICreatureView;
class ISoundObject;

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif
class IClientWorld {
public:
    virtual void UnloadMap() = 0;
    // Tiles between two creatures less the reach of both; the largest int when either
    // is missing.
    virtual int GetDistance(boost::shared_ptr<ICreatureView> a, boost::shared_ptr<ICreatureView> b) = 0;
    virtual void SetBackgoundSoundPause(bool pause) = 0;
    virtual void SetBackgoundMusic(const std::string& name) = 0;
    virtual void RestoreDefaultBackgroundMusic() = 0;
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// The creation record of a map view, as the map view reads it.
struct MapCreateStruct;

class ClientWorld : public IClientWorld, public ITimerSink {
public:
    ClientWorld();
    virtual ~ClientWorld();
    virtual XPoint TitleToWorld(const XPoint& tile);
    void OnTimer(unsigned long) override {}

    bool Create() { return true; }
    // Loads "Data/Map/<mapFile>" centred on a world point; false (traced) when no view
    // results, with music and camera untouched.
    bool LoadMap(const std::string& mapFile, XPoint position, const std::string& environmentId, long value, bool);
    void UnloadMap() override;
    void Release() { UnloadMap(); }
    void SetEnviID(const std::string& id) { m_enviId = id; }
    const std::string& GetEnviID() const { return m_enviId; }

    int GetDistance(boost::shared_ptr<ICreatureView> a, boost::shared_ptr<ICreatureView> b) override;
    void SetBackgoundSoundPause(bool pause) override;
    void SetBackgoundMusic(const std::string& name) override;
    void RestoreDefaultBackgroundMusic() override;
    // The music playing now; empty when none.
    boost::shared_ptr<ISoundObject> GetBackgroundMusic() const { return m_music; }

    // The map path and terrain folder of a map file.
    static std::string MapPath(const std::string& mapFile);
    static std::string TerrainDir(const std::string& mapFile);
    // The first view of a map centred on a world point: the design size, moved inside
    // the map's top-left corner.
    static XRect InitialViewport(const XPoint& position, const XSize& design);

private:
    bool _CreateNewMap(long width, long height, const XPoint& position, const std::string& mapPath,
                       const std::string& terrainDir, long value, bool flag);

    boost::shared_ptr<ISoundObject> m_music;
    std::string m_enviId;
};

// Keeps the map view centred: follows the hero (approach, then locked on) or glides to
// a tile and stops there. Steps are functions of the tick count.
class CameraControl {
public:
    bool SetCameraMoveToPos(const XPoint& tile, long speed);
    bool SetCameraFollowCreature(long creatureId, long speed);
    boost::shared_ptr<ICreatureView> GetTargetCreatureView();
    void ApproachCreature(boost::shared_ptr<ICreatureView> hero);
    void UpdateCamera();

    int GetMode() const { return m_mode; }
    int GetFollowState() const { return m_followState; }
    XPoint GetTarget() const { return m_target; }
    XPoint GetCameraPoint() const { return m_cameraPoint; }
    float GetSpeed() const { return m_speed; }

private:
    int m_mode = 0;         // 0 follow the hero, 1 glide to a point
    int m_followState = 0;  // 0 approaching, 1 locked on
    XPoint m_target;
    XPoint m_start;
    XPoint m_cameraPoint;
    long m_creatureId = 0;
    long long m_refTick = CurrentTick();
    float m_speed = 0;

    static long long CurrentTick();
};
