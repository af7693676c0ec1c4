// The world's sound control: its current music, the music and effect fades of each game step, and the
// effect and music calls of the modes, players, scripts and stages.
#include "audio/kt_bgm.h"
#include "device/kt_device.h"
#include "project/kt_music.h"
#include "project/kt_sound.h"
#include "runtime/world/hn_world.h"

namespace {

// The current music record, when it still has its player (shutdown may have closed it already).
KT_MUSIC* PlayingMusic(KT_MNG* current) {
    KT_MUSIC* music = HN_SOUND_CONTROL::AsMusic(current);
    return music != nullptr && music->pHandle ? music : nullptr;
}

}  // namespace

void HN_WORLD::UpdateBgmFade() {
    if (KT_MUSIC* music = PlayingMusic(Music)) HN_SOUND_CONTROL::StepMusicFade(*music, Device());
    for (KT_SOUND* sound : Sounds) {
        if (sound == nullptr) continue;
        if (HN_SOUND_CONTROL::StepEffectFade(*sound, Device())) HN_SOUND_CONTROL::StopEffect(*sound);
    }
}

void HN_WORLD::PauseMusic() {
    if (KT_MUSIC* music = PlayingMusic(Music)) music->pHandle->Pause(true);
}

void HN_WORLD::ResumeMusic() {
    if (KT_MUSIC* music = PlayingMusic(Music)) music->pHandle->Pause(false);
}

void HN_WORLD::PlayBgm(KT_MNG* record, int32_t mode, int32_t fadeFrames, int32_t loop) {
    if (mode == HN_SOUND_CONTROL::MODE_FADE_OUT) {
        if (KT_MUSIC* music = PlayingMusic(Music))
            HN_SOUND_CONTROL::StartMusicFade(*music, 1.0f, 0.0f, fadeFrames);
        return;
    }
    if (mode != HN_SOUND_CONTROL::MODE_PLAY) return;

    // A new music always replaces the current one, also when it is the same record: it starts again from
    // its beginning with a new decoder and feeder.
    if (KT_MUSIC* current = PlayingMusic(Music)) {
        current->pHandle->Close();
        current->pHandle.reset();
    }
    Music = nullptr;
    if (record == nullptr) return;

    KT_MUSIC* music = HN_SOUND_CONTROL::AsMusic(record);
    if (music == nullptr) return;  // not a music record: treated as music that cannot be opened
    if (!music->pHandle) {
        music->pHandle = SoundControl.OpenMusic(*music, Device());
        if (!music->pHandle) return;
    }
    HN_SOUND_CONTROL::StartMusicFade(*music, 0.0f, 1.0f, fadeFrames);
    music->pHandle->Mute = Mute == 1;
    music->pHandle->Play(loop == 1);
    HN_SOUND_CONTROL::ApplyMusicVolume(*music, Device());  // level 0: silent until the fade moves
    Music = music;
}

void HN_WORLD::StopAllSounds() {
    for (KT_SOUND* sound : Sounds)
        if (sound != nullptr) HN_SOUND_CONTROL::StopEffect(*sound);
}

void HN_WORLD::PlaySe(KT_MNG* sound, int32_t mode, int32_t fadeFrames, int32_t loop) {
    HN_SOUND_CONTROL::PlaySe(HN_SOUND_CONTROL::AsSound(sound), mode, fadeFrames, loop, Device());
}

void HN_WORLD::ApplyMusicVolume() {
    if (KT_MUSIC* music = PlayingMusic(Music)) HN_SOUND_CONTROL::ApplyMusicVolume(*music, Device());
}

void HN_WORLD::FadeMusicVolume(int32_t frames, int32_t percent) {
    if (KT_MUSIC* music = PlayingMusic(Music))
        HN_SOUND_CONTROL::StartMusicFade(*music, music->FadeLevel, static_cast<float>(percent) / 100.0f,
                                         frames);
}

bool HN_WORLD::MusicFading() const {
    const KT_MUSIC* music = PlayingMusic(Music);
    return music != nullptr && music->FadeActive;
}

bool HN_WORLD::MusicFinished() const {
    const KT_MUSIC* music = PlayingMusic(Music);
    return music != nullptr && music->pHandle->IsFinished();
}
