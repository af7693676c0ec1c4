// One pre-transformed vertex of the game's drawing.
#pragma once

#include <cstdint>

struct KT_VERTEX {
    float x = 0, y = 0;     // position in pixels of the current render target
    float z = 0;            // depth 0..1 (the runtime writes Z / 65535); not used by the drawing
    float rhw = 1.0f;       // not used by the drawing
    uint32_t diffuse = 0;   // ARGB, alpha in the top byte; multiplies the texture
    uint32_t specular = 0;  // ARGB; the first vertex's specular is added to everything a call draws
    float u = 0, v = 0;     // texture coordinates, 0..1 across the texture
};
