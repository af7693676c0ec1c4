/*
 * Turns sound-effect bytes into a shared, immutable wave and plays it through a voice; each load
 * first releases the old voice, then builds a new one on the given mixer or the main one.
 */
#include "audio/kt_se.h"

#include "platform/audio/sound_voice.h"
#include "platform/audio/wave.h"

KT_SE::KT_SE(plat::Mixer* mixer) : mixer_(mixer) {}

KT_SE::~KT_SE() {
    Release();
}

bool KT_SE::LoadFromMemory(const void* bytes, size_t size, std::string_view name) {
    LoadDecoded(Decode(bytes, size, name));
    return true;
}

std::shared_ptr<const plat::Wave> KT_SE::Decode(const void* bytes, size_t size, std::string_view name) {
    return std::make_shared<const plat::Wave>(plat::Wave::FromMemory(bytes, size, name));
}

void KT_SE::LoadDecoded(std::shared_ptr<const plat::Wave> wave) {
    Release();
    plat::Mixer& mixer = mixer_ != nullptr ? *mixer_ : plat::MainMixer();
    pAudio = std::make_unique<plat::SoundVoice>(std::move(wave), mixer);
    loaded = true;
}

void KT_SE::Release() {
    // The loaded guard makes a second call, including the destructor's, do nothing.
    if (!loaded) return;
    pAudio.reset();
    loaded = false;
}
