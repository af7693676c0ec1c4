/*
 * Opens an audio device on the SDL driver named by SDL_AUDIODRIVER and checks two outcomes. On the
 * dummy driver the device pulls a playing voice through the mixer. An unknown driver leaves the
 * device closed, while voices still play into the mixer.
 */
#include "platform/audio/audio_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/wait_until.h"

namespace {

using namespace std::chrono_literals;

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Remembers whether the variable existed, so the destructor can restore the old value or
        // remove the variable.
        if (const char* old = std::getenv(name)) saved_ = old, had_ = true;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, saved_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

TEST(AudioDevice, DummyDriverPullsTheMixer) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    plat::Mixer mixer;
    plat::AudioDevice device(mixer);
    ASSERT_TRUE(device.IsOpen());
    EXPECT_EQ(device.DriverName(), "dummy");
    // One second of stereo at 44.1 kHz, every sample 1200, so the mixer's peak should be exactly
    // 1200.
    std::vector<int16_t> tone(44100 * 2, 1200);
    plat::SoundVoice voice(plat::Wave::FromStereoSamples(tone), mixer);
    voice.Play();
    // The driver pulls at its own pace, so the test waits until mixed frames turn up.
    testsupport::WaitUntil([&] { return mixer.NonSilentFrames() != 0; });
    EXPECT_GT(mixer.NonSilentFrames(), 0u);
    EXPECT_EQ(mixer.PeakSample(), 1200);
}

TEST(AudioDevice, MissingDriverIsNotFatal) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    plat::Mixer mixer;
    plat::AudioDevice device(mixer);
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(plat::OpenAudioDevice(), nullptr);
    plat::SoundVoice voice(plat::Wave::FromStereoSamples({1, 1}), mixer);
    voice.Play();  // plays into a mixer nobody pulls
    // A voice counts as playing even when no device pulls the mixer.
    EXPECT_TRUE(voice.IsPlaying());
}

}  // namespace
