// Sample game: sound effects, generated tones in the encodings games ship: 16-bit, float and ADPCM WAVE,
// MP3 and AAC, so that playing the game exercises each decoding path.
#include <memory>

#include "project/kt_sound.h"
#include "sample_assets.h"
#include "sample_game.h"
#include "sample_game_steps.h"

namespace {

void AddSound(SampleGameBuilder& game, const char* title, const char* file, int32_t volume,
              std::vector<uint8_t> wav) {
    auto sound = std::make_unique<KT_SOUND>();
    sound->TITLE = title;
    sound->CATEGORY2 = 4;
    sound->VOLUME = volume;
    sound->SOUNDNAME = file;
    game.Add(std::move(sound));
    game.AddFile(file, std::move(wav));
}

}  // namespace

void AddSampleSounds(SampleGameBuilder& game) {
    AddSound(game, "Shot", "se/shot.wav", 80, MakeToneFile(SoundFileKind::WavFloat, 80, 1800.0, 900.0));
    AddSound(game, "Explosion", "se/explosion.wav", 100,
             MakeToneFile(SoundFileKind::WavMsAdpcm, 400, 200.0, 40.0, 0.7));
    AddSound(game, "Pause", "se/pause.mp3", 90, MakeToneFile(SoundFileKind::Mp3, 150, 660.0, 880.0));
    AddSound(game, "Item", "se/item.m4a", 70, MakeToneFile(SoundFileKind::AacM4a, 120, 1200.0, 2400.0));
    AddSound(game, "Hit", "se/hit.wav", 50, MakeToneWav(40, 900.0, 600.0, 0.3));
    AddSound(game, "Alarm", "se/alarm.wav", 90, MakeToneWav(600, 440.0, 880.0));
    AddSound(game, "Big Explosion", "se/big_explosion.wav", 100, MakeToneWav(1200, 120.0, 20.0, 0.8));
}
