// CPU share of the music feeder thread while it streams a 44.1 kHz stereo Ogg Vorbis music from a package.
// A stand-in device thread pulls the mixer in real time (1,024 frames every 23.2 ms); the feeder's CPU time
// comes from the kernel's per-thread run time. A second figure gives the decoder's raw speed.
//
// Usage: bench_bgm_feeder [seconds of real-time streaming, default 5]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/kt_bgm.h"
#include "audio/kt_bgm_decoder.h"
#include "data/kt_pack.h"
#include "feeder_run.h"
#include "package_writer.h"
#include "platform/audio/audio_mixer.h"
#include "support/temp_dir.h"
// The benchmarks link no test library; the fixture encoder is one self-contained source.
#include "support/ogg_encoder.cpp"

namespace {

using Clock = std::chrono::steady_clock;

// Ten seconds of music-like content (a chord with a melody and some noise), so the bit rate is realistic.
std::vector<unsigned char> MakeMusic(double seconds) {
    const size_t frames = static_cast<size_t>(seconds * 44100);
    std::vector<float> s(frames * 2);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> noise(-0.03f, 0.03f);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        const double melody = 440.0 * std::pow(2.0, static_cast<int>(t * 4) % 12 / 12.0);
        const double v = 0.2 * std::sin(2 * M_PI * 220 * t) + 0.15 * std::sin(2 * M_PI * 277.2 * t) +
                         0.15 * std::sin(2 * M_PI * melody * t);
        s[i * 2] = static_cast<float>(v) + noise(rng);
        s[i * 2 + 1] = static_cast<float>(v * 0.8) + noise(rng);
    }
    testsupport::OggEncodeOptions o;
    o.comments = {"LOOPSTART=44100", "LOOPLENGTH=352800"};
    return testsupport::EncodeOggVorbis(s, o);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 5.0;
    const std::vector<unsigned char> ogg = MakeMusic(10.0);
    const testsupport::TempDir temp;
    const std::string path = temp.File("music.dat");
    {
        PackageWriter w;
        w.AddText("project", "placeholder");
        w.Add("bgm/music.ogg", std::vector<uint8_t>(ogg.begin(), ogg.end()));
        if (!w.Write(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    KT_PACK pack;
    if (!pack.Mount(path)) return 1;

    // Raw decoder speed: blocks pulled as fast as possible, no thread, no output.
    {
        KT_BGM_DECODER d;
        KT_PACK_FILE* stream = pack.OpenStream("bgm/music.ogg");
        KT_BGM_SOURCE src{stream, &KT_PACK::StreamRead, &KT_PACK::StreamSeek, &KT_PACK::StreamClose,
                          &KT_PACK::StreamTell};
        if (!d.Open(src)) return 1;
        d.Rewind(true);
        const int blocks = 2000;  // 4,096,000 frames, about 93 s of music
        const auto t0 = Clock::now();
        for (int i = 0; i < blocks; ++i) d.Decode();
        const double cpu = std::chrono::duration<double>(Clock::now() - t0).count();
        const double music = blocks * 2048.0 / 44100.0;
        std::printf("decoder speed: %.0f x real time (%.1f s of music in %.3f s)\n", music / cpu, music, cpu);
        std::printf("decoder share of one core at real time: %.2f %%\n", 100.0 * cpu / music);
    }

    // Real-time streaming through KT_BGM with a pulling thread shaped like the audio device.
    plat::Mixer mixer;
    KT_BGM bgm;
    if (!bgm.Open(&mixer, "bgm/music.ogg", pack)) return 1;
    bgm.SetVolume(100, 100, 100);
    bgm.Play(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const FeederRun run = PullMixerInRealTime(mixer, seconds);
    const double wall = run.wallSeconds;
    const uint64_t refills = bgm.RefillCount();
    const uint64_t missed = bgm.MissedHalves();
    bgm.Close();
    pack.Unmount(path);

    if (run.feederNs < 0) {
        std::printf("feeder CPU share: unavailable (no /proc/self/task/*/schedstat)\n");
    } else {
        const double cpu = static_cast<double>(run.feederNs) / 1e9;
        std::printf(
            "feeder CPU share while streaming 44.1 kHz stereo: %.2f %% of one core (%.3f s CPU in %.2f s)\n",
            100.0 * cpu / wall, cpu, wall);
    }
    std::printf("feeder refills: %llu halves (%.1f per second, expected 21.5), %llu answered too late\n",
                static_cast<unsigned long long>(refills), static_cast<double>(refills) / wall,
                static_cast<unsigned long long>(missed));
    std::printf("mixer frames: %llu rendered, %llu non-silent\n",
                static_cast<unsigned long long>(mixer.RenderedFrames()),
                static_cast<unsigned long long>(mixer.NonSilentFrames()));
    return 0;
}
