// Sound control: how the runtime's sound effects and music get their volumes and fades. A volume combines
// the player's settings (master, effect or music percent), the record's VOLUME percent and the record's
// fade level; fades advance once per game step, so they stand still whenever the game steps do.
//
// Nothing here feeds game state: the world's HN_WORLD::PlayBgm, UpdateBgmFade and PlaySe call these, and
// only the world's current-music pointer (and MusicFinished) is visible to the game.
//
// Units: percents (0..100 expected; settings are clamped to 0..100 where used, record VOLUME is taken as it
// stands), fade levels 0..1 summed in single precision, fade lengths in game steps.
#pragma once

#include <cstdint>
#include <memory>

class KT_BGM;
class KT_DEVICE;
class KT_MNG;
class KT_MUSIC;
class KT_PACK;
class KT_SOUND;
struct KT_DEVICE_SETTINGS;
namespace plat {
class Clock;
class Mixer;
}  // namespace plat

class HN_SOUND_CONTROL {
public:
    // Modes of PlaySe and HN_WORLD::PlayBgm; any other mode does nothing.
    static constexpr int32_t MODE_PLAY = 0;
    static constexpr int32_t MODE_FADE_OUT = 1;

    // Where music streams from and plays to. Null members use the device's sound output
    // (KT_DEVICE::pDirectSound) and the global package; tests point them at a mixer and package of their
    // own.
    plat::Mixer* MusicMixer = nullptr;
    const KT_PACK* MusicPack = nullptr;
    // The processor clock the music's decoding is charged on (KT_BGM::SetCpuClock). Null: each decoding
    // thread's own; tests give one they control.
    const plat::Clock* MusicCpuClock = nullptr;

    // ---- Effects ----
    // m = master × effect / 100 (both clamped to 0..100); v = m × VOLUME / 100, or, while the fade runs,
    // m × trunc(VOLUME × level) / 100, with integer divisions truncating toward zero; the result is
    // clamped to 0..100.
    static int32_t EffectVolume(const KT_SOUND& sound, const KT_DEVICE_SETTINGS& settings);
    // Stores EffectVolume in the record's KT_SE and gives its voice v × 0.01 (0 when the KT_SE is muted).
    // Nothing without a KT_SE.
    static void ApplyEffectVolume(KT_SOUND& sound, const KT_DEVICE_SETTINGS& settings);
    // Mode 0: starts the effect from the beginning (looping when loop is 1), with a fade-in over
    // fadeFrames steps when fadeFrames is not 0 (a negative count fades in over one step). Mode 1: fades
    // it out over fadeFrames steps (one step when 0 or less); it stops when the fade reaches 0. Nothing
    // for a null record or one without a KT_SE.
    static void PlaySe(KT_SOUND* sound, int32_t mode, int32_t fadeFrames, int32_t loop,
                       const KT_DEVICE_SETTINGS& settings);
    // One step of a running fade: level += step; at 1 or more the level is 1 and the fade ends; at 0 or
    // less the level is 0, the fade ends and the result is true (the sound is to stop). Then the volume is
    // applied. False and nothing else when no fade runs or the record has no KT_SE.
    static bool StepEffectFade(KT_SOUND& sound, const KT_DEVICE_SETTINGS& settings);
    // Stops the effect's voice at once when its KT_SE is loaded.
    static void StopEffect(KT_SOUND& sound);

    // ---- Music ----
    // trunc(VOLUME × fade level) in single precision (NaN gives 0; held inside the int32 range).
    static int32_t MusicPercent(const KT_MUSIC& music);
    // KT_BGM::SetVolume with MusicPercent and the master and music settings (clamped to 0..100). Nothing
    // without a KT_BGM.
    static void ApplyMusicVolume(KT_MUSIC& music, const KT_DEVICE_SETTINGS& settings);
    // Starts a music fade from `level` towards `target`, moving 1 / frames per step (frames below 1 count as
    // 1), downwards when the target lies below the level.
    static void StartMusicFade(KT_MUSIC& music, float level, float target, int32_t frames);
    // One step of a running music fade: level += step, ending at the target once it is reached or passed;
    // then the volume is applied. Nothing when no fade runs or the record has no KT_BGM.
    static void StepMusicFade(KT_MUSIC& music, const KT_DEVICE_SETTINGS& settings);
    // A KT_BGM opened on the music output with the record's MUSICNAME, or null when it cannot be opened
    // (file missing, not Ogg Vorbis, no sound output); a failed player is closed before it is dropped.
    std::unique_ptr<KT_BGM> OpenMusic(const KT_MUSIC& music, const KT_DEVICE& device) const;

    // The record as a sound-effect or music record, or null when it is none or of another kind.
    static KT_SOUND* AsSound(KT_MNG* record);
    static KT_MUSIC* AsMusic(KT_MNG* record);
};
