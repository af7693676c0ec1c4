// Figures of the game's own save files: score.bin written and read back, the replay recorder's per-step
// cost while recording and playing back, and a replay file saved and loaded.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "device/kt_device.h"
#include "project/kt_project.h"
#include "runtime/saves/hn_replay.h"
#include "runtime/saves/hn_score.h"
#include "runtime/world/hn_world.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wall-clock seconds since the given time point.
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    // The temporary folder holds the save folder for the whole run; the score file and replay
    // files are written there.
    const testsupport::TempDir dir;

    auto project = std::make_unique<KT_PROJECT>();
    // Small pools, since only the save files are measured.
    project->MAXNORMAL = 8;
    project->MAXCRITICAL = 4;
    project->SAVEFOLDER = dir.File("savedata");
    auto device = std::make_unique<KT_DEVICE>();
    auto world = std::make_unique<HN_WORLD>(*project, *device);
    HN_SCORE& score = *world->Score;
    // Defaults are set before the first save, so that Save writes a complete score.
    score.SetDefaults();

    constexpr int kRounds = 20;
    auto t = Clock::now();
    // Each figure is the mean over 20 rounds; the size printed is that of the file left after the
    // last save.
    for (int i = 0; i < kRounds; ++i) score.Save();
    std::printf("score.bin save: %.3f ms (%ju bytes on disk)\n", Seconds(t) * 1000.0 / kRounds,
                static_cast<uintmax_t>(fs::file_size(score.Path())));
    t = Clock::now();
    for (int i = 0; i < kRounds; ++i) score.Load();
    std::printf("score.bin load: %.3f ms\n", Seconds(t) * 1000.0 / kRounds);

    // One hour of play with the input changing every 7 steps.
    constexpr int kSteps = 60 * 60 * 60;
    HN_REPLAY& replay = *world->Replay;
    // The recorder is put in recording mode, and stage 0 is marked with seed 12345, before the
    // first sample.
    replay.SetMode(HN_REPLAY::RECORDING);
    replay.MarkStage(0, 12345);
    int32_t x = 0, y = 0;
    t = Clock::now();
    // The input changes every 7 steps and cycles through 16 values: steps 0..6 give 0, steps 7..13
    // give 1, and step 112 is back to 0.
    for (int i = 0; i < kSteps; ++i) replay.Sample(static_cast<uint32_t>((i / 7) & 0xF), 0, 0, x, y);
    const double recordNs = Seconds(t) * 1e9 / kSteps;
    // Finish is called before End and Capacity are printed and before the replay is saved.
    replay.Finish();
    std::printf("record: %.1f ns per step, %d records, capacity %d\n", recordNs, replay.End, replay.Capacity);

    t = Clock::now();
    replay.SaveReplay(0, 0, project->SAVEFOLDER);
    std::printf("replay save (1 hour): %.3f ms (%ju bytes on disk)\n", Seconds(t) * 1000.0,
                static_cast<uintmax_t>(fs::file_size(HN_REPLAY::ReplayPath(0, project->SAVEFOLDER))));
    int32_t player = 0, high = 0;
    t = Clock::now();
    replay.LoadReplay(0, player, high, project->SAVEFOLDER);
    std::printf("replay load (1 hour): %.3f ms\n", Seconds(t) * 1000.0);

    // Accumulating into a volatile keeps every Sample result in use, so the playback loop cannot
    // be dropped.
    volatile uint32_t sink = 0;
    replay.SetMode(HN_REPLAY::PLAYBACK);
    uint32_t seed = 0;
    // Playback is positioned at stage 0 before the timed samples.
    replay.SeekStage(0, seed);
    t = Clock::now();
    for (int i = 0; i < kSteps; ++i) sink = sink + replay.Sample(0, 0, 0, x, y);
    std::printf("playback: %.1f ns per step\n", Seconds(t) * 1e9 / kSteps);

    world.reset();
    return 0;
}
