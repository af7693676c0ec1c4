// Collision and damage: the passes HN_WORLD::Collide runs once per game step over the characters that
// registered in the step's collision lists (attackers, defenders, background-colliding characters), and
// the pieces the responses share. The responses themselves are HN_WORLD::OnHit, OnBgHit and
// OnFormationMemberGone.
//
// Pairs are tested in list order and every response runs at once, so the outcome depends only on the
// order the characters were updated in. A character destroyed during a pass stays in the lists but no
// longer passes the 'Can defend' test. Should a response release characters, the passes notice it and
// skip the released ones (a character is touched only while it is still listed or still live, so a new
// character that took over a released slot is never mistaken for it).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "runtime/object/hn_hitbox.h"

class HN_WORLD;
class HN_OBJECT;
class HN_PLAYER;
class KT_OBJECT;

// ---- The three passes (hn_collision_attack.cpp, hn_collision_graze.cpp, hn_collision_tiles.cpp) ----

// One entry of a pass list: the character (null once a response released it) and compact copies of its
// mask (attack mask or defence category) and area bounds. The copies only narrow the search: every pair
// that passes them is tested again in full on the character itself. Reading them from one small array
// keeps the pass from visiting thousands of large character slots more than once.
struct HN_PASS_ENTRY {
    HN_OBJECT* Object = nullptr;
    int32_t Bits = 0;
    HN_BOX Bounds;
};

// The open-interval test HN_HITBOX::Overlaps makes on two areas' bounds (touching is no overlap).
inline bool HnBoundsOverlap(const HN_BOX& a, const HN_BOX& b) {
    return a.x > b.x - a.w && a.x < b.x + b.w && a.y > b.y - a.h && a.y < b.y + b.h;
}

// The step's attacker and defender lists as the passes read them.
struct HN_PASS_LISTS {
    std::vector<HN_PASS_ENTRY> Attackers, Defenders;
    // Copies the world's lists (attack areas of the attackers, defence areas of the defenders).
    void Build(const HN_WORLD& world);
    // Drops every entry whose character is no longer live (called when a response released some).
    void Revalidate(const HN_WORLD& world);
};

// Every attacker against every defender whose category has a bit of its mask, both in list order;
// HN_WORLD::OnHit for each overlapping pair. Only the defenders an attacker's mask can hit are visited,
// so thousands of enemy bullets against one ship cost one test each.
void HnCollideCharacters(HN_WORLD& world, HN_PASS_LISTS& lists);
// Every attacker against the graze squares of the first two players' ships: a grazing attacker marks the
// gauges its template's EFFGAUGE selects and sets the player's graze flag for this step.
void HnCollideGrazes(HN_WORLD& world, const HN_PASS_LISTS& lists);
// Every background-colliding character, at its position, against every tile map whose hit switch is on:
// a solid sub-cell marks the character's wall hit and calls HN_WORLD::OnBgHit.
void HnCollideBackground(HN_WORLD& world);

// ---- Tile shapes ----

// The 16 collision shapes of a tile: one 8-bit mask per sub-cell row (0 top), bit 128 >> c = column c.
inline constexpr std::array<std::array<uint8_t, 8>, 16> kTileShapes = {{
    {0, 0, 0, 0, 0, 0, 0, 0},                  // 0 nothing
    {255, 255, 255, 255, 255, 255, 255, 255},  // 1 whole tile
    {0, 126, 126, 126, 126, 126, 126, 0},      // 2 centred 6 x 6
    {0, 0, 60, 60, 60, 60, 0, 0},              // 3 centred 4 x 4
    {255, 254, 252, 248, 240, 224, 192, 128},  // 4 upper-left triangle
    {255, 127, 63, 31, 15, 7, 3, 1},           // 5 upper-right triangle
    {128, 192, 224, 240, 248, 252, 254, 255},  // 6 lower-left triangle
    {1, 3, 7, 15, 31, 63, 127, 255},           // 7 lower-right triangle
    {0, 0, 0, 0, 255, 255, 255, 255},          // 8 lower half
    {255, 255, 255, 255, 0, 0, 0, 0},          // 9 upper half
    {240, 240, 240, 240, 240, 240, 240, 240},  // 10 left half
    {15, 15, 15, 15, 15, 15, 15, 15},          // 11 right half
    {240, 240, 240, 240, 0, 0, 0, 0},          // 12 upper-left quarter
    {15, 15, 15, 15, 0, 0, 0, 0},              // 13 upper-right quarter
    {0, 0, 0, 0, 240, 240, 240, 240},          // 14 lower-left quarter
    {0, 0, 0, 0, 15, 15, 15, 15},              // 15 lower-right quarter
}};

// Sub-cell (column, row) of shape `shape` is solid; false for anything outside 0-15 and 0-7.
bool HnTileShapeSolid(int32_t shape, int32_t column, int32_t row);
// Tile bits `tile` stop a character at sub-cell (column, row): the tile is present, has a bit from 25 up
// set and its shape (bits 25-28) is solid there.
bool HnTileBlocks(uint32_t tile, int32_t column, int32_t row);

// ---- Shared by the responses ----

// The player whose ship `ship` is (among the world's players), or null.
HN_PLAYER* HnPlayerOfShip(const HN_WORLD& world, const HN_OBJECT& ship);
// The player `character` belongs to, when that player is still one of the world's players; else null.
HN_PLAYER* HnOwningPlayer(const HN_WORLD& world, const HN_OBJECT& character);
// points x the player's combo count when that is 2 or more (64-bit: never overflows).
int64_t HnComboPoints(const HN_PLAYER& player, int64_t points);
// Adds `points` to the player's score, kept within 0 .. INT32_MAX.
void HnAddScore(HN_PLAYER& player, int64_t points);
// Gauge occasion `occasion` (an INCREMENT number of the player's gauges) for the gauges that `effGauge`
// selects (0 all three, g + 1 gauge g, anything else none) and that are enabled in the player's record.
void HnGaugeOccasion(HN_PLAYER& player, int32_t effGauge, int32_t occasion);
// The INCREMENT numbers used by collisions.
inline constexpr int32_t GAUGE_ON_HIT = 3;
inline constexpr int32_t GAUGE_ON_DESTROY = 4;

// The character is destroyed: it loses 'Can defend', is marked destroyed and its script starts task 11.
void HnMarkDestroyed(HN_OBJECT& character);
// Spawns the item `character` carries (its destroy object) at its position; the new character or null.
HN_OBJECT* HnDropCarriedItem(HN_WORLD& world, const HN_OBJECT& character);
// Spawns `templ` (its own script) at (x, y), its world transform equal to its local one; null when there
// is no template or the pool is full.
HN_OBJECT* HnSpawnAt(HN_WORLD& world, const KT_OBJECT* templ, float x, float y);
// The item pickup part of OnHit: `ship` touched item character `item`. Applies the item to the ship's
// player unless there is none or the game-over sequence runs.
void HnPickUpItem(HN_WORLD& world, HN_OBJECT& ship, HN_OBJECT& item);

// Script tasks the collisions start.
inline constexpr int32_t TASK_ON_ATTACK_HIT = 9;
inline constexpr int32_t TASK_ON_DEFENCE_HIT = 10;
inline constexpr int32_t TASK_ON_DESTROYED = 11;
inline constexpr int32_t TASK_ON_WALL = 14;
// HN_PLAYER::HitTimer after one of the player's characters hits.
inline constexpr int32_t HIT_TIMER_STEPS = 10;
