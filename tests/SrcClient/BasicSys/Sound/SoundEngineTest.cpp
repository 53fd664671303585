/*
 * Plays sounds from a small table written to disk and checks what arrives at the audio engine
 * behind Audio(): running effects, background music, volumes and the log of calls. A test calls
 * Create itself, which loads the table and switches the engine on. Playing looks a row up by key
 * and returns an object through which the sound is paused and stopped. Effects run side by side,
 * while music has a single slot that a newer object takes over.
 */
#include <gtest/gtest.h>

#include "SrcClient/BasicSys/Sound/SoundTestSupport.h"

namespace {

class SoundTest : public SoundTableTest {
protected:
    void SetUp() override {
        SoundTableTest::SetUp();
        // The columns are key, category (0 effect, 1 positional, 2 music), file, loop flag, value
        // and fade distance. The key "hit" appears twice on purpose, with different files and
        // values.
        WriteSounds(
            "hit\t0\tSound\\hit.ogg\t0\t7\t0\n"
            "rain\t0\tSound/rain.ogg\t1\t0\t0\n"
            "step\t1\tSound/step.ogg\t0\t0\t300\n"
            "town\t2\tMusic/town.mp3\t1\t0\t0\n"
            "field\t2\tMusic/field.mp3\t1\t0\t0\n"
            "hit\t0\tSound/hit2.ogg\t0\t9\t0\n");
    }
    std::string Full(const std::string& p) { return XGetFullPath(p, false); }
};

TEST_F(SoundTest, TableRowsPlayByKeyAndTheLaterRowWins) {
    ASSERT_TRUE(sound.Create(512));
    EXPECT_TRUE(sound.IsEnabled());
    EXPECT_EQ(sound.GetSoundCount(), 5u) << "row 0 is the comment row; the second 'hit' replaces the first";
    EXPECT_FALSE(sound.FindSound("comment"));
    EXPECT_EQ(sound.FindSound("hit")->file, "Sound/hit2.ogg");
    EXPECT_EQ(sound.FindSound("step")->fadeDistance, 300);

    // An unknown key gives an empty pointer in both forms of the call, so callers must test the
    // result.
    EXPECT_FALSE(sound.PlayXSound("nothing"));
    EXPECT_FALSE(sound.PlayXSound("nothing", XPoint(1, 1), true, 0));

    ISoundObjectPtr hit = sound.PlayXSound("hit");
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->IsPlaying());
    EXPECT_FALSE(hit->IsLoop());
    EXPECT_EQ(hit->GetResID(), "");
    auto* obj = static_cast<SoundObject*>(hit.get());
    EXPECT_EQ(obj->GetFilePath(), Full("Sound/hit2.ogg"));
    EXPECT_EQ(obj->GetValue(), 9);

    // The looping variant: loop flag and the number's low 16 bits replace the row's.
    ISoundObjectPtr looped = sound.PlayXSound("hit", XPoint(3, 4), true, 0x12345);
    EXPECT_TRUE(looped->IsLoop());
    EXPECT_EQ(static_cast<SoundObject*>(looped.get())->GetValue(), 0x2345);

    ISoundObjectPtr step = sound.PlayXSound("step", XPoint(5, 6));
    auto* s = static_cast<SoundObject*>(step.get());
    EXPECT_TRUE(s->Is3DSound());
    EXPECT_EQ(s->GetPosition(), XPoint(5, 6));
    EXPECT_EQ(s->GetFadeDistance(), 300);

    auto effects = Audio().playingEffects();
    // All three objects are still held: hit, its looping variant and step. The entries come in the
    // order of playing, so the second is the looping one.
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_TRUE(effects.begin()->second.path == Full("Sound/hit2.ogg"));
    EXPECT_TRUE(std::next(effects.begin())->second.loop);

    // Without the simulate directory the path is the row's with '/' separators.
    g_useSimulateDirectory = false;
    SoundConfig row;
    row.file = "Sound\\x.ogg";
    // A row passed in directly needs no entry in the table.
    ISoundObjectPtr raw = sound.PlayXSound(row, XPoint());
    EXPECT_EQ(static_cast<SoundObject*>(raw.get())->GetFilePath(), "Sound/x.ogg");
}

TEST_F(SoundTest, EffectsStopWhenDroppedOnlyWhenTheyLoop) {
    ASSERT_TRUE(sound.Create(512));
    ISoundObjectPtr once = sound.PlayXSound("hit");
    // The row's loop flag is 1, unlike that of "hit"; this decides what happens when the object is
    // dropped.
    ISoundObjectPtr rain = sound.PlayXSound("rain");
    ASSERT_EQ(Audio().playingEffects().size(), 2u);

    rain->Pause(true);
    EXPECT_TRUE(rain->IsPaused());
    // The last entry is the effect started last, the rain.
    EXPECT_TRUE(Audio().playingEffects().rbegin()->second.paused);
    rain->Pause(false);
    EXPECT_TRUE(rain->IsPlaying());

    once.reset();
    EXPECT_EQ(Audio().playingEffects().size(), 2u) << "a one-shot effect plays to its end";
    rain.reset();
    EXPECT_EQ(Audio().playingEffects().size(), 1u) << "a looping effect stops with its object";

    ISoundObjectPtr again = sound.PlayXSound("hit");
    again->Stop();
    EXPECT_TRUE(again->IsStopped());
    // An explicit Stop ends a one-shot effect too. The one left is the first "hit", whose object
    // is gone but which still plays.
    EXPECT_EQ(Audio().playingEffects().size(), 1u);
}

// An object may act on the background music only while that music is its own; the order in which
// old and new objects go away must not matter.
TEST_F(SoundTest, ReplacedMusicIsNeverSilencedByTheOldObject) {
    ASSERT_TRUE(sound.Create(512));
    // Drop the only music: it stops at once.
    ISoundObjectPtr town = sound.PlayXSound("town");
    EXPECT_EQ(Audio().backgroundMusic(), Full("Music/town.mp3"));
    EXPECT_TRUE(Audio().isBackgroundMusicLooping());
    town.reset();
    EXPECT_EQ(Audio().backgroundMusic(), "");

    // New music first, old object dropped after.
    town = sound.PlayXSound("town");
    ISoundObjectPtr field = sound.PlayXSound("field");
    // Pause, Stop and destruction of the replaced object all come after field has started, and
    // none of them may reach it.
    town->Pause(true);
    town->Stop();
    town.reset();
    EXPECT_TRUE(Audio().isBackgroundMusicPlaying());
    EXPECT_EQ(Audio().backgroundMusic(), Full("Music/field.mp3"));

    // Old object dropped first, new music after.
    field.reset();
    EXPECT_EQ(Audio().backgroundMusic(), "");
    town = sound.PlayXSound("town");
    EXPECT_EQ(Audio().backgroundMusic(), Full("Music/town.mp3"));

    // As the current owner, the same kind of object does control the music.
    town->Pause(true);
    EXPECT_TRUE(Audio().isBackgroundMusicPaused());
    town->Pause(false);
    EXPECT_TRUE(Audio().isBackgroundMusicPlaying());
    town->Stop();
    EXPECT_EQ(Audio().backgroundMusic(), "");
}

TEST_F(SoundTest, CategoryVolumesAndTheOnOffSwitch) {
    sound.SetSoundVolume(enSoundCategory_Effect, 0.3f);
    EXPECT_FLOAT_EQ(Audio().getEffectsVolume(), 1.0f) << "disabled until Create: only stored";
    ASSERT_TRUE(sound.Create(512));

    // Volumes above 1 are cut to 1.
    sound.SetSoundVolume(enSoundCategory_Music, 1.7f);
    EXPECT_FLOAT_EQ(Audio().getBackgroundMusicVolume(), 1.0f);
    sound.SetSoundVolume(enSoundCategory_Music, 0.4f);
    EXPECT_FLOAT_EQ(Audio().getBackgroundMusicVolume(), 0.4f);
    sound.SetSoundVolume(enSoundCategory_Effect, 0.6f);
    EXPECT_FLOAT_EQ(Audio().getEffectsVolume(), 0.6f);
    // Counting calls also catches one that would set a volume to the value it already has.
    const size_t calls = Audio().calls().size();
    sound.SetSoundVolume(enSoundCategory_3DEffect, 0.5f);
    // 3 and -1 lie just beyond either end of the known categories 0 to 2.
    sound.SetSoundVolume(static_cast<enSoundCategory>(3), 0.5f);
    sound.SetSoundVolume(static_cast<enSoundCategory>(-1), 0.5f);
    EXPECT_EQ(Audio().calls().size(), calls) << "positional and unknown categories change no volume";

    sound.Enable(false);
    EXPECT_FLOAT_EQ(Audio().getEffectsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(Audio().getBackgroundMusicVolume(), 0.4f) << "the switch silences effects only";
    // While the switch is off the new volume is only stored; the effects stay silent.
    sound.SetSoundVolume(enSoundCategory_Effect, 0.25f);
    EXPECT_FLOAT_EQ(Audio().getEffectsVolume(), 0.0f);
    // Switching off twice must not store the silent 0 as the volume to return to, or the next on
    // would stay mute.
    sound.Enable(false);
    sound.Enable(true);
    EXPECT_FLOAT_EQ(Audio().getEffectsVolume(), 0.25f) << "the volume set while off comes with the next on";
    // A second round shows that the stored volume survives being restored.
    sound.Enable(false);
    sound.Enable(true);
    EXPECT_FLOAT_EQ(Audio().getEffectsVolume(), 0.25f);
    EXPECT_FLOAT_EQ(Audio().getBackgroundMusicVolume(), 0.4f);
}

TEST_F(SoundTest, PreloadAndVibrateGoToTheAudioEngine) {
    ASSERT_TRUE(sound.Create(512));
    // Empties the call log after Create, because the list below is compared exactly.
    Audio().reset();
    sound.preloadBackgroundMusic("town");
    sound.preloadEffect("hit");
    sound.unloadEffect("hit");
    // An unknown key must be dropped without a call; the expected list has no line for it.
    sound.preloadEffect("nothing");
    sound.vibrate();
    EXPECT_EQ(Audio().calls(), (std::vector<std::string>{
                                   "preloadBackgroundMusic " + Full("Music/town.mp3"),
                                   "preloadEffect " + Full("Sound/hit2.ogg"),
                                   "unloadEffect " + Full("Sound/hit2.ogg"),
                                   "vibrate",
                               }));
}

TEST_F(SoundTest, AMissingTableFailsCreateAndTheNullEnginePlaysNothing) {
    // SetUp has just written this table, so it is removed before Create looks for it.
    boost::filesystem::remove(writable + "Data/Configs/Sound.txt");
    EXPECT_FALSE(sound.Create(512));
    EXPECT_FALSE(sound.IsEnabled());
    EXPECT_TRUE(trace.Has(TL_ERROR, "fail to load sound script"));

    NullSoundEngine none;
    // Returns an empty pointer even for a key the real table knows, so code running on the null
    // engine must cope without an object.
    EXPECT_FALSE(none.PlayXSound("hit"));
    EXPECT_FALSE(none.PlayXSound("hit", XPoint()));
}

}  // namespace
