// The tile draw request: one tile layer of a scroll map drawn at a scroll position, as few draw calls as
// the bank images allow.
#pragma once

#include <cstdint>

class KT_DEVICE;
class KT_SCROLL;

struct HN_TILE_DRAW {
    // Vertices queued before a draw call goes out (the queue holds 1,024; 1,018 or more are drawn).
    static constexpr int32_t kQueueVertices = 1024;
    static constexpr int32_t kQueueFlush = 1018;
    // A play rectangle side larger than this draws only this much (no render target is larger).
    static constexpr int32_t kMaxPlaySide = 8192;

    const KT_SCROLL* pScroll = nullptr;
    float x = 0, y = 0;  // scroll position: the map pixel shown at the play field's top-left corner
    float z = 0;         // 0..65535
    int32_t blend = 0, filter = 0, address = 0;
    bool wrap = false;             // WRAPAROUND: the map repeats in both directions
    uint32_t color = 0xFFFFFFFFu;  // ARGB; alpha forced to 255 for blend kind 0
    uint32_t addColor = 0;         // ARGB added colour

    // Draws the tiles that cover a play field of playW x playH pixels. Nothing without a map, with a
    // tile size below 1, or at a scroll position that is not a finite number. Never reads outside the
    // map's tile array; a wrapped map of size 0 draws nothing.
    void Draw(KT_DEVICE& device, int32_t playW, int32_t playH) const;
};
