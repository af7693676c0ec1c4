#pragma once
// The audio output: one SDL audio device at 44,100 Hz, stereo, 16-bit, whose callback pulls a Mixer.
// Failing to open it is not an error for the program: the device just reports IsOpen() == false and
// every voice keeps working silently (nothing pulls the mixer). Headless runs use SDL_AUDIODRIVER=dummy,
// which opens a device without speakers that still pulls the mixer in real time.

#include <memory>
#include <string>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/sound_voice.h"
#include "platform/audio/stream_voice.h"
#include "platform/audio/wave.h"

namespace plat {

class AudioDevice {
public:
    /// Opens the default output device on `mixer` and starts it playing. Never throws; on failure a log
    /// line is written and IsOpen() is false.
    explicit AudioDevice(Mixer& mixer = MainMixer());
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool IsOpen() const { return deviceId_ != 0; }
    Mixer& GetMixer() const { return mixer_; }
    /// Name of the SDL audio driver in use ("dummy", "pulseaudio", ...), empty when not open.
    const std::string& DriverName() const { return driver_; }

private:
    Mixer& mixer_;
    unsigned deviceId_ = 0;
    bool subsystemUp_ = false;
    std::string driver_;
};

/// Opens an audio device on the main mixer; null when no device could be opened (the program then runs
/// silent). The caller owns the device; closing it stops all output but leaves every voice valid.
std::unique_ptr<AudioDevice> OpenAudioDevice();

}  // namespace plat
