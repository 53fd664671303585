#pragma once
// What the scripts and the shell's services see of the world: map unloading, distances
// between creatures and the scene's background music.
#include <string>

#include <boost/shared_ptr.hpp>

class ICreatureView;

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
