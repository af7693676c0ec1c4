/*
 * Tests the stream voice, a fixed ring buffer of 16-bit stereo frames split into two halves that a
 * feeder fills with Write and the mixer consumes as it renders. Crossing into a half raises an
 * event naming that half. WaitEvent returns that event once and reports Timeout after it. Stop
 * raises Stopped but keeps the position. Also covered are Write bounds, position wrapping with
 * frame alignment, and volume in hundredths of a decibel mapped to a linear gain.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/mixer_test_util.h"
#include "platform/audio/stream_voice.h"
#include "support/wait_until.h"

namespace {

using Event = plat::StreamVoice::Event;
using namespace std::chrono_literals;

// A frame is two 16-bit samples, 4 bytes.
constexpr size_t kHalfFrames = plat::StreamVoice::kHalfBytes / 4;

using tess::test::Pull;

// kHalfBytes / 2 samples make kHalfBytes bytes, written at the start of half 0 or half 1.
void FillHalf(plat::StreamVoice& v, int half, int16_t value) {
    std::vector<int16_t> block(plat::StreamVoice::kHalfBytes / 2, value);
    ASSERT_TRUE(v.Write(half * plat::StreamVoice::kHalfBytes, block.data(), plat::StreamVoice::kHalfBytes));
}

TEST(AudioStreamVoice, RaisesHalfPlayedNotificationsAsTheMixerConsumes) {
    plat::Mixer mixer;
    plat::StreamVoice v(mixer);
    FillHalf(v, 0, 100);
    FillHalf(v, 1, 200);
    v.Play();
    EXPECT_EQ(v.WaitEvent(0ms), Event::Timeout);

    // One frame short of the end of the first half.
    auto out = Pull(mixer, kHalfFrames - 1);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(v.WaitEvent(0ms), Event::Timeout);  // first half not finished yet

    out = Pull(mixer, 2);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[2], 200);
    EXPECT_EQ(v.WaitEvent(0ms), Event::SecondHalfStart);  // bytes 0..8191 may be refilled
    EXPECT_EQ(v.WaitEvent(0ms), Event::Timeout);          // auto-reset
    // Position is in bytes: a whole half plus one 4-byte frame.
    EXPECT_EQ(v.Position(), plat::StreamVoice::kHalfBytes + 4);

    FillHalf(v, 0, 300);  // the feeder refills the half just played
    // Starting one frame into the second half, kHalfFrames frames end one frame into the first
    // half. PlayedFrames totals (kHalfFrames - 1) + 2 + kHalfFrames.
    out = Pull(mixer, kHalfFrames);
    EXPECT_EQ(out[(kHalfFrames - 2) * 2], 200);
    EXPECT_EQ(out[(kHalfFrames - 1) * 2], 300);  // wrapped into the refilled half
    EXPECT_EQ(v.WaitEvent(0ms), Event::FirstHalfStart);
    EXPECT_EQ(v.PlayedFrames(), 2 * kHalfFrames + 1);
}

TEST(AudioStreamVoice, FeederThreadWakesOnNotification) {
    plat::Mixer mixer;
    plat::StreamVoice v(mixer);
    v.Play();
    Event seen = Event::Timeout;
    // Most often the feeder is waiting when the half ends; a notification raised before it waits is kept
    // for it, so the verdict holds either way.
    std::thread feeder([&] { seen = v.WaitEvent(testsupport::kPatientWait); });
    std::this_thread::sleep_for(10ms);
    // A whole half pulled from the start crosses into the second half.
    Pull(mixer, kHalfFrames);
    feeder.join();
    EXPECT_EQ(seen, Event::SecondHalfStart);
}

TEST(AudioStreamVoice, StopKeepsPositionSilencesAndRaisesStopEvent) {
    plat::Mixer mixer;
    plat::StreamVoice v(mixer);
    FillHalf(v, 0, 1000);
    v.Play();
    Pull(mixer, 10);
    v.Stop();
    EXPECT_EQ(v.WaitEvent(0ms), Event::Stopped);
    // 10 frames * 4 bytes = 40, and Play resumes there, so the next frame is still 1000.
    EXPECT_EQ(v.Position(), 40u);
    auto out = Pull(mixer, 10);
    EXPECT_EQ(out[0], 0);
    v.Play();
    out = Pull(mixer, 1);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(v.Position(), 44u);

    v.SetPosition(plat::StreamVoice::kBufferBytes + 7);  // wraps and rounds down to a frame
    // kBufferBytes + 7 wraps to 7, rounded down to the frame boundary 4.
    EXPECT_EQ(v.Position(), 4u);
}

TEST(AudioStreamVoice, WriteOutsideTheRingIsRefused) {
    plat::StreamVoice v;
    int16_t data[4] = {};
    // A write must lie wholly in [0, kBufferBytes). 8 bytes at kBufferBytes - 4 overrun; an offset
    // past the end is refused even for zero bytes. SIZE_MAX + 8 wraps in size_t yet is still
    // refused, and 8 bytes ending exactly at the end are accepted.
    EXPECT_FALSE(v.Write(plat::StreamVoice::kBufferBytes - 4, data, 8));
    EXPECT_FALSE(v.Write(plat::StreamVoice::kBufferBytes + 1, data, 0));
    EXPECT_FALSE(v.Write(SIZE_MAX, data, 8));
    EXPECT_TRUE(v.Write(plat::StreamVoice::kBufferBytes - 8, data, 8));
}

TEST(AudioStreamVoice, VolumeInHundredthsOfDecibelMapsToGain) {
    struct Case {
        int volume;
        float gain;
    } cases[] = {{0, 1.0f},       {-600, 0.501187f}, {-1204, 0.250035f}, {-2000, 0.1f},
                 {-6000, 0.001f}, {-10000, 0.0f},    {-20000, 0.0f},     {500, 1.0f}};
    for (const Case& c : cases) {
        // Gain follows 10^(volume / 2000), so -600 gives about 0.501187 and -2000 gives 0.1.
        // Volumes of -10000 and below land within 1e-5 of zero, and positive volumes give 1.
        EXPECT_NEAR(plat::StreamVoice::GainFromHundredthsDb(c.volume), c.gain, 1e-5) << c.volume;
    }

    plat::Mixer mixer;
    plat::StreamVoice v(mixer);
    FillHalf(v, 0, 20000);
    v.Play();
    // 10^(-602 / 2000) is about 0.5, so 20000 becomes about 10000; the tolerance absorbs rounding.
    v.SetVolume(-602);  // about half
    auto out = Pull(mixer, 1);
    EXPECT_NEAR(out[0], 10000, 20);
    v.SetVolume(-10000);
    out = Pull(mixer, 1);
    EXPECT_EQ(out[0], 0);
    v.SetVolume(-99999);
    // The stored volume is clamped to [-10000, 0].
    EXPECT_EQ(v.Volume(), -10000);
    v.SetVolume(42);
    EXPECT_EQ(v.Volume(), 0);
}

}  // namespace
