/*
 * Checks the audio device against the mixer it pulls from. With a driver open, a playing voice's
 * samples reach the mixer's counters. With no usable driver, the device stays closed and a voice
 * still plays into an unpulled mixer. The second test restores SDL_AUDIODRIVER afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio_device.h"

namespace {

using namespace std::chrono_literals;

TEST(AudioDevice, DummyDriverPullsTheMixer) {
    plat::Mixer mixer;
    plat::AudioDevice device(mixer);
    if (!device.IsOpen()) GTEST_SKIP() << "no audio driver available";
    std::vector<int16_t> tone(44100 * 2, 1200);
    plat::SoundVoice voice(plat::Wave::FromStereoSamples(tone), mixer);
    voice.Play();
    // Waits up to about a second (100 looks, 10 ms apart) for the first non-silent frame, since
    // the test does not control when the driver pulls.
    for (int i = 0; i < 100 && mixer.NonSilentFrames() == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_GT(mixer.NonSilentFrames(), 0u);
    EXPECT_EQ(mixer.PeakSample(), 1200);
}

TEST(AudioDevice, MissingDriverIsNotFatal) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        plat::Mixer mixer;
        plat::AudioDevice device(mixer);
        EXPECT_FALSE(device.IsOpen());
        plat::SoundVoice voice(plat::Wave::FromStereoSamples({1, 1}), mixer);
        voice.Play();  // plays into a mixer nobody pulls
        EXPECT_TRUE(voice.IsPlaying());
    }
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
