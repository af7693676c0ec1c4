// score.bin: the packed file, its tree and the ranking, flags and settings read from it.
#include <cstdint>
#include <memory>
#include <span>

#include "device/kt_device.h"
#include "project/kt_project.h"
#include "runtime/saves/hn_score.h"
#include "runtime/world/hn_world.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Quiet();
    struct Game {
        KT_PROJECT project;
        KT_DEVICE device;
        std::unique_ptr<HN_WORLD> world;
    };
    static Game* game = [] {
        auto* g = new Game;  // lives as long as the process, like the player's
        g->project.SAVEFOLDER = fuzzsupport::ScratchDir("save");
        g->world = std::make_unique<HN_WORLD>(g->project, g->device);
        return g;
    }();
    HN_SCORE& score = *game->world->Score;
    fuzzsupport::WriteFile(score.Path(), std::span<const uint8_t>(data, size));
    score.Load();
    HN_SCORE_ENTRY entry;
    entry.SCORE = 5000;
    int32_t rank = 0;
    score.Insert(entry, rank);
    return 0;
}
