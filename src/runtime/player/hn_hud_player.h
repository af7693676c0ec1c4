// The first player as the HUD shows it: a snapshot the players fill once per drawn frame
// (HN_WORLD::FirstPlayerHud), so the layout reads plain values and never the player's own structures.
#pragma once

#include <array>
#include <cstdint>

class KT_PLAYER;
class HN_OBJECT;

// One weapon row of the player (main, sub, bomb, option weapon, counter weapon).
struct HN_HUD_WEAPON_ROW {
    static constexpr int32_t kShown = 8;  // the HUD shows at most eight weapons of a row

    int32_t Count = 0;                    // weapons in the row
    int32_t Current = 0;                  // index of the selected weapon
    std::array<bool, kShown> Skip{};      // weapon i has SKIP (unavailable at level 0)
    std::array<int32_t, kShown> Level{};  // weapon i's level
};

struct HN_HUD_PLAYER {
    static constexpr int32_t kRows = 5;
    static constexpr int32_t kGauges = 3;

    int32_t Score = 0, Lives = 0, Bombs = 0, Combo = 0;
    const KT_PLAYER* Record = nullptr;  // the player record, or none
    const HN_OBJECT* Ship = nullptr;    // the ship character, or none
    int32_t MaxLife = 0;                // the ship's full life
    std::array<int32_t, kGauges> Gauge{};
    int32_t PowCursor = -1;  // selected power-up panel entry, -1 none
    std::array<HN_HUD_WEAPON_ROW, kRows> Weapons;
};
