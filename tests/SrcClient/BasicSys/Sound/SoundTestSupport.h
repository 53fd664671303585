#pragma once
// A data folder for a sound table, a sound engine to load it and the recording audio
// stand-in, reset for each test.
#include <string>

#include "Engine/AudioEngine.h"
#include "SrcClient/BasicSys/DisplayTestFixture.h"
#include "Sound/SoundEngine.h"

inline engine::AudioEngine& Audio() { return *engine::AudioEngine::getInstance(); }

class SoundTableTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        Audio().reset();
    }
    void TearDown() override {
        ScriptUpdateManager::GetInstance()->UnRegisterSink("Data/Configs/Sound.txt", &sound);
        DataTest::TearDown();
    }
    // The table's head and comment rows, then `rows` (key, kind, file, loop, value, fade).
    void WriteSounds(const std::string& rows) {
        WriteData("Data/Configs/Sound.txt",
                  "Key\tKind\tFile\tLoop\tValue\tFade\n"
                  "comment\t0\tnone.ogg\t0\t0\t0\n" +
                      rows);
    }

    SoundEngine sound;
};
