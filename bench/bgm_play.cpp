// What one music file costs as the player streams it: KT_BGM opens it from a package, Play starts it (looping
// or not) and a stand-in device thread pulls the mixer in real time for the given seconds, then Pause,
// resume, SetVolume, Stop, Play again at once (the feeder may still be in the middle of its work) and, after
// the same seconds of music again, Close. Prints the caller's wall and processor time for each of those
// calls, the feeder thread's processor time while it streamed the first time (from the kernel's per-thread
// run time) and whether the music had finished by then.
//
// Usage: bench_bgm_play FILE [seconds, default 10] [loop: 1 (default) or 0]

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/kt_bgm.h"
#include "data/kt_pack.h"
#include "feeder_run.h"
#include "package_writer.h"
#include "platform/audio/audio_mixer.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Wall and caller processor time of one call, in milliseconds.
template <class F>
void Timed(const char* what, F&& f) {
    const auto w0 = Clock::now();
    const double c0 = ThreadCpuSeconds();
    f();
    std::printf("%s: %.1f ms wall, %.1f ms processor\n", what,
                std::chrono::duration<double, std::milli>(Clock::now() - w0).count(),
                (ThreadCpuSeconds() - c0) * 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [seconds] [loop 1|0]\n", argv[0]);
        return 2;
    }
    const double seconds = argc > 2 ? std::max(0.1, std::atof(argv[2])) : 10.0;
    const bool loop = argc > 3 ? std::atoi(argv[3]) != 0 : true;
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const testsupport::TempDir temp;
    const std::string path = temp.File("music.dat");
    {
        PackageWriter w;
        w.AddText("project", "placeholder");
        w.Add("bgm/music.ogg", bytes);
        if (!w.Write(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    KT_PACK pack;
    if (!pack.Mount(path)) return 1;

    plat::Mixer mixer;
    KT_BGM bgm;
    bool opened = false;
    Timed("open", [&] { opened = bgm.Open(&mixer, "bgm/music.ogg", pack); });
    if (!opened) {
        std::printf("not opened\n");
        return 0;
    }
    bgm.SetVolume(100, 100, 100);
    Timed("play", [&] { bgm.Play(loop); });
    const FeederRun run = PullMixerInRealTime(mixer, seconds);
    const bool finished = bgm.IsFinished();
    const unsigned long long refills = bgm.RefillCount(), late = bgm.MissedHalves(),
                             audible = mixer.NonSilentFrames(), rendered = mixer.RenderedFrames();
    // The other controls, while the feeder may be in the middle of its work.
    Timed("pause", [&] { bgm.Pause(true); });
    Timed("resume", [&] { bgm.Pause(false); });
    Timed("volume", [&] { bgm.SetVolume(50, 100, 100); });
    Timed("stop", [&] { bgm.Stop(); });
    Timed("play again", [&] { bgm.Play(loop); });
    PullMixerInRealTime(mixer, seconds);
    Timed("close", [&] { bgm.Close(); });
    pack.Unmount(path);
    if (run.feederNs >= 0)
        std::printf("feeder: %.3f s processor in %.2f s of music\n", static_cast<double>(run.feederNs) / 1e9,
                    run.wallSeconds);
    std::printf("finished: %s, %llu halves refilled, %llu late, %llu of %llu frames audible\n",
                finished ? "yes" : "no", refills, late, audible, rendered);
    return 0;
}
