/*
 * Works out and applies the volumes and fades of sound-effect and music records, and opens the
 * music player. Fade state lives on the records themselves (FadeActive, FadeLevel, FadeStep, and
 * FadeTarget for music). PlaySe or StartMusicFade set that state, and each game step's
 * StepEffectFade or StepMusicFade advances it and pushes the new volume to the voice or KT_BGM.
 * When StepEffectFade returns true, the caller must call StopEffect; nothing here stops the voice.
 */
#include "runtime/sound/hn_sound_control.h"

#include <algorithm>
#include <cmath>

#include "audio/kt_bgm.h"
#include "audio/kt_se.h"
#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/sound_voice.h"
#include "project/kt_music.h"
#include "project/kt_sound.h"

namespace {

// The settings are stored as read from CONFIG.INI, the project and score.bin.
int64_t SettingPercent(int32_t value) {
    // Widened to int64 so that products of two settings and a record volume cannot overflow. For
    // example, 150 becomes 100 and -5 becomes 0.
    return std::clamp<int64_t>(value, 0, 100);
}

// trunc(volume × level) as the single-precision product it is, kept inside the int32 range.
int32_t ScaledPercent(int32_t volume, float level) {
    // For example, volume 80 at level 0.5 gives 40.0 and then 40; volume 7 at level 0.3 gives
    // about 2.1 and then 2.
    const float p = static_cast<float>(volume) * level;
    if (std::isnan(p)) return 0;
    if (p >= 2147483520.0f) return INT32_MAX;  // the largest float below 2^31
    if (p <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(p);
}

// 1 / frames per step, frames below 1 counting as 1.
float FadeStep(int32_t frames) {
    // For example, 30 frames gives a step of about 0.0333; 0 or -5 frames gives 1.0, so the fade
    // completes in a single step.
    return 1.0f / static_cast<float>(std::max(frames, 1));
}

}  // namespace

namespace {

int32_t EffectPercent(const KT_SOUND& sound, const KT_DEVICE_SETTINGS& settings, bool withFade) {
    // For example, master 80 and effect 50 give m = 40. VOLUME 90 then gives 40 × 90 / 100 = 36;
    // at fade level 0.5 it is trunc(45) = 45, so 40 × 45 / 100 = 18.
    const int64_t m = SettingPercent(settings.VolumeMaster) * SettingPercent(settings.VolumeSe) / 100;
    const int64_t percent = withFade ? ScaledPercent(sound.VOLUME, sound.FadeLevel) : sound.VOLUME;
    // This clamp is what bounds a record VOLUME outside 0..100: a negative one gives 0.
    return static_cast<int32_t>(std::clamp<int64_t>(m * percent / 100, 0, 100));
}

void ApplyEffect(KT_SOUND& sound, const KT_DEVICE_SETTINGS& settings, bool withFade) {
    KT_SE* se = sound.pHandle.get();
    if (se == nullptr) return;
    // The percent is stored on the KT_SE even when it has no voice yet.
    se->volume = EffectPercent(sound, settings, withFade);
    if (plat::SoundVoice* voice = se->Audio()) voice->SetVolume(se->mute ? 0.0 : se->volume * 0.01);
}

}  // namespace

int32_t HN_SOUND_CONTROL::EffectVolume(const KT_SOUND& sound, const KT_DEVICE_SETTINGS& settings) {
    return EffectPercent(sound, settings, sound.FadeActive);
}

void HN_SOUND_CONTROL::ApplyEffectVolume(KT_SOUND& sound, const KT_DEVICE_SETTINGS& settings) {
    ApplyEffect(sound, settings, sound.FadeActive);
}

void HN_SOUND_CONTROL::PlaySe(KT_SOUND* sound, int32_t mode, int32_t fadeFrames, int32_t loop,
                              const KT_DEVICE_SETTINGS& settings) {
    if (sound == nullptr || !sound->pHandle) return;
    KT_SE& se = *sound->pHandle;
    if (mode == MODE_PLAY) {
        // Without a fade, EffectVolume uses VOLUME directly. A fade-in starts at level 0, so the
        // volume applied below is silent.
        if (fadeFrames == 0) {
            sound->FadeActive = false;
        } else {
            sound->FadeActive = true;
            sound->FadeLevel = 0.0f;
            sound->FadeStep = FadeStep(fadeFrames);
        }
        if (se.IsLoaded() && se.Audio() != nullptr) {
            plat::SoundVoice& voice = *se.Audio();
            // Stopping first makes an effect that is already playing start again from its
            // beginning.
            voice.Stop();
            // Set both ways: an effect played once looping must not keep looping when played without.
            voice.SetLoop(loop == 1);
            voice.Play();
        }
        // Applied even when the KT_SE is not loaded, so its stored volume is still updated.
        ApplyEffectVolume(*sound, settings);
    } else if (mode == MODE_FADE_OUT) {
        // A fade-out always starts from level 1, whatever level a running fade had reached. The
        // voice keeps playing until the fade reaches 0.
        sound->FadeActive = true;
        sound->FadeLevel = 1.0f;
        sound->FadeStep = -FadeStep(fadeFrames);
    }
}

bool HN_SOUND_CONTROL::StepEffectFade(KT_SOUND& sound, const KT_DEVICE_SETTINGS& settings) {
    if (!sound.pHandle || !sound.FadeActive) return false;
    bool stop = false;
    sound.FadeLevel += sound.FadeStep;
    if (sound.FadeLevel >= 1.0f) {
        sound.FadeLevel = 1.0f;
        sound.FadeActive = false;
    } else if (sound.FadeLevel <= 0.0f || std::isnan(sound.FadeLevel)) {
        sound.FadeLevel = 0.0f;
        sound.FadeActive = false;
        stop = true;
    }
    // The step a fade ends on still uses the fade term (with the new level).
    ApplyEffect(sound, settings, true);
    return stop;
}

void HN_SOUND_CONTROL::StopEffect(KT_SOUND& sound) {
    KT_SE* se = sound.pHandle.get();
    if (se != nullptr && se->IsLoaded() && se->Audio() != nullptr) se->Audio()->Stop();
}

int32_t HN_SOUND_CONTROL::MusicPercent(const KT_MUSIC& music) {
    return ScaledPercent(music.VOLUME, music.FadeLevel);
}

void HN_SOUND_CONTROL::ApplyMusicVolume(KT_MUSIC& music, const KT_DEVICE_SETTINGS& settings) {
    if (!music.pHandle) return;
    music.pHandle->SetVolume(MusicPercent(music), static_cast<int32_t>(SettingPercent(settings.VolumeMaster)),
                             static_cast<int32_t>(SettingPercent(settings.VolumeBgm)));
}

void HN_SOUND_CONTROL::StartMusicFade(KT_MUSIC& music, float level, float target, int32_t frames) {
    music.FadeActive = true;
    music.FadeLevel = level;
    music.FadeTarget = target;
    // A target equal to the level gets a positive step, so the next StepMusicFade finds it reached
    // and ends the fade.
    music.FadeStep = target < level ? -FadeStep(frames) : FadeStep(frames);
}

void HN_SOUND_CONTROL::StepMusicFade(KT_MUSIC& music, const KT_DEVICE_SETTINGS& settings) {
    if (!music.pHandle || !music.FadeActive) return;
    music.FadeLevel += music.FadeStep;
    // The test follows the step's direction, and an overshoot is set back to the target below. For
    // example, level 0, target 1 and 4 frames go 0.25, 0.5, 0.75, 1.0, and the fade ends at 1.0.
    const bool reached =
        music.FadeStep >= 0.0f ? music.FadeLevel >= music.FadeTarget : music.FadeLevel <= music.FadeTarget;
    // A NaN level or target (from a script's volume) would never reach its end: end it at the target.
    if (reached || std::isnan(music.FadeLevel)) {
        music.FadeLevel = std::isnan(music.FadeTarget) ? 0.0f : music.FadeTarget;
        music.FadeActive = false;
    }
    ApplyMusicVolume(music, settings);
}

std::unique_ptr<KT_BGM> HN_SOUND_CONTROL::OpenMusic(const KT_MUSIC& music, const KT_DEVICE& device) const {
    auto bgm = std::make_unique<KT_BGM>();
    if (MusicCpuClock != nullptr) bgm->SetCpuClock(*MusicCpuClock);
    bool open = false;
    if (MusicMixer != nullptr || MusicPack != nullptr) {
        plat::Mixer* mixer = MusicMixer;
        // The device's mixer is used only when neither hook gives one and its output is open;
        // otherwise a null mixer is passed to Open.
        if (mixer == nullptr && device.pDirectSound && device.pDirectSound->IsOpen())
            mixer = &device.pDirectSound->GetMixer();
        open = bgm->Open(mixer, music.MUSICNAME, MusicPack != nullptr ? *MusicPack : KT_PACK::Global());
    } else {
        // With no hooks set, the player opens directly on the device's sound output.
        open = bgm->Open(device.pDirectSound.get(), music.MUSICNAME);
    }
    if (!open) {
        bgm->Close();
        return nullptr;
    }
    return bgm;
}

KT_SOUND* HN_SOUND_CONTROL::AsSound(KT_MNG* record) {
    // The kind is checked before the static_cast, so a record is downcast only to its own type.
    return record != nullptr && record->ClassKind() == KT_KIND_SOUND ? static_cast<KT_SOUND*>(record)
                                                                     : nullptr;
}

KT_MUSIC* HN_SOUND_CONTROL::AsMusic(KT_MNG* record) {
    return record != nullptr && record->ClassKind() == KT_KIND_MUSIC ? static_cast<KT_MUSIC*>(record)
                                                                     : nullptr;
}
