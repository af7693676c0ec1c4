#include "audio/kt_se.h"

#include "platform/sound_voice.h"
#include "platform/wave.h"

KT_SE::KT_SE(plat::Mixer* mixer) : mixer_(mixer) {}

KT_SE::~KT_SE() {
    Release();
}

bool KT_SE::LoadFromMemory(const void* bytes, size_t size, std::string_view name) {
    Release();
    plat::Wave wave = plat::Wave::FromMemory(bytes, size, name);
    plat::Mixer& mixer = mixer_ != nullptr ? *mixer_ : plat::MainMixer();
    pAudio = std::make_unique<plat::SoundVoice>(std::move(wave), mixer);
    loaded = true;
    return true;
}

void KT_SE::Release() {
    if (!loaded) return;
    pAudio.reset();
    loaded = false;
}
