/*
 * Opens one SDL audio output whose callback fills the device's buffer straight from a Mixer, and
 * closes it again; every failure is logged and leaves the device closed rather than throwing.
 */
#include "platform/audio/audio_device.h"

#include <SDL.h>

#include "platform/system/log.h"

namespace plat {

namespace {

// SDL hands over the buffer size in bytes, so dividing by kAudioBytesPerFrame gives the number of
// frames Render must fill.
void PullMixer(void* userdata, Uint8* stream, int len) {
    auto* mixer = static_cast<Mixer*>(userdata);
    if (len <= 0) return;
    mixer->Render(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / kAudioBytesPerFrame);
}

}  // namespace

AudioDevice::AudioDevice(Mixer& mixer) : mixer_(mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogLine(std::string("audio: no audio subsystem, running silent: ") + SDL_GetError());
        return;
    }
    // Recorded so the subsystem is quit only when this init succeeded.
    subsystemUp_ = true;

    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = kAudioChannels;
    want.samples = 1024;
    want.callback = &PullMixer;
    want.userdata = &mixer_;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants behind the callback.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        LogLine(std::string("audio: cannot open an audio device, running silent: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp_ = false;
        return;
    }
    deviceId_ = id;
    if (const char* name = SDL_GetCurrentAudioDriver()) driver_ = name;
    // SDL opens devices paused; unpausing starts the callbacks.
    SDL_PauseAudioDevice(deviceId_, 0);
}

AudioDevice::~AudioDevice() {
    if (deviceId_ != 0) SDL_CloseAudioDevice(deviceId_);  // waits for a running callback to return
    // The device is closed before its subsystem is quit.
    if (subsystemUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<AudioDevice> OpenAudioDevice() {
    auto device = std::make_unique<AudioDevice>(MainMixer());
    // A device that failed to open is dropped, and null tells the caller to run silent.
    if (!device->IsOpen()) return nullptr;
    return device;
}

}  // namespace plat
