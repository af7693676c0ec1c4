// Replay and demo files: the packed file, its tree, and playback of the recording it holds.
#include <cstdint>
#include <span>
#include <string>

#include "runtime/saves/hn_replay.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Quiet();
    // Static, so the scratch path is computed once per process and each input overwrites the same
    // file.
    static const std::string path = fuzzsupport::ScratchPath("replay.bin");
    fuzzsupport::WriteFile(path, std::span<const uint8_t>(data, size));
    HN_REPLAY replay;
    int32_t player = 0, highScore = 0;
    // A file that LoadFile rejects ends the run before any playback.
    if (!replay.LoadFile(path, player, highScore)) return 0;
    replay.SetMode(HN_REPLAY::PLAYBACK);
    int32_t x = 0, y = 0;
    for (int step = 0; step < 600; ++step) replay.Sample(0, 0, 0, x, y);
    for (int32_t stage = 0; stage < 4; ++stage) {
        uint32_t seed = 0;
        // Only a stage that SeekStage accepts is sampled, so a replay holding fewer than four
        // stages skips the rest.
        if (replay.SeekStage(stage, seed))
            for (int step = 0; step < 60; ++step) replay.Sample(0, 0, 0, x, y);
    }
    return 0;
}
