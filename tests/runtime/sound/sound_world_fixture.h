// A world whose sound control plays into a mixer the test pulls by hand, with music streamed from a
// package of the test's own (its decoding charged on a processor clock that never moves, so that what the
// mixer gives does not hang on how fast the machine decodes) and every volume setting at 100. `Fixture` is
// the world's fixture (a plain runtime fixture, or one with a script runner).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/kt_se.h"
#include "data/kt_pack.h"
#include "package_writer.h"
#include "platform/audio/audio_mixer.h"
#include "project/kt_music.h"
#include "project/kt_sound.h"
#include "project/kt_sound_players.h"
#include "support/fake_clock.h"
#include "support/ogg_encoder.h"
#include "support/temp_dir.h"

namespace tess::test {

// A RIFF WAVE file of `frames` frames of a constant non-zero stereo sample.
inline std::vector<uint8_t> TinyWav(uint32_t frames) {
    const uint32_t data = frames * 4;
    std::vector<uint8_t> w(44 + data);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&w[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&w[at], &v, 2); };
    std::memcpy(&w[0], "RIFF", 4);
    put32(4, 36 + data);
    std::memcpy(&w[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, 44100);
    put32(28, 44100 * 4);
    put16(32, 4);
    put16(34, 16);
    std::memcpy(&w[36], "data", 4);
    put32(40, data);
    for (uint32_t i = 0; i < frames * 2; ++i) put16(44 + i * 2, 8000);
    return w;
}

// An Ogg Vorbis stream of `frames` frames of a 440 Hz sine at 44.1 kHz.
inline std::vector<uint8_t> SineOgg(size_t frames) {
    testsupport::OggEncodeOptions o;
    const auto bytes = testsupport::EncodeSineOgg(frames, 440.0, o);
    return {bytes.begin(), bytes.end()};
}

template <typename Fixture>
class SoundWorldTest : public ::testing::Test {
protected:
    using Files = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

    // `music`: the package's files (name, bytes); `effectFrames`: the length of each effect's sound.
    SoundWorldTest(const Files& music, uint32_t effectFrames) : effectFrames_(effectFrames) {
        PackageWriter w;
        w.AddText("project", "placeholder");
        for (const auto& [name, bytes] : music) w.Add(name, bytes);
        packOk_ = w.Write(dir_.File("sound.dat")) && pack_.Mount(dir_.File("sound.dat"));
        f_.world->SoundControl.MusicMixer = &mixer_;
        f_.world->SoundControl.MusicPack = &pack_;
        f_.world->SoundControl.MusicCpuClock = &musicCpu_;
        f_.device->VolumeMaster = 100;
        f_.device->VolumeSe = 100;
        f_.device->VolumeBgm = 100;
    }
    ~SoundWorldTest() override {
        KtReleaseSoundPlayers(*f_.project);  // as shutdown does, before the package goes
    }
    void SetUp() override { ASSERT_TRUE(packOk_); }

    // A sound-effect record with a loaded player on the test mixer (unloaded when `load` is false).
    KT_SOUND* Sound(int32_t volume = 100, bool load = true) {
        auto* s = static_cast<KT_SOUND*>(f_.project->NewRecord(KT_KIND_SOUND));
        s->VOLUME = volume;
        s->pHandle = std::make_unique<KT_SE>(&mixer_);
        if (load) {
            const auto wav = TinyWav(effectFrames_);
            s->pHandle->LoadFromMemory(wav.data(), wav.size());
        }
        f_.world->Sounds.Push(s);
        return s;
    }
    KT_MUSIC* Music(const char* name, int32_t volume = 100) {
        auto* m = static_cast<KT_MUSIC*>(f_.project->NewRecord(KT_KIND_MUSIC));
        m->MUSICNAME = name;
        m->VOLUME = volume;
        return m;
    }

    uint32_t effectFrames_;
    testsupport::TempDir dir_;
    plat::Mixer mixer_;   // outlives every voice: declared before the project that owns them
    FakeClock musicCpu_;  // outlives every music player, for the same reason
    KT_PACK pack_;
    bool packOk_ = false;
    Fixture f_;
};

}  // namespace tess::test
