/*
 * Exercises the mixer through sound voices made from in-memory stereo waves. Each voice registers
 * with the mixer it is given, and Play, Stop, SetLoop and SetVolume change what it adds. Pull
 * renders frames as interleaved left/right samples, so output frame k is read at index k * 2. The
 * tests cover summing with 16-bit clipping, silence with no inputs, one-shot end against loop
 * wrap, volume clamping, empty waves and removal on destruction.
 */
#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/mixer_test_util.h"
#include "platform/audio/sound_voice.h"
#include "platform/audio/wave.h"

namespace {

// Interleaves left then right for every frame, so a lone voice at full volume reads back exactly
// these two values.
plat::Wave Constant(int16_t left, int16_t right, size_t frames) {
    std::vector<int16_t> s;
    for (size_t i = 0; i < frames; ++i) {
        s.push_back(left);
        s.push_back(right);
    }
    return plat::Wave::FromStereoSamples(std::move(s));
}

using tess::test::Pull;

TEST(AudioMixer, TwoVoicesSumAndClip) {
    plat::Mixer mixer;
    plat::SoundVoice a(Constant(10000, -30000, 64), mixer);
    plat::SoundVoice b(Constant(5000, -10000, 64), mixer);
    a.Play();
    b.Play();
    auto out = Pull(mixer, 16);
    // Left 10000 + 5000 = 15000 fits in int16; right -30000 + -10000 = -40000 falls below -32768.
    EXPECT_EQ(out[0], 15000);
    EXPECT_EQ(out[1], -32768);  // -40000 clipped

    plat::SoundVoice c(Constant(30000, 0, 64), mixer);
    c.Play();
    out = Pull(mixer, 16);
    EXPECT_EQ(out[0], 32767);  // 45000 clipped
    // 32768 is the magnitude of the clipped right side (-32768), not the unclipped sums of 45000
    // or 40000.
    EXPECT_EQ(mixer.PeakSample(), 32768);
}

TEST(AudioMixer, NothingRegisteredIsSilence) {
    plat::Mixer mixer;
    auto out = Pull(mixer, 100);
    for (int16_t s : out) ASSERT_EQ(s, 0);
    // Frames pulled with no inputs still count as rendered, but none as non-silent.
    EXPECT_EQ(mixer.RenderedFrames(), 100u);
    EXPECT_EQ(mixer.NonSilentFrames(), 0u);
}

TEST(AudioMixer, OneShotEndsAndLoopWraps) {
    plat::Mixer mixer;
    std::vector<int16_t> ramp;
    // Wave frame i (1..10) holds i on the left, so a left value read back names the wave frame
    // that played.
    for (int i = 1; i <= 10; ++i) {
        ramp.push_back(static_cast<int16_t>(i));
        ramp.push_back(static_cast<int16_t>(-i));
    }
    plat::SoundVoice once(plat::Wave::FromStereoSamples(ramp), mixer);
    once.Play();
    auto out = Pull(mixer, 15);
    // Output frame 9 is the tenth and last wave frame; frame 10 lies past the end.
    EXPECT_EQ(out[9 * 2], 10);
    EXPECT_EQ(out[10 * 2], 0);  // ended: silence, not a repeat
    EXPECT_FALSE(once.IsPlaying());

    once.SetLoop(true);
    once.Play();
    out = Pull(mixer, 25);
    // Output frame 24 is wave frame 24 mod 10 = 4, whose left value is 5.
    EXPECT_EQ(out[10 * 2], 1);  // wrapped to the first frame
    EXPECT_EQ(out[24 * 2], 5);
    EXPECT_TRUE(once.IsPlaying());

    once.Stop();
    out = Pull(mixer, 4);
    EXPECT_EQ(out[0], 0);
    once.Play();  // after Stop, Play starts from the beginning
    out = Pull(mixer, 1);
    EXPECT_EQ(out[0], 1);
}

TEST(AudioMixer, VolumeScalesAndRejectsBadValues) {
    plat::Mixer mixer;
    plat::SoundVoice v(Constant(20000, -20000, 64), mixer);
    v.Play();
    // 20000 * 0.5 = 10000 exactly, on each side.
    v.SetVolume(0.5);
    auto out = Pull(mixer, 1);
    EXPECT_EQ(out[0], 10000);
    EXPECT_EQ(out[1], -10000);
    // NaN and negative volumes read back as 0.0, and values above 1 clamp to 1.0.
    for (double bad : {std::nan(""), -3.0}) {
        v.SetVolume(bad);
        EXPECT_EQ(v.Volume(), 0.0);
    }
    v.SetVolume(7.0);
    EXPECT_EQ(v.Volume(), 1.0);
}

TEST(AudioMixer, EmptyWaveVoiceIsSilentAndNeverPlays) {
    plat::Mixer mixer;
    plat::SoundVoice v(plat::Wave{}, mixer);
    v.SetLoop(true);
    v.Play();
    EXPECT_FALSE(v.IsPlaying());
    auto out = Pull(mixer, 8);
    for (int16_t s : out) ASSERT_EQ(s, 0);
}

TEST(AudioMixer, VoiceLeavesMixerWhenDestroyed) {
    plat::Mixer mixer;
    {
        plat::SoundVoice v(Constant(1, 1, 4), mixer);
        // Constructing the voice is enough to register it; leaving scope removes it.
        EXPECT_EQ(mixer.InputCount(), 1u);
    }
    EXPECT_EQ(mixer.InputCount(), 0u);
}

}  // namespace
