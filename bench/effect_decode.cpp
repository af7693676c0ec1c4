// What decoding sound effects in the worker program (tessaroon-decode) costs the player: the worker's
// start-up once (spawning it and its first answer), then each of the sample game's effects through the
// worker against the same decode in this process, and a whole round of them, which is what a stage's load
// adds. With files as arguments it decodes each through the player's path (Wave::FromMemory) instead and
// prints what came back; run it under /usr/bin/time -v for the player's peak memory.
//
// Usage: bench_effect_decode [rounds, default 20]
//        bench_effect_decode FILE...

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/effect_decoder.h"
#include "platform/audio/wave.h"
#include "platform/audio/worker/decode_worker.h"
#include "platform/system/clock.h"
#include "platform/system/log.h"
#include "project/kt_sound.h"
#include "sample_game.h"
#include "sample_game_steps.h"

namespace {

using SteadyTime = std::chrono::steady_clock;

double MillisSince(SteadyTime::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyTime::now() - start).count();
}

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

int DecodeFiles(int count, char** paths) {
    for (int i = 0; i < count; ++i) {
        std::ifstream in(paths[i], std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto start = SteadyTime::now();
        const plat::Wave w = plat::Wave::FromMemory(bytes.data(), bytes.size(), paths[i]);
        rusage self{};
        getrusage(RUSAGE_SELF, &self);
        std::printf("%s: %zu frames, %.0f ms, player cpu %.2f s, player peak %ld MB%s%s\n", paths[i],
                    w.Frames(), MillisSince(start), CpuSeconds(RUSAGE_SELF), self.ru_maxrss / 1024,
                    w.IsEmpty() ? ", refused: " : "", w.Error().c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::atoi(argv[1]) <= 0) return DecodeFiles(argc - 1, argv + 1);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    plat::SetLogToStderr(false);

    SampleGameBuilder game;
    AddSampleSounds(game);
    struct Effect {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Effect> effects;
    for (const auto& record : game.Project().Records)
        if (const auto* sound = dynamic_cast<const KT_SOUND*>(record.get()))
            for (const auto& file : game.Files().Entries())
                if (file.Name == sound->SOUNDNAME) effects.push_back({file.Name, file.Bytes});

    const std::string program = plat::DecodeWorker::FindProgram();
    if (program.empty()) {
        std::fprintf(stderr, "no tessaroon-decode: set TESS_DECODE_WORKER\n");
        return 1;
    }
    std::vector<double> startups;
    for (int i = 0; i < 5; ++i) {
        const auto start = SteadyTime::now();
        plat::DecodeWorker fresh(program);
        fresh.Decode(effects[0].bytes.data(), effects[0].bytes.size(), effects[0].name);
        startups.push_back(MillisSince(start));
    }
    std::printf("worker start-up and first effect: %.1f ms (median of 5)\n", Median(startups));

    plat::DecodeWorker worker(program);
    worker.Decode(effects[0].bytes.data(), effects[0].bytes.size(), effects[0].name);
    const plat::ProcessCpuClock cpu;
    double workerRound = 0, hereRound = 0;
    for (const Effect& e : effects) {
        std::vector<double> viaWorker, here;
        size_t frames = 0;
        for (int r = 0; r < rounds; ++r) {
            auto start = SteadyTime::now();
            frames = worker.Decode(e.bytes.data(), e.bytes.size(), e.name).Frames();
            viaWorker.push_back(MillisSince(start));
            start = SteadyTime::now();
            plat::DecodeEffectHere(e.bytes.data(), e.bytes.size(), e.name, cpu, plat::Wave::kMaxDecodeMicros);
            here.push_back(MillisSince(start));
        }
        workerRound += Median(viaWorker);
        hereRound += Median(here);
        std::printf("%-22s %7zu bytes %7zu frames: worker %.2f ms, in process %.2f ms\n", e.name.c_str(),
                    e.bytes.size(), frames, Median(viaWorker), Median(here));
    }
    std::printf("all %zu effects: worker %.2f ms, in process %.2f ms, added %.2f ms\n", effects.size(),
                workerRound, hereRound, workerRound - hereRound);
    return 0;
}
