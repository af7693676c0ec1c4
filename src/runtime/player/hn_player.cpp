/*
 * Creates and frees players, turns each step's button mask into held, newly pressed and newly
 * released bits, and removes freed characters from the player's pointers and shot lists. Create
 * builds the player with the private constructor and then fills it with SetupWeapons. Delete
 * empties every slot and row list before the player is deleted. TakeInput must run once per step
 * before Held, NewlyPressed or NewlyReleased are read, because Pressed and Released are worked out
 * against PrevHold. Purge needs `freed` sorted by address, since it searches it with
 * binary_search.
 */
#include "runtime/player/hn_player.h"

#include <algorithm>

#include "device/kt_pad_codes.h"
#include "project/kt_player.h"
#include "runtime/object/hn_object.h"
#include "runtime/world/hn_world.h"

HN_PLAYER::HN_PLAYER(HN_WORLD& world) : World(&world) {
    ResetTrails();
}

HN_PLAYER::~HN_PLAYER() = default;

HN_PLAYER* HN_PLAYER::Create(HN_WORLD& world, KT_PLAYER* record) {
    auto* player = new HN_PLAYER(world);
    player->SetupWeapons(record);
    return player;
}

void HN_PLAYER::Delete(HN_PLAYER* player) {
    if (player == nullptr) return;
    for (HN_PLAYER_OPTION& slot : player->Options) {
        for (auto& list : slot.Shots) list.Reset();
        slot = HN_PLAYER_OPTION{};
    }
    for (HN_PLAYER_WEAPON& row : player->Weapons) {
        row.Levels.Reset();
        row.Need.Reset();
        row.List.Reset();
        row.States.Reset();
    }
    for (auto& list : player->Shots) list.Reset();
    delete player;
}

uint32_t HN_PLAYER::ButtonBit(int32_t i) const {
    if (Record == nullptr || i < 0 || i >= BUTTONS) return 0;
    return PadCodeBits(Record->BUTTON[static_cast<size_t>(i)]);
}

// Example: PrevHold 0b0110 and mask 0b0011 give Pressed 0b0001 and Released 0b0100.
void HN_PLAYER::TakeInput(uint32_t mask) {
    Hold = mask;
    Pressed = mask & ~PrevHold;
    Released = PrevHold & ~mask;
    PrevHold = mask;
}

int32_t HN_PLAYER::MaxSpeedLevel() const {
    if (Record == nullptr) return 0;
    // A MAXSPEED above the last level, such as 12, gives SPEED_LEVELS - 1, and a negative one
    // gives 0.
    return std::clamp(Record->MAXSPEED, 0, KT_PLAYER::SPEED_LEVELS - 1);
}

void HN_PLAYER::ResetTrails() {
    TrailAll.fill(HN_TRAIL_POINT{});
    TrailMoved.fill(HN_TRAIL_POINT{});
}

namespace {
bool Freed(std::span<HN_OBJECT* const> freed, const HN_OBJECT* object) {
    return object != nullptr && std::binary_search(freed.begin(), freed.end(), object);
}

// Compacts the list in place: each kept entry moves down to index n, so the order is kept and
// Count shrinks. A null entry is never counted as freed.
void RemoveFrom(KT_ARRAY<HN_OBJECT*>& list, std::span<HN_OBJECT* const> freed) {
    int32_t n = 0;
    for (int32_t i = 0; i < list.Count; ++i)
        if (!Freed(freed, list[i])) list[n++] = list[i];
    list.Count = n;
}
}  // namespace

void HN_PLAYER::Purge(std::span<HN_OBJECT* const> freed) {
    if (freed.empty()) return;
    for (auto& list : Shots) RemoveFrom(list, freed);
    for (HN_PLAYER_OPTION& slot : Options) {
        for (auto& list : slot.Shots) RemoveFrom(list, freed);
        if (Freed(freed, slot.Character)) slot.Character = nullptr;
    }
    if (Freed(freed, Ship)) Ship = nullptr;
}
