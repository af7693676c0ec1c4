#pragma once

#include <cstdint>

namespace plat {

// One vertex of a 2D triangle list. Colours are RGBA8 packed with red in the
// low byte (bytes R,G,B,A in memory). addColor is added per channel
// (saturating) to the sampled texel times color, so a draw's added colour can
// travel with its vertices and consecutive draws still batch.
struct Vertex2D {
    float x, y;
    float u, v;
    uint32_t color;
    uint32_t addColor;
};

static_assert(sizeof(Vertex2D) == 24, "Vertex2D is uploaded as-is");

}  // namespace plat
