// The sixteen item effects a player can be given: by an item character picked up in the field (its
// template's effects, or those a script gave it), by the player's death item when the ship is lost, and
// by an entry of the power-up panel. The effects are copied out of their record, so applying them never
// depends on the record staying put.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class KT_OBJECT;
struct KT_PLAYER_POW;

// Effect numbers; each effect's amount is its ITEM_PARAM.
enum HN_ITEM_EFFECT : int32_t {
    ITEM_SCORE = 0,
    ITEM_LIVES = 1,
    ITEM_LIFE = 2,
    ITEM_BOMBS = 3,
    ITEM_AMMO = 4,  // no effect
    ITEM_MONEY = 5,
    ITEM_BASE_POWER = 6,
    ITEM_WEAPON_XP = 7,
    ITEM_SPEED_XP = 8,
    ITEM_MAIN_WEAPON = 9,
    ITEM_SUB_WEAPON = 10,
    ITEM_BOMB = 11,
    ITEM_OPTIONS = 12,  // above 0 adds options, below 0 removes them
    ITEM_OPTION_WEAPON = 13,
    ITEM_PANEL_CURSOR = 14,
    ITEM_GAUGE = 15,  // on the gauge the item names (ITEMGAUGE, 0..2)
};

struct HN_ITEM_EFFECTS {
    static constexpr int32_t COUNT = 16;

    HN_ITEM_EFFECTS() = default;
    // The effects of a character template and of a panel entry (deliberately implicit: both are items).
    HN_ITEM_EFFECTS(const KT_OBJECT& item);     // NOLINT(google-explicit-constructor)
    HN_ITEM_EFFECTS(const KT_PLAYER_POW& pow);  // NOLINT(google-explicit-constructor)

    bool On(int32_t effect) const {
        return effect >= 0 && effect < COUNT && Enabled[static_cast<size_t>(effect)];
    }
    int32_t Amount(int32_t effect) const {
        return effect >= 0 && effect < COUNT ? Param[static_cast<size_t>(effect)] : 0;
    }

    std::array<bool, COUNT> Enabled{};
    std::array<int32_t, COUNT> Param{};
};
