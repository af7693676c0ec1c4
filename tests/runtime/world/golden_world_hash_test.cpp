// The golden world hash: the sample game from boot, with a fixed seed clock and a fixed input script,
// gives one checked-in hash over all its steps. A change of behaviour anywhere in the game step shows
// here; a change made on purpose updates the constant in the same commit and says why.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "device/kt_device.h"
#include "device/kt_pad_codes.h"
#include "held_buttons.h"
#include "runtime/hn_runtime.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/step/world_hash.h"
#include "runtime/world/hn_world.h"

namespace {

constexpr int kSteps = 4000;
constexpr uint64_t kGoldenHash = 0x3ee7f4e198b145b2ULL;

// The buttons held at step i: start from the title, walk the menus with short presses, then play with
// the shot held (released briefly now and then so it triggers again), the ship weaving, one bomb.
uint32_t ScriptedHold(int i) {
    constexpr uint32_t kShot = 0x1, kBomb = 0x2;
    if (i < 40) return 0;
    if (i < 600) return (i % 50) < 3 ? kShot : 0;
    uint32_t hold = (i % 30) < 27 ? kShot : 0;
    switch ((i / 40) % 4) {
        case 0:
            hold |= kt_mask::kLeft;
            break;
        case 1:
            hold |= kt_mask::kUp;
            break;
        case 2:
            hold |= kt_mask::kRight;
            break;
        default:
            hold |= kt_mask::kDown;
            break;
    }
    if (i >= 1500 && i < 1503) hold |= kBomb;
    return hold;
}

struct Played {
    uint64_t hash = 0;
    int gameSteps = 0;  // steps spent in a game stage: the script must reach play
};

Played PlayScript() {
    tess::test::SampleGameFixture game;
    Played played;
    if (!game.project) return played;
    HN_WORLD* world = StartRuntime(*game.project, *game.device);
    if (world == nullptr) return played;
    world->TickSource = [] { return 20261214u; };
    played.hash = 0xcbf29ce484222325ULL;
    for (int i = 0; i < kSteps; ++i) {
        FeedHeldButtons(*game.device, ScriptedHold(i));
        world->Tick();
        played.hash = (played.hash ^ WorldHash(*world)) * 0x100000001b3ULL;
        if (world->Mode == MODE_GAME) ++played.gameSteps;
    }
    return played;
}

}  // namespace

TEST(GoldenWorldHash, SampleGameFromBootWithScriptedInput) {
    const Played played = PlayScript();
    EXPECT_GT(played.gameSteps, kSteps / 2);
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(played.hash));
    EXPECT_EQ(played.hash, kGoldenHash) << "golden world hash is now " << text;
}
