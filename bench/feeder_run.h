// What the music's feeder thread costs while a stand-in device pulls the mixer in real time: for the
// benchmarks that stream a KT_BGM and measure the feeder while the caller only waits.
#pragma once

#include <dirent.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_mixer.h"

// Run time in nanoseconds of the thread named `name` in this process (from /proc/.../schedstat), -1 if none.
inline long long ThreadRunNs(const std::string& name) {
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return -1;
    long long result = -1;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const std::string base = std::string("/proc/self/task/") + e->d_name;
        std::ifstream comm(base + "/comm");
        std::string n;
        std::getline(comm, n);
        if (n != name) continue;
        std::ifstream sched(base + "/schedstat");
        long long ns = -1;
        if (sched >> ns) result = ns;
    }
    closedir(dir);
    return result;
}

struct FeederRun {
    double wallSeconds = 0;
    long long feederNs = -1;  // -1 when the kernel does not tell
};

// Pulls `mixer` in 1,024-frame blocks at 44.1 kHz in real time for `seconds`, as the audio device does, and
// measures the feeder thread's run time meanwhile.
inline FeederRun PullMixerInRealTime(plat::Mixer& mixer, double seconds) {
    using Clock = std::chrono::steady_clock;
    const long long run0 = ThreadRunNs("kt_bgm_feeder");
    const auto t0 = Clock::now();
    std::vector<int16_t> buf(1024 * 2);
    auto next = t0;
    while (Clock::now() - t0 < std::chrono::duration<double>(seconds)) {
        mixer.Render(buf.data(), 1024);
        next += std::chrono::microseconds(1024 * 1000000LL / 44100);
        std::this_thread::sleep_until(next);
    }
    const long long run1 = ThreadRunNs("kt_bgm_feeder");
    FeederRun run;
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    if (run0 >= 0 && run1 >= 0) run.feederNs = run1 - run0;
    return run;
}
