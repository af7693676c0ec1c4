// Sound control: effect and music volumes from the settings, the record VOLUME and the fade level; effect
// fades; the world's current music through stage start and end, fades, pause and replacement. Music
// streams from a package of the test's own into a mixer the test pulls by hand; effects play into the
// same mixer.
#include "runtime/sound/hn_sound_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "audio/kt_bgm.h"
#include "audio/kt_se.h"
#include "data/kt_pack.h"
#include "package_writer.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/sound_voice.h"
#include "project/kt_music.h"
#include "project/kt_sound.h"
#include "project/kt_sound_players.h"
#include "runtime/runtime_test_util.h"
#include "runtime/sound/sound_world_fixture.h"
#include "support/ogg_encoder.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using tess::test::RuntimeFixture;

class SoundControlTest : public tess::test::SoundWorldTest<RuntimeFixture> {
protected:
    // The package holds two sine tracks of different lengths and a "bgm/text.ogg" entry whose
    // bytes are plain text, not Ogg data. Tests use them for music that keeps looping, music that
    // reaches its end, and music that fails to open.
    SoundControlTest()
        : SoundWorldTest({{"bgm/long.ogg", tess::test::SineOgg(44100)},
                          {"bgm/short.ogg", tess::test::SineOgg(3000)},
                          {"bgm/text.ogg", {'n', 'o', 't', ' ', 'o', 'g', 'g'}}},
                         4410) {}

    // Every test drives sound through the runtime fixture's world, which shares the fixture's
    // project and device settings.
    HN_WORLD& W() { return *f_.world; }

    // Needs a loaded effect: it reads through pHandle and its Audio voice, so an unbuilt record or
    // a player without a voice must not reach it.
    static double VoiceVolume(const KT_SOUND* s) { return s->pHandle->Audio()->Volume(); }
    static bool VoicePlaying(const KT_SOUND* s) { return s->pHandle->Audio()->IsPlaying(); }

    // Pulls one half of the music ring from the mixer and waits for the feeder to refill it.
    void PullHalf(const KT_BGM& bgm) {
        // Taken before rendering, so the wait below reacts only to a refill caused by this pull.
        const uint64_t before = bgm.RefillCount();
        // Two samples per frame, so the buffer holds the 2048 frames rendered below.
        std::vector<int16_t> out(2048 * 2);
        mixer_.Render(out.data(), 2048);
        // The wait also ends when the music has stopped or is paused, because no refill would
        // follow then and it would otherwise never return.
        testsupport::WaitUntil(
            [&] { return bgm.RefillCount() != before || !bgm.IsPlaying() || bgm.IsPaused(); });
    }
    // Each UpdateBgmFade call advances the music fade and every effect fade by one step; the
    // effect fade tests rely on this.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) W().UpdateBgmFade();
    }
};

// ---- Effect volume ----

TEST(SoundControlVolume, EffectVolumeTable) {
    struct Case {
        int32_t master, se, volume;
        bool fade;
        float level;
        int32_t expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Without a fade the level is ignored: the first row passes 0.0 yet still gets 50 × 80 / 100 =
    // 40.
    const Case cases[] = {
        {100, 50, 80, false, 0.0f, 40},           // 50 × 80 / 100
        {100, 100, 100, false, 0.0f, 100},        // full
        {100, 100, 100, true, 0.5f, 50},          // m × trunc(100 × 0.5) / 100
        {100, 70, 90, true, 0.5f, 31},            // 70 × trunc(45) / 100 = 31.5 -> 31
        {80, 50, 100, false, 0.0f, 40},           // m = 80 × 50 / 100
        {100, 150, 100, false, 0.0f, 100},        // effect setting above 100 counts as 100
        {100, -20, 100, false, 0.0f, 0},          // below 0 counts as 0
        {1000, 100, 100, false, 0.0f, 100},       // master above 100 counts as 100
        {100, 100, INT32_MAX, false, 0.0f, 100},  // no overflow; held at 100
        {100, 100, INT32_MAX, true, 1.0f, 100},
        {100, 100, -50, false, 0.0f, 0},    // a negative record volume is silent
        {100, 100, 100, true, nan, 0},      // a NaN level is silent
        {100, 100, 100, true, 1e30f, 100},  // a level beyond the int range is held
    };
    // EffectVolume is static and needs only the record and the settings, so no world or player is
    // built here.
    for (const Case& c : cases) {
        KT_DEVICE_SETTINGS s;
        s.VolumeMaster = c.master;
        s.VolumeSe = c.se;
        KT_SOUND sound;
        sound.VOLUME = c.volume;
        sound.FadeActive = c.fade;
        sound.FadeLevel = c.level;
        // The message prints the inputs so a failing row can be found.
        EXPECT_EQ(HN_SOUND_CONTROL::EffectVolume(sound, s), c.expected)
            << c.master << " " << c.se << " " << c.volume << " " << c.level;
    }
}

TEST_F(SoundControlTest, PlayWithoutFadeIsFullAtOnceAndStoredInThePlayer) {
    // With master at its default, 50 × 80 / 100 gives 40. The player stores that integer, and the
    // voice gets it as a fraction, 0.4.
    f_.device->VolumeSe = 50;
    KT_SOUND* s = Sound(80);
    W().PlaySe(s, 0, 0, 0);
    EXPECT_FALSE(s->FadeActive);
    EXPECT_EQ(s->pHandle->volume, 40);
    EXPECT_FLOAT_EQ(static_cast<float>(VoiceVolume(s)), 0.4f);
    EXPECT_TRUE(VoicePlaying(s));
    EXPECT_FALSE(s->pHandle->Audio()->IsLooping());
}

TEST_F(SoundControlTest, MutedPlayerKeepsItsVolumeButItsVoiceIsSilent) {
    KT_SOUND* s = Sound(100);
    // Mute applies only to the voice. The stored volume is still computed as usual, so unmuting
    // needs no recomputation.
    s->pHandle->mute = true;
    W().PlaySe(s, 0, 0, 0);
    EXPECT_EQ(s->pHandle->volume, 100);
    EXPECT_EQ(VoiceVolume(s), 0.0);
}

// ---- Effect fades ----

TEST_F(SoundControlTest, FadeInOverThirtyStepsRisesFromSilenceAndEndsOnTheThirtiethStep) {
    KT_SOUND* s = Sound(100);
    // Mode 0 with 30 frames starts a fade-in. The voice starts at once, but the stored volume
    // begins at 0.
    W().PlaySe(s, 0, 30, 0);
    EXPECT_TRUE(s->FadeActive);
    EXPECT_EQ(s->pHandle->volume, 0);
    EXPECT_TRUE(VoicePlaying(s));
    Steps(1);
    EXPECT_EQ(s->pHandle->volume, 3);  // trunc(100 × 1/30)
    int32_t last = 3;
    // Steps 2 to 29 may only raise the volume, and the fade must stay active throughout.
    for (int k = 2; k <= 29; ++k) {
        Steps(1);
        EXPECT_GE(s->pHandle->volume, last) << k;
        last = s->pHandle->volume;
        EXPECT_TRUE(s->FadeActive) << k;
    }
    // The thirtieth step ends the fade with the level set to exactly 1.0 and the full record
    // volume.
    Steps(1);
    EXPECT_FALSE(s->FadeActive);
    EXPECT_EQ(s->FadeLevel, 1.0f);
    EXPECT_EQ(s->pHandle->volume, 100);
    EXPECT_FLOAT_EQ(static_cast<float>(VoiceVolume(s)), 1.0f);
    Steps(5);
    EXPECT_TRUE(VoicePlaying(s));  // faded in to 1: stays playing
}

TEST_F(SoundControlTest, FadeLengthsEndOnTheStepTheSingleSumReachesOne) {
    // 30 × (1/30) reaches 1.0 in single precision; 60 × (1/60) stays just under it, one more step ends it.
    struct Case {
        int32_t frames, endsOn;
    };
    // One frame ends on the first step. A negative length also ends on the first step rather than
    // never.
    for (const Case c : {Case{30, 30}, Case{60, 61}, Case{1, 1}, Case{-5, 1}}) {
        KT_SOUND* s = Sound(100);
        W().PlaySe(s, 0, c.frames, 0);
        EXPECT_EQ(s->pHandle->volume, 0) << c.frames;
        int step = 0;
        // The cap of 1000 keeps a fade that never ends from hanging the test.
        while (s->FadeActive && step < 1000) {
            W().UpdateBgmFade();
            ++step;
        }
        EXPECT_EQ(step, c.endsOn) << c.frames;
        EXPECT_EQ(s->pHandle->volume, 100) << c.frames;
    }
}

TEST_F(SoundControlTest, FadeOutStopsTheEffectWhenItReachesZero) {
    KT_SOUND* s = Sound(100);
    // The effect loops, so only the fade-out below can silence it.
    W().PlaySe(s, 0, 0, 1);
    EXPECT_TRUE(s->pHandle->Audio()->IsLooping());
    // Mode 1 fades out from the current level of 1.0, taking 1/10 off each step.
    W().PlaySe(s, 1, 10, 0);
    EXPECT_TRUE(s->FadeActive);
    EXPECT_EQ(s->FadeLevel, 1.0f);
    // After nine steps the volume is still above 0 and the voice still plays.
    Steps(9);
    EXPECT_TRUE(VoicePlaying(s));
    EXPECT_GT(s->pHandle->volume, 0);
    // The tenth step brings the level to 0. It ends the fade, sets the volume to 0 and stops the
    // voice.
    Steps(1);
    EXPECT_FALSE(s->FadeActive);
    EXPECT_EQ(s->FadeLevel, 0.0f);
    EXPECT_EQ(s->pHandle->volume, 0);
    EXPECT_FALSE(VoicePlaying(s));

    // Zero or negative frames fade out in one step.
    W().PlaySe(s, 0, 0, 0);
    W().PlaySe(s, 1, 0, 0);
    // A zero-length fade-out does not stop the voice at once; the stop happens on the next step.
    EXPECT_TRUE(VoicePlaying(s));
    Steps(1);
    EXPECT_FALSE(VoicePlaying(s));
}

TEST_F(SoundControlTest, PlayRestartsFromTheStartAndSetsTheLoopBothWays) {
    KT_SOUND* s = Sound(100);
    W().PlaySe(s, 0, 0, 1);
    std::vector<int16_t> out(1000 * 2);
    // Rendering 1000 frames moves the looping voice to frame 1000, and the nonzero first sample
    // shows it was audible.
    mixer_.Render(out.data(), 1000);
    EXPECT_EQ(s->pHandle->Audio()->PositionFrames(), 1000u);
    EXPECT_NE(out[0], 0);
    // Playing again rewinds to frame 0 and sets the loop flag from this call, turning looping off.
    W().PlaySe(s, 0, 0, 0);
    EXPECT_EQ(s->pHandle->Audio()->PositionFrames(), 0u);
    EXPECT_FALSE(s->pHandle->Audio()->IsLooping());
}

TEST_F(SoundControlTest, RecordsWithoutAPlayableEffectAndOtherModesAreSkipped) {
    W().PlaySe(nullptr, 0, 30, 1);  // no record
    // The static form also ignores a null record, with the fade-out mode and the device settings
    // passed directly.
    HN_SOUND_CONTROL::PlaySe(nullptr, 1, 30, 0, *f_.device);
    W().PlaySe(nullptr, 1, 0, 0);

    // A record created without being built has no player, so neither mode starts a fade.
    auto* bare = static_cast<KT_SOUND*>(f_.project->NewRecord(KT_KIND_SOUND));  // never built
    // Pushed into the world's list so the per-step update and StopAllSounds meet it too.
    W().Sounds.Push(bare);
    W().PlaySe(bare, 0, 30, 0);
    EXPECT_FALSE(bare->FadeActive);
    W().PlaySe(bare, 1, 30, 0);
    EXPECT_FALSE(bare->FadeActive);

    KT_SOUND* unloaded = Sound(100, false);  // a player without a voice
    W().PlaySe(unloaded, 0, 10, 1);
    EXPECT_TRUE(unloaded->FadeActive);  // the fade runs, nothing sounds
    EXPECT_EQ(unloaded->pHandle->volume, 0);
    Steps(10);
    // Ten steps still bring the stored volume to 100 even though no voice sounds.
    EXPECT_EQ(unloaded->pHandle->volume, 100);

    KT_SOUND* s = Sound(100);
    // Only modes 0 and 1 act; 2 and -1 neither start the voice nor a fade.
    W().PlaySe(s, 2, 10, 0);  // unknown mode
    W().PlaySe(s, -1, 10, 0);
    EXPECT_FALSE(s->FadeActive);
    EXPECT_FALSE(VoicePlaying(s));

    KT_MUSIC* music = Music("bgm/long.ogg");  // another kind of record
    // A music record given to the effect path gets no player in either mode.
    W().PlaySe(music, 0, 0, 0);
    W().PlaySe(music, 1, 30, 0);
    EXPECT_FALSE(music->pHandle);

    // Steps and StopAllSounds then walk a list holding a null entry, the bare record and the
    // unloaded player; the test only requires that they return.
    W().Sounds.Push(nullptr);
    Steps(2);
    W().StopAllSounds();
}

TEST_F(SoundControlTest, StopAllSoundsStopsEveryLoadedEffectAtOnce) {
    KT_SOUND* a = Sound(100);
    KT_SOUND* b = Sound(50);
    // An effect without a voice is in the list as well.
    Sound(100, false);
    W().PlaySe(a, 0, 0, 1);
    // b is still in its fade-in, a loops; StopAllSounds must stop both.
    W().PlaySe(b, 0, 20, 0);
    W().StopAllSounds();
    EXPECT_FALSE(VoicePlaying(a));
    EXPECT_FALSE(VoicePlaying(b));
}

// ---- Music ----

TEST_F(SoundControlTest, MusicStartsSilentAndRisesWithItsFadeUnderTheSettings) {
    f_.device->VolumeBgm = 50;
    KT_MUSIC* m = Music("bgm/long.ogg", 100);
    // Mode 0, no fade, looping. The world takes m as its current music.
    W().PlayBgm(m, 0, 0, 1);
    ASSERT_EQ(W().Music, m);
    ASSERT_TRUE(m->pHandle);
    EXPECT_TRUE(m->pHandle->IsPlaying());
    EXPECT_TRUE(m->pHandle->IsLooping());
    // The player starts at the silent value even without a fade; the first step brings it up.
    EXPECT_EQ(m->pHandle->Volume(), KT_BGM::kVolumeSilent);
    EXPECT_TRUE(W().MusicFading());
    Steps(1);  // no fade means one step
    EXPECT_FALSE(W().MusicFading());
    EXPECT_EQ(m->FadeLevel, 1.0f);
    // -602 is also the value the clamping table expects for every combination that works out to
    // 50.
    EXPECT_EQ(m->pHandle->Volume(), -602);  // v = 100 × 50 / 100
    EXPECT_FALSE(W().MusicFinished());
    // Pulling from the mixer shows the music actually produces non-silent frames.
    PullHalf(*m->pHandle);
    EXPECT_GT(mixer_.NonSilentFrames(), 0u);
}

TEST_F(SoundControlTest, MusicVolumeSettingsOutOfRangeAreClamped) {
    struct Case {
        int32_t master, bgm, volume, expected;
    };
    const Case cases[] = {
        {100, 250, 100, 0},                     // above 100 counts as 100: full
        {100, -5, 100, KT_BGM::kVolumeSilent},  // below 0: silent
        {300, 50, 100, -602},                   // master above 100 counts as 100
        {100, 100, 50, -602},                   // record volume 50
        {100, 100, INT32_MAX, 0},               // a huge record volume is full, no overflow
        {100, 100, -7, KT_BGM::kVolumeSilent},
    };
    KT_MUSIC* m = Music("bgm/long.ogg");
    W().PlayBgm(m, 0, 0, 1);
    ASSERT_TRUE(m->pHandle);
    // One step ends the initial fade, so FadeLevel is 1 and only the settings and VOLUME vary per
    // row.
    Steps(1);
    for (const Case& c : cases) {
        f_.device->VolumeMaster = c.master;
        f_.device->VolumeBgm = c.bgm;
        m->VOLUME = c.volume;
        // Recomputes the player's volume from the current settings without advancing any fade.
        W().ApplyMusicVolume();
        EXPECT_EQ(m->pHandle->Volume(), c.expected) << c.master << " " << c.bgm << " " << c.volume;
    }
}

TEST_F(SoundControlTest, PlayingTheCurrentMusicAgainRestartsItWithANewFadeIn) {
    KT_MUSIC* m = Music("bgm/long.ogg");
    W().PlayBgm(m, 0, 10, 1);
    Steps(10);
    // After the pull RefillCount is above 0, so a fresh player can be told from the old one.
    PullHalf(*m->pHandle);
    ASSERT_GT(m->pHandle->RefillCount(), 0u);
    // The same record played again gets a new player: the refill count is back at 0, looping
    // follows this call, and the fade restarts from 0.
    W().PlayBgm(m, 0, 10, 0);
    ASSERT_EQ(W().Music, m);
    ASSERT_TRUE(m->pHandle);
    EXPECT_EQ(m->pHandle->RefillCount(), 0u);  // a new player from the beginning
    EXPECT_FALSE(m->pHandle->IsLooping());
    EXPECT_EQ(m->FadeLevel, 0.0f);
    EXPECT_EQ(m->pHandle->Volume(), KT_BGM::kVolumeSilent);
}

TEST_F(SoundControlTest, FadeOutLeavesTheMusicPlayingSilentlyUntilAnotherReplacesIt) {
    KT_MUSIC* a = Music("bgm/long.ogg");
    KT_MUSIC* b = Music("bgm/long.ogg");
    // Full volume after the first step is 0 on the player's scale.
    W().PlayBgm(a, 0, 0, 1);
    Steps(1);
    EXPECT_EQ(a->pHandle->Volume(), 0);
    W().PlayBgm(nullptr, 1, 60, 0);  // the record does not matter when fading out
    // The step is 1/60 of the full range.
    EXPECT_EQ(a->FadeStep, -1.0f / 60.0f);
    Steps(59);
    EXPECT_GT(a->pHandle->Volume(), KT_BGM::kVolumeSilent);
    Steps(1);  // silent after 60 steps (the single sum may end the fade one step later)
    EXPECT_EQ(a->pHandle->Volume(), KT_BGM::kVolumeSilent);
    // The extra step ends the fade with the level set to exactly 0.0.
    Steps(1);
    EXPECT_FALSE(a->FadeActive);
    EXPECT_EQ(a->FadeLevel, 0.0f);
    EXPECT_EQ(a->pHandle->Volume(), KT_BGM::kVolumeSilent);
    // The faded-out music keeps its player and stays current.
    EXPECT_TRUE(a->pHandle->IsPlaying());
    EXPECT_EQ(W().Music, a);
    // Playing b releases a's player and makes b current.
    W().PlayBgm(b, 0, 0, 1);
    EXPECT_EQ(W().Music, b);
    EXPECT_FALSE(a->pHandle);
    EXPECT_TRUE(b->pHandle);
}

TEST_F(SoundControlTest, MusicThatCannotOpenStopsTheCurrentOneAndIsNotCurrent) {
    KT_MUSIC* good = Music("bgm/long.ogg");
    struct Case {
        const char* name;
        bool record;
    };
    // The cases are a non-Ogg entry, a missing entry, an empty name, and a record of another kind.
    for (const Case c :
         {Case{"bgm/text.ogg", true}, Case{"bgm/missing.ogg", true}, Case{"", true}, Case{nullptr, false}}) {
        // Each round starts with good playing, so the test can see that a failed play drops it.
        W().PlayBgm(good, 0, 0, 1);
        ASSERT_EQ(W().Music, good);
        KT_MNG* record = nullptr;
        if (c.record) {
            KT_MUSIC* bad = Music(c.name);
            W().PlayBgm(bad, 0, 0, 1);
            EXPECT_FALSE(bad->pHandle) << c.name;
            record = bad;
        } else {
            record = Sound(100);  // not a music record
            W().PlayBgm(record, 0, 0, 1);
        }
        // After a failed open there is no current music, the previous player is released, and
        // MusicFinished stays false.
        EXPECT_EQ(W().Music, nullptr);
        EXPECT_FALSE(good->pHandle);
        EXPECT_FALSE(W().MusicFinished());
        W().PlayBgm(nullptr, 1, 10, 0);  // fade-out, pause, resume and volume without music: nothing
        W().PauseMusic();
        W().ResumeMusic();
        W().ApplyMusicVolume();
        W().FadeMusicVolume(10, 50);
        // FadeMusicVolume with no current music starts no fade.
        EXPECT_FALSE(W().MusicFading());
        Steps(2);
    }
}

TEST_F(SoundControlTest, WithoutASoundOutputMusicStaysSilentAndNothingBreaks) {
    // The world's own defaults: the device's output (none here) and the global package.
    HN_WORLD world(*f_.project, *f_.device);
    // Music builds the record in the fixture's project, which this second world shares.
    KT_MUSIC* m = Music("bgm/long.ogg");
    world.PlayBgm(m, 0, 0, 1);
    EXPECT_EQ(world.Music, nullptr);
    EXPECT_FALSE(m->pHandle);
    // A package of its own but still no output.
    world.SoundControl.MusicPack = &pack_;
    world.PlayBgm(m, 0, 0, 1);
    EXPECT_EQ(world.Music, nullptr);
    EXPECT_FALSE(m->pHandle);
    world.UpdateBgmFade();
    world.PauseMusic();
    world.ResumeMusic();
    world.StopAllSounds();
}

TEST_F(SoundControlTest, OtherModesLeaveTheMusicAlone) {
    KT_MUSIC* m = Music("bgm/long.ogg");
    W().PlayBgm(m, 0, 0, 1);
    Steps(1);
    // Modes 2 and -1 change nothing: the music stays current, unfaded and playing.
    W().PlayBgm(nullptr, 2, 0, 0);
    W().PlayBgm(m, -1, 0, 0);
    EXPECT_EQ(W().Music, m);
    EXPECT_FALSE(m->FadeActive);
    EXPECT_TRUE(m->pHandle->IsPlaying());
}

TEST_F(SoundControlTest, PauseTwiceThenResumeOnce) {
    KT_MUSIC* m = Music("bgm/long.ogg");
    W().PlayBgm(m, 0, 0, 1);
    // Pausing is not counted. Two pauses are undone by a single resume.
    W().PauseMusic();
    W().PauseMusic();
    EXPECT_TRUE(m->pHandle->IsPaused());
    W().ResumeMusic();
    EXPECT_FALSE(m->pHandle->IsPaused());
    EXPECT_TRUE(m->pHandle->IsPlaying());
    W().ResumeMusic();  // not paused: nothing
    EXPECT_TRUE(m->pHandle->IsPlaying());
}

TEST_F(SoundControlTest, VolumeFadeMovesTheFactorEitherWayAndEndsOnTarget) {
    KT_MUSIC* m = Music("bgm/long.ogg");
    W().PlayBgm(m, 0, 0, 1);
    Steps(1);
    W().FadeMusicVolume(60, 50);  // 1.0 -> 0.5, downwards
    EXPECT_LT(m->FadeStep, 0.0f);
    int steps = 0;
    while (W().MusicFading() && steps < 1000) {
        W().UpdateBgmFade();
        ++steps;
    }
    // The step is 1/60 of the full range, so half the range takes 30 steps, or 31 when the float
    // sum stops just short of the target.
    EXPECT_TRUE(steps == 30 || steps == 31) << steps;
    // The fade ends on exactly the target factor.
    EXPECT_EQ(m->FadeLevel, 0.5f);
    // The result matches the conversion for a 50 percent volume with both settings at 100.
    EXPECT_EQ(m->pHandle->Volume(), KT_BGM::VolumeFromPercent(50, 100, 100));

    // From 0 to 1.0 at 1/60 a step: the single-precision sum reaches 1.0 on the 61st step.
    W().PlayBgm(nullptr, 1, 1, 0);
    // A one-frame fade-out reaches level 0 in one step, which gives the next fade its starting
    // point.
    Steps(1);
    EXPECT_EQ(m->FadeLevel, 0.0f);
    W().FadeMusicVolume(60, 100);
    steps = 0;
    while (W().MusicFading() && steps < 1000) {
        W().UpdateBgmFade();
        ++steps;
    }
    EXPECT_EQ(steps, 61);
    EXPECT_EQ(m->pHandle->Volume(), 0);
}

TEST_F(SoundControlTest, MusicFinishedOnlyForAOneShotMusicThatReachedItsEnd) {
    KT_MUSIC* once = Music("bgm/short.ogg");
    W().PlayBgm(once, 0, 0, 0);
    ASSERT_TRUE(once->pHandle);
    // Pulls at most 20 halves until the one-shot track reports its end.
    for (int i = 0; i < 20 && !W().MusicFinished(); ++i) PullHalf(*once->pHandle);
    EXPECT_TRUE(W().MusicFinished());
    EXPECT_TRUE(once->pHandle->IsPlaying());  // it keeps its player until replaced or stopped

    KT_MUSIC* loop = Music("bgm/short.ogg");
    W().PlayBgm(loop, 0, 0, 1);
    // A looping track pulled past its length never reports finished.
    for (int i = 0; i < 6; ++i) PullHalf(*loop->pHandle);
    EXPECT_FALSE(W().MusicFinished());
    // Mode 0 with no record leaves MusicFinished false.
    W().PlayBgm(nullptr, 0, 0, 0);
    EXPECT_FALSE(W().MusicFinished());
}

// ---- Stage start and end ----

TEST_F(SoundControlTest, StageStartPlaysItsMusicAndStageEndStopsMusicAndEffects) {
    KT_MUSIC* m = Music("bgm/long.ogg");
    // Both the reference and its resolved record are set on the stage's main music.
    f_.stage->MAINBGM = KT_REF(m->GUID);
    f_.stage->MAINBGM.pRecord = m;
    KT_SOUND* a = Sound(100);
    KT_SOUND* b = Sound(100);
    // StartStage plays the stage's music looping and with no fade.
    W().StartStage(f_.stage, 0);
    ASSERT_EQ(W().Music, m);
    ASSERT_TRUE(m->pHandle);
    EXPECT_TRUE(m->pHandle->IsLooping());
    Steps(1);  // no fade: full after one step
    EXPECT_EQ(m->pHandle->Volume(), 0);
    W().PlaySe(a, 0, 0, 1);
    W().PlaySe(b, 0, 0, 0);
    // EndStage clears the current music, releases its player, and stops both effects, looping or
    // not.
    W().EndStage();
    EXPECT_EQ(W().Music, nullptr);
    EXPECT_FALSE(m->pHandle);
    EXPECT_FALSE(VoicePlaying(a));
    EXPECT_FALSE(VoicePlaying(b));

    // A stage without music stops whatever plays.
    W().PlayBgm(m, 0, 0, 1);
    // An empty reference gives the stage no music, so StartStage stops m and leaves nothing
    // current.
    f_.stage->MAINBGM = KT_REF();
    W().StartStage(f_.stage, 0);
    EXPECT_EQ(W().Music, nullptr);
    EXPECT_FALSE(m->pHandle);
    W().EndStage();
}

}  // namespace
