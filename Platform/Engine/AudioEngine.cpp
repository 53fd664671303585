/*
 * Keeps the state of a sound engine without playing any sound: requests change the music, volume
 * and effect fields and are written to a list of text lines that can be read back. Methods that
 * touch this state hold m_mutex for their whole body, so they must not call each other. Nothing
 * ends by itself: music and effects stay until they are stopped, replaced or reset.
 */
#include "Engine/AudioEngine.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
// A std::string must not be built from a null pointer, so null becomes empty text.
std::string Text(const char* s) { return s ? s : ""; }
// 1.7 becomes 1 and -0.2 becomes 0.
float Clamp(float v) { return std::min(1.0f, std::max(0.0f, v)); }
std::string Num(float v) {
    char buf[32];
    snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}
}  // namespace

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine instance;
    return &instance;
}

// Called with m_mutex already held; taking it here again would lock up, as std::mutex is not
// recursive.
void AudioEngine::Log(const std::string& line) { m_calls.push_back(line); }

void AudioEngine::playBackgroundMusic(const char* path, bool loop) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty m_music means "no music", so after a null or empty path the queries below answer
    // false although the call is logged.
    m_music = Text(path);
    m_musicLoop = loop;
    m_musicPaused = false;
    Log("playBackgroundMusic " + m_music + " loop=" + (loop ? "1" : "0"));
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_musicLoop keeps its old value; isBackgroundMusicLooping tests m_music first, so it doesn't
    // show.
    m_music.clear();
    m_musicPaused = false;
    Log(std::string("stopBackgroundMusic release=") + (releaseData ? "1" : "0"));
}

void AudioEngine::pauseBackgroundMusic() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_music.empty()) m_musicPaused = true;
    Log("pauseBackgroundMusic");
}

void AudioEngine::resumeBackgroundMusic() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_musicPaused = false;
    Log("resumeBackgroundMusic");
}

float AudioEngine::getBackgroundMusicVolume() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_musicVolume;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The clamped value is what gets stored and logged: 1.5 is logged as "1.00".
    m_musicVolume = Clamp(volume);
    Log("setBackgroundMusicVolume " + Num(m_musicVolume));
}

void AudioEngine::preloadBackgroundMusic(const char* path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Log("preloadBackgroundMusic " + Text(path));
}

unsigned int AudioEngine::playEffect(const char* path, bool loop) {
    std::lock_guard<std::mutex> lock(m_mutex);
    unsigned int id = m_nextId++;
    // When the counter wraps to 0 it moves on to 1, so 0 is not given out as an id.
    if (m_nextId == 0) m_nextId = 1;
    Effect e;
    e.path = Text(path);
    e.loop = loop;
    m_effects[id] = e;
    Log("playEffect " + e.path + " loop=" + (loop ? "1" : "0") + " -> " + std::to_string(id));
    return id;
}

void AudioEngine::stopEffect(unsigned int id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown id erases nothing, but the call is still logged.
    m_effects.erase(id);
    Log("stopEffect " + std::to_string(id));
}

void AudioEngine::pauseEffect(unsigned int id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_effects.find(id);
    // Uses find because operator[] would add an effect for an unknown id.
    if (it != m_effects.end()) it->second.paused = true;
    Log("pauseEffect " + std::to_string(id));
}

void AudioEngine::resumeEffect(unsigned int id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_effects.find(id);
    if (it != m_effects.end()) it->second.paused = false;
    Log("resumeEffect " + std::to_string(id));
}

float AudioEngine::getEffectsVolume() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_effectsVolume;
}

void AudioEngine::setEffectsVolume(float volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_effectsVolume = Clamp(volume);
    Log("setEffectsVolume " + Num(m_effectsVolume));
}

void AudioEngine::preloadEffect(const char* path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Log("preloadEffect " + Text(path));
}

void AudioEngine::unloadEffect(const char* path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Log("unloadEffect " + Text(path));
}

void AudioEngine::vibrate() {
    std::lock_guard<std::mutex> lock(m_mutex);
    Log("vibrate");
}

std::vector<std::string> AudioEngine::calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::string AudioEngine::backgroundMusic() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_music;
}

bool AudioEngine::isBackgroundMusicPlaying() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_music.empty() && !m_musicPaused;
}

bool AudioEngine::isBackgroundMusicPaused() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_music.empty() && m_musicPaused;
}

bool AudioEngine::isBackgroundMusicLooping() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_music.empty() && m_musicLoop;
}

std::map<unsigned int, AudioEngine::Effect> AudioEngine::playingEffects() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The caller gets a copy, so later calls don't change it.
    return m_effects;
}

void AudioEngine::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
    m_music.clear();
    m_musicLoop = m_musicPaused = false;
    m_musicVolume = m_effectsVolume = 1.0f;
    // Ids start again at 1, so one kept from before the reset may name a new effect.
    m_nextId = 1;
    m_effects.clear();
}

}  // namespace engine
