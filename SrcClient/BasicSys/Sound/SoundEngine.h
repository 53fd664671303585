#pragma once
// The sound engine over the platform audio engine, the stand-in used when it cannot
// start, and the playing sound object.
#include <map>
#include <string>

#include "ITimeAxis.h"
#include "Sound/ISoundEngine.h"
#include "memory/PoolObject.h"
#include "script/IScriptUpdateManager.h"

class SoundObject : public ISoundObject, public PoolObject<5> {
public:
    SoundObject() = default;
    // Music stops only while this object is still the current one; a looping effect stops,
    // a one-shot effect plays to its end.
    ~SoundObject() override;

    bool Create(const SoundConfig& row);
    bool Play() override;
    void Stop() override;
    void Pause(bool pause) override;
    void SetPosition(const XPoint& pos) override { m_pos = pos; }
    virtual void SetFadeDistance(long distance) { m_fadeDistance = distance; }
    bool IsPlaying() override { return m_state == 0; }
    bool IsStopped() override { return m_state == 1; }
    bool IsPaused() override { return m_state == 2; }
    std::string GetResID() override { return std::string(); }
    bool IsLoop() override { return m_loop; }
    void SetLoop(bool loop) override { m_loop = loop; }
    bool Is3DSound() const { return m_positional; }

    const std::string& GetFilePath() const { return m_path; }
    uint16_t GetValue() const { return m_value; }
    const XPoint& GetPosition() const { return m_pos; }
    long GetFadeDistance() const { return m_fadeDistance; }
    // The background music object whose music the audio engine plays now, or null.
    static const SoundObject* CurrentMusic();

private:
    bool IsMusic() const { return m_kind == 2; }
    bool OwnsMusic() const;

    int m_state = 1;
    bool m_loop = false;
    uint16_t m_value = 0;
    long m_kind = 0;
    unsigned int m_effectId = 0;
    bool m_positional = false;
    XPoint m_pos;
    long m_fadeDistance = 0;
    std::string m_path;
};

// Volume of one sound category.
class SndGroup {
public:
    void Init(int category, float) { m_category = category; }
    void SetVolume(float v);
    void SetBakVolume(float v) { m_saved = v; }
    void RestoreVolume();
    float GetSavedVolume() const { return m_saved; }

private:
    int32_t m_category = 0;
    float m_saved = 1.0f;
};

class SoundEngine : public ISoundEngine, public ITimerSink, public IScriptUpdateSink {
public:
    static SoundEngine* GetInstance();

    SoundEngine();
    ~SoundEngine() override;

    // Loads the table through the script-file manager; false when it cannot be loaded.
    bool Create(int channels);

    ISoundObjectPtr PlayXSound(const std::string& key) override;
    ISoundObjectPtr PlayXSound(const std::string& key, const XPoint& pos, bool loop, long value) override;
    ISoundObjectPtr PlayXSound(const SoundConfig& row, const XPoint& pos) override;
    ISoundObjectPtr PlayXSound(const std::string& key, const XPoint& pos) override;
    void SetSoundVolume(enSoundCategory category, float volume) override;
    void Update(const XPoint&, int) override {}
    void Enable(bool on) override;
    void Release() override;
    void vibrate() override;
    void preloadBackgroundMusic(const std::string& key) override;
    void preloadEffect(const std::string& key) override;
    void unloadEffect(const std::string& key) override;

    bool OnScriptLoad(ICsvScript* table, IResScript* script, const char* path) override;
    bool OnScriptUpdate(ICsvScript* table, IResScript* script, const char* path) override;
    void OnTimer(unsigned long) override {}

    bool IsEnabled() const { return m_enabled; }
    const SoundConfig* FindSound(const std::string& key) const;
    size_t GetSoundCount() const { return m_sounds.size(); }
    const SndGroup& GetGroup(int category) const { return m_groups[category]; }

private:
    std::map<std::string, SoundConfig> m_sounds;
    int32_t m_channels = 0;
    bool m_enabled = false;
    SndGroup m_groups[3];
};

// Used in place of the sound engine when it cannot start: plays nothing.
class NullSoundEngine : public ISoundEngine {
public:
    virtual ~NullSoundEngine() {}
    ISoundObjectPtr PlayXSound(const std::string&) override { return ISoundObjectPtr(); }
    ISoundObjectPtr PlayXSound(const std::string&, const XPoint&, bool, long) override { return ISoundObjectPtr(); }
    ISoundObjectPtr PlayXSound(const SoundConfig&, const XPoint&) override { return ISoundObjectPtr(); }
    ISoundObjectPtr PlayXSound(const std::string&, const XPoint&) override { return ISoundObjectPtr(); }
    void SetSoundVolume(enSoundCategory, float) override {}
    void Update(const XPoint&, int) override {}
    void Enable(bool) override {}
    void Release() override {}
    void vibrate() override {}
    void preloadBackgroundMusic(const std::string&) override {}
    void preloadEffect(const std::string&) override {}
    void unloadEffect(const std::string&) override {}
};
