/*
 * Plays sounds named by key: the key finds a row of the loaded table, the row sets up a
 * SoundObject, and that object drives the platform audio engine. The audio engine has one
 * background music, so g_currentMusic records which object started it, and just that object may
 * stop or pause it. Effects are handled through the id the audio engine returned. Create has to
 * succeed before keys can be found, and volume changes made while the engine is disabled are
 * stored and not applied.
 */
#include "Sound/SoundEngine.h"

#include <algorithm>

#include "Engine/AudioEngine.h"
#include "FileSystem/IoServer.h"
#include "FileSystem/XFS.h"
#include "ITrace.h"
#include "tables/CsvScriptWrapper.h"

namespace {

const char kSoundTable[] = "Data/Configs/Sound.txt";
// Not an owning pointer. The destructor and Stop clear it when it points to their object, so it
// does not outlive the music object it names.
const SoundObject* g_currentMusic = nullptr;

engine::AudioEngine* Audio() { return engine::AudioEngine::getInstance(); }

}  // namespace

// --- SoundObject

const SoundObject* SoundObject::CurrentMusic() { return g_currentMusic; }

bool SoundObject::OwnsMusic() const { return g_currentMusic == this; }

SoundObject::~SoundObject() {
    if (IsMusic()) {
        if (OwnsMusic()) {
            Audio()->stopBackgroundMusic(true);
            g_currentMusic = nullptr;
        }
    } else if (m_loop && m_effectId != 0) {
        // m_loop is read here and not at Play, so a SetLoop call made after Play decides whether
        // the effect is stopped with its object.
        Audio()->stopEffect(m_effectId);
    }
}

bool SoundObject::Create(const SoundConfig& row) {
    m_kind = row.kind;
    m_loop = row.loop;
    m_value = row.value;
    m_positional = row.kind == 1;
    m_effectId = 0;
    // States are 0 playing, 1 stopped and 2 paused, as the Is... methods test them.
    m_state = 1;
    m_path = g_useSimulateDirectory ? XGetFullPath(row.file, false) : XFS::NormalizePath(row.file);
    return true;
}

bool SoundObject::Play() {
    if (IsMusic()) {
        Audio()->playBackgroundMusic(m_path.c_str(), m_loop);
        // Takes the music over from any earlier object, whose Stop, Pause and destructor then no
        // longer touch the audio engine.
        g_currentMusic = this;
    } else {
        m_effectId = Audio()->playEffect(m_path.c_str(), m_loop);
    }
    // The state follows the calls made on this object; the audio engine's result is not consulted.
    m_state = 0;
    return true;
}

void SoundObject::Stop() {
    if (IsMusic()) {
        // A music object that another one has replaced leaves the new music alone.
        if (OwnsMusic()) {
            Audio()->stopBackgroundMusic(true);
            g_currentMusic = nullptr;
        }
    } else {
        Audio()->stopEffect(m_effectId);
    }
    m_state = 1;
}

void SoundObject::Pause(bool pause) {
    if (IsMusic()) {
        if (OwnsMusic()) {
            if (pause)
                Audio()->pauseBackgroundMusic();
            else
                Audio()->resumeBackgroundMusic();
        }
    } else if (pause) {
        Audio()->pauseEffect(m_effectId);
    } else {
        Audio()->resumeEffect(m_effectId);
    }
    m_state = pause ? 2 : 0;
}

// --- SndGroup

void SndGroup::SetVolume(float v) {
    // Positional effects share the audio engine's effects volume, so this group must not change
    // it.
    if (m_category == enSoundCategory_3DEffect) return;
    if (m_category == enSoundCategory_Music) {
        m_saved = Audio()->getBackgroundMusicVolume();
        Audio()->setBackgroundMusicVolume(v);
    } else {
        // Keeps the volume that was in force before the change, so that RestoreVolume can go back
        // to it: at 0.7, SetVolume(0) saves 0.7 and a restore sets 0.7 again.
        m_saved = Audio()->getEffectsVolume();
        Audio()->setEffectsVolume(v);
    }
}

void SndGroup::RestoreVolume() {
    if (m_category == enSoundCategory_3DEffect) return;
    if (m_category == enSoundCategory_Music)
        Audio()->setBackgroundMusicVolume(m_saved);
    else
        Audio()->setEffectsVolume(m_saved);
}

// --- SoundEngine

SoundEngine* SoundEngine::GetInstance() {
    static SoundEngine instance;
    return &instance;
}

SoundEngine::SoundEngine() {}

SoundEngine::~SoundEngine() {}

bool SoundEngine::Create(int channels) {
    m_channels = channels;
    if (g_pTimeAxis) g_pTimeAxis->SetTimer(1, this, 10000, "sound check", false);
    // The index doubles as the enSoundCategory value, which lets SetSoundVolume pick a group by
    // category.
    for (int i = 0; i < 3; ++i) m_groups[i].Init(i, 1.0f);
    if (!GetScriptManager()->LoadScript(kSoundTable, this)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("fail to load sound script");
        return false;
    }
    m_enabled = true;
    return true;
}

bool SoundEngine::OnScriptLoad(ICsvScript* table, IResScript*, const char*) {
    // Starting from an empty map means a reload also drops keys that have left the table. Pointers
    // from FindSound do not survive it.
    m_sounds.clear();
    CsvScriptWrapper rows(table);
    // Row 0 is not read as a sound.
    for (int r = 1; r < rows.Bound(); ++r) {
        ICsvRow* row = rows[r];
        if (!row) continue;
        SoundConfig c;
        c.key = static_cast<std::string>((*row)[0]);
        c.kind = static_cast<long>((*row)[1]);
        c.file = static_cast<std::string>((*row)[2]);
        c.loop = static_cast<bool>((*row)[3]);
        // Only the low 16 bits are kept: 70000 becomes 4464.
        c.value = static_cast<uint16_t>(static_cast<long>((*row)[4]));
        c.fadeDistance = static_cast<uint16_t>(static_cast<long>((*row)[5]));
        // When a key occurs twice, the later row wins.
        m_sounds[c.key] = c;
    }
    return true;
}

bool SoundEngine::OnScriptUpdate(ICsvScript* table, IResScript* script, const char* path) {
    return OnScriptLoad(table, script, path);
}

// The result points into m_sounds, so use it at once and don't store it across a table load.
const SoundConfig* SoundEngine::FindSound(const std::string& key) const {
    auto it = m_sounds.find(key);
    return it == m_sounds.end() ? nullptr : &it->second;
}

ISoundObjectPtr SoundEngine::PlayXSound(const std::string& key) { return PlayXSound(key, XPoint()); }

ISoundObjectPtr SoundEngine::PlayXSound(const std::string& key, const XPoint& pos, bool loop, long value) {
    const SoundConfig* row = FindSound(key);
    if (!row) return ISoundObjectPtr();
    // The changes go into a copy, so the table row stays as loaded for the next caller.
    SoundConfig copy = *row;
    copy.loop = loop;
    copy.value = static_cast<uint16_t>(value & 0xFFFF);
    return PlayXSound(copy, pos);
}

ISoundObjectPtr SoundEngine::PlayXSound(const std::string& key, const XPoint& pos) {
    const SoundConfig* row = FindSound(key);
    if (!row) return ISoundObjectPtr();
    return PlayXSound(*row, pos);
}

// The other overloads end here. The caller has to hold the returned pointer for as long as music
// or a looping effect should sound, because the object's destructor stops them.
ISoundObjectPtr SoundEngine::PlayXSound(const SoundConfig& row, const XPoint& pos) {
    boost::shared_ptr<SoundObject> sound(new SoundObject());
    sound->Create(row);
    if (sound->Is3DSound()) {
        sound->SetPosition(pos);
        sound->SetFadeDistance(row.fadeDistance);
    }
    sound->Play();
    return sound;
}

void SoundEngine::SetSoundVolume(enSoundCategory category, float volume) {
    const int c = static_cast<int>(category);
    if (c < 0 || c > 2) return;
    // Clamps to the range 0 to 1: 1.7 becomes 1 and -0.2 becomes 0.
    volume = std::min(1.0f, std::max(0.0f, volume));
    if (m_enabled)
        m_groups[c].SetVolume(volume);
    else
        m_groups[c].SetBakVolume(volume);
}

void SoundEngine::Enable(bool on) {
    // Needed for more than speed: a second Enable(false) would save the muted volume 0 over the
    // real one, and the next restore would stay silent.
    if (on == m_enabled) return;
    for (int c = 0; c < 2; ++c) {
        if (on)
            m_groups[c].RestoreVolume();
        else
            m_groups[c].SetVolume(0.0f);
    }
    m_enabled = on;
}

void SoundEngine::Release() {
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
}

void SoundEngine::vibrate() { Audio()->vibrate(); }

void SoundEngine::preloadBackgroundMusic(const std::string& key) {
    if (const SoundConfig* row = FindSound(key)) Audio()->preloadBackgroundMusic(XGetFullPath(row->file, false).c_str());
}

void SoundEngine::preloadEffect(const std::string& key) {
    if (const SoundConfig* row = FindSound(key)) Audio()->preloadEffect(XGetFullPath(row->file, false).c_str());
}

void SoundEngine::unloadEffect(const std::string& key) {
    if (const SoundConfig* row = FindSound(key)) Audio()->unloadEffect(XGetFullPath(row->file, false).c_str());
}
