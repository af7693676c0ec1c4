// The project's three random generators. A drives the game: barrage emitters, characters and script
// commands draw from it, and every stage of a recorded game starts it from a seed the replay keeps. C is
// seeded from the clock for a new game, so a draw from it (or from B) in a game step would make a replay
// play a different game. The type enforces it: Random[0] is the only index that compiles, B changes
// only through Seed, and C only through Seed, SeedStage and the screen shake's own accessor. SeedStage starts
// C from the stage's recorded seed as well, so C is the same in a recording and its playback from the first
// stage on.
#pragma once

#include <cstdint>

#include "data/mt19937.h"

class KT_GENERATORS {
public:
    static constexpr int32_t COUNT = 3;

    // The index of Random[i]; a constant other than 0 does not compile.
    struct GAME_INDEX {
        consteval GAME_INDEX(int32_t i) {  // NOLINT(google-explicit-constructor): reads as Random[0]
            if (i != 0) throw "only generator A may be drawn from in a game step";
        }
    };

    Mt19937& operator[](GAME_INDEX) { return generators_[0]; }
    const Mt19937& operator[](GAME_INDEX) const { return generators_[0]; }
    // C, for the screen shake (DRAW Shake) alone. A step may draw from it because SeedStage starts it from
    // the recorded seed with every stage of a recorded or played-back game.
    Mt19937& Shake() { return generators_[2]; }
    // Generator i (0 A, 1 B, 2 C; any other index A) to read, never to draw from.
    const Mt19937& Generator(int32_t i) const { return generators_[i > 0 && i < COUNT ? i : 0]; }
    // Seeds all three (reference seeding), as a new game does.
    void Seed(uint32_t a, uint32_t b, uint32_t c) {
        generators_[0].Seed(a);
        generators_[1].Seed(b);
        generators_[2].Seed(c);
    }

    // A stage of a recorded or played-back game starts: A from the stage's seed, C from a value made of it.
    void SeedStage(uint32_t seed) {
        generators_[0].Seed(seed);
        generators_[2].Seed(seed ^ STAGE_C_MIX);
    }

private:
    static constexpr uint32_t STAGE_C_MIX = 0x5CB43D78u;
    Mt19937 generators_[COUNT];
};
