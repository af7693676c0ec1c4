// Drawing one character and its children: the character's state turned into a sprite draw request,
// the placeholder squares of a missing sprite, its text, its shadow, the batched path of optimized
// characters and the collision outlines. Child trees are walked with an explicit stack, so a deep
// chain of children cannot exhaust the call stack.
#pragma once

#include <cstdint>
#include <functional>

#include "runtime/draw/hn_sprite_draw.h"
#include "runtime/object/hn_transform.h"

class KT_DEVICE;
class KT_SPRITE;
class HN_WORLD;
class HN_OBJECT;
class HN_LAYOUT;
struct KT_STAGE_PRIO;

// Seams for the parts of drawing that belong to subsystems landing later (joint chains, scroll
// controllers, HUD layouts, players). An empty hook draws nothing for its part, except `drawJoints`, whose
// absence draws the chain, and `firstPlayerContinues`, whose absence asks the world.
struct HN_DRAW_HOOKS {
    // The joint chain of a character (MAIN_FLAG bit 4) with the request and the field scroll offset.
    std::function<void(KT_DEVICE&, HN_OBJECT&, const HN_SPRITE_DRAW&, float, float)> drawJoints;
    // A tile layer (KIND 0) whose scroll controller exists and is visible: the tile-layer primitive.
    std::function<void(KT_DEVICE&, HN_WORLD&, KT_STAGE_PRIO&)> drawScrollLayer;
    // One HUD layout instance (empty: the layout's own Draw).
    std::function<void(KT_DEVICE&, HN_LAYOUT&)> drawLayout;
    // The first player's remaining continues; false when there is no first player.
    std::function<bool(int32_t&)> firstPlayerContinues;
};

// A colour channel as a byte: trunc(clamp(c, 0, 1) x 255); NaN gives 0.
uint8_t HnColorByte(float c);
// A colour as ARGB (alpha in the top byte).
uint32_t HnColorArgb(const HN_RGBA& c);

// What a character draws: its sprite and 0-based pattern index, or a placeholder (0 red: no sprite
// list or no sprite record; 1 green: sprite index outside the list).
struct HN_DRAW_CHOICE {
    const KT_SPRITE* sprite = nullptr;
    int32_t patternIndex = -1;
    int32_t placeholder = -1;  // -1 none
};
HN_DRAW_CHOICE HnChooseSprite(const HN_OBJECT& object);

// The request of one character: position (less the truncated field scroll offset unless 'Outside of
// game'), Z, world angle and scale, drawing state, chosen pattern and colour bytes.
HN_SPRITE_DRAW HnObjectRequest(const HN_WORLD& world, const HN_OBJECT& object, const HN_DRAW_CHOICE& choice);

// One character (sprite, divided mesh when a draw effect is enabled, or placeholder; joint chain, text).
void HnDrawObject(KT_DEVICE& device, HN_WORLD& world, HN_OBJECT& object,
                  const HN_DRAW_HOOKS* hooks = nullptr);
// One character's shadow (stage SHADOWED, MAIN_FLAG bit 12, a sprite).
void HnDrawObjectShadow(KT_DEVICE& device, HN_WORLD& world, HN_OBJECT& object);
// One optimized character into the device's vertex batch.
void HnDrawObjectFast(KT_DEVICE& device, HN_WORLD& world, HN_OBJECT& object);

// A character with its children: children of priority 0 or less first, then the character, then those
// of priority 0 or more; each child takes the character's Z and shadow Z. Nothing for an inactive
// character (state bit 28). The walk is bounded: a character list that loops back on itself stops after
// a number of visits proportional to the world's character count.
void HnDrawTree(KT_DEVICE& device, HN_WORLD& world, HN_OBJECT& object, const HN_DRAW_HOOKS* hooks = nullptr);
void HnDrawShadowTree(KT_DEVICE& device, HN_WORLD& world, HN_OBJECT& object);
// Collision outlines of a character and its children (attack red, defence cyan), moved by minus the
// field scroll offset. No inactive test and no depth copy.
void HnDrawHitTree(KT_DEVICE& device, HN_WORLD& world, HN_OBJECT& object);
