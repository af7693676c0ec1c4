// The transform block of a character: position, velocity, angle, scale and the two colour pairs. A
// character keeps four of them: local, world, previous and moved-from.
#pragma once

#include <cstdint>

// A colour as four float multipliers (or addends) r, g, b, a.
struct HN_RGBA {
    float r = 0, g = 0, b = 0, a = 0;
};

// Component by component: a colour modulated by another, and two colours added.
inline HN_RGBA RgbaMul(const HN_RGBA& a, const HN_RGBA& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
inline HN_RGBA RgbaAdd(const HN_RGBA& a, const HN_RGBA& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

struct HN_TRANSFORM {
    float x = 0, y = 0;    // position, pixels
    float vx = 0, vy = 0;  // velocity, pixels per game step
    int32_t angle = 0;     // 65536 a turn; 0 points down the screen, growing clockwise
    int32_t scale = 0;     // 16.16 fixed point (65536 = 1)
    HN_RGBA color;         // multiplier
    HN_RGBA add;           // added colour
    HN_RGBA color2;        // second multiplier (script colour commands)
    HN_RGBA add2;          // second added colour
};

// Direction of the vector (dx, dy) in angle units: 16384 + trunc(atan2(-dy, -dx) x 10430.378), from
// -16384 to 49152 without wrapping. (0, 0) gives 16384.
int32_t HnDirection(float dx, float dy);
