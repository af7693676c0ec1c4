// A hit area of a character: axis-aligned boxes rebuilt every step from a sprite pattern's rectangles,
// with the rectangle enclosing them. A character has three: attack, defence and (a ship) graze.
#pragma once

#include <cstdint>

#include "data/kt_array.h"
#include "project/kt_sprite.h"

struct HN_BOX {
    float x = 0, y = 0, w = 0, h = 0;
};

struct HN_HITBOX {
    HN_BOX Bounds{100000.0f, 100000.0f, -200000.0f, -200000.0f};
    KT_ARRAY<HN_BOX, 8> Boxes;

    // No boxes; bounds that nothing overlaps.
    void Clear();
    // Rebuilds the area from rectangles relative to the character's origin, at (x, y) with a 16.16 scale
    // and an angle in 65536ths of a turn. Boxes stay axis-aligned; only their centres turn.
    void Build(const KT_HITLIST& rects, float x, float y, int32_t scale, int32_t angle);
    // One square of side 2r centred on (x, y).
    void BuildSquare(float r, float x, float y);
    // Open-interval overlap: rectangles that only touch do not overlap.
    static bool Overlaps(const HN_HITBOX& a, const HN_HITBOX& b);
};
