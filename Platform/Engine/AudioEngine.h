#pragma once
// The engine's audio: one background-music channel and any number of effect channels.
// This stand-in plays nothing; it records every call, the current volumes, the music
// and the set of effects it considers playing, for tests to read.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace engine {

class AudioEngine {
public:
    static AudioEngine* getInstance();

    void playBackgroundMusic(const char* path, bool loop);
    void stopBackgroundMusic(bool releaseData);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    float getBackgroundMusicVolume();
    // Clamped to 0..1.
    void setBackgroundMusicVolume(float volume);
    void preloadBackgroundMusic(const char* path);

    // Answers a new id, never 0.
    unsigned int playEffect(const char* path, bool loop);
    void stopEffect(unsigned int id);
    void pauseEffect(unsigned int id);
    void resumeEffect(unsigned int id);
    float getEffectsVolume();
    void setEffectsVolume(float volume);
    void preloadEffect(const char* path);
    void unloadEffect(const char* path);

    void vibrate();

    // --- what the recording shows
    struct Effect {
        std::string path;
        bool loop = false;
        bool paused = false;
    };
    // One line per call, e.g. "playEffect a.ogg loop=1 -> 3".
    std::vector<std::string> calls();
    std::string backgroundMusic();  // path of the music playing or paused, "" when none
    bool isBackgroundMusicPlaying();
    bool isBackgroundMusicPaused();
    bool isBackgroundMusicLooping();
    std::map<unsigned int, Effect> playingEffects();
    // Back to the start: no music, no effects, volumes 1, empty log.
    void reset();

private:
    AudioEngine() = default;
    void Log(const std::string& line);

    std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::string m_music;
    bool m_musicLoop = false;
    bool m_musicPaused = false;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
    unsigned int m_nextId = 1;
    std::map<unsigned int, Effect> m_effects;
};

}  // namespace engine
