#pragma once
// Sounds played by key from "Data/Configs/Sound.txt" on the platform's audio engine.
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "XGeometry.h"

enum enSoundCategory {
    enSoundCategory_Effect = 0,
    enSoundCategory_3DEffect = 1,  // positional effects; no volume of their own
    enSoundCategory_Music = 2,
};

// One row of the sound table.
struct SoundConfig {
    std::string key;
    long kind = 0;  // 1 positional effect, 2 background music, else a plain effect
    std::string file;
    bool loop = false;
    uint16_t value = 0;         // kept with the sound; no audible effect
    uint16_t fadeDistance = 0;  // kept with positional sounds; no audible effect
};

class ISoundObject {
public:
    virtual ~ISoundObject() {}
    virtual bool Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause(bool pause) = 0;
    virtual void SetPosition(const XPoint& pos) = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsStopped() = 0;
    virtual bool IsPaused() = 0;
    virtual std::string GetResID() = 0;
    virtual bool IsLoop() = 0;
    virtual void SetLoop(bool loop) = 0;
};

typedef boost::shared_ptr<ISoundObject> ISoundObjectPtr;

class ISoundEngine {
public:
    virtual ISoundObjectPtr PlayXSound(const std::string& key) = 0;
    // The key's row with its loop flag replaced and its number set to the low 16 bits of `value`.
    virtual ISoundObjectPtr PlayXSound(const std::string& key, const XPoint& pos, bool loop, long value) = 0;
    virtual ISoundObjectPtr PlayXSound(const SoundConfig& row, const XPoint& pos) = 0;
    virtual ISoundObjectPtr PlayXSound(const std::string& key, const XPoint& pos) = 0;
    virtual void SetSoundVolume(enSoundCategory category, float volume) = 0;
    virtual void Update(const XPoint& listener, int dir) = 0;
    virtual void Enable(bool on) = 0;
    virtual void Release() = 0;
    virtual void vibrate() = 0;
    virtual void preloadBackgroundMusic(const std::string& key) = 0;
    virtual void preloadEffect(const std::string& key) = 0;
    virtual void unloadEffect(const std::string& key) = 0;

protected:
    ~ISoundEngine() {}
};
