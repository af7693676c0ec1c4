// Small value types shared by the toolkit's components: integer rectangles, edge sets, RGB colours and
// the three-tone colour sets of the component look.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

namespace qel {

// A rectangle of whole pixels: top-left corner and size.
struct RECT {
    int32_t x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const RECT&) const = default;
};

// A pixel sum taken in 64 bits brought back into range: layouts of huge sizes saturate, never wrap.
constexpr int32_t Clamp32(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// Four widths, one per side, in this order: left, right, top, bottom (margins, hit outsets).
struct EDGES {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    constexpr bool operator==(const EDGES&) const = default;
};

// A colour of three bytes, drawn with full alpha.
struct RGB {
    uint8_t r = 0, g = 0, b = 0;
    constexpr bool operator==(const RGB&) const = default;
};

// Three tones of a look: tone 0 the lightest, tone 2 the darkest by convention.
using TONES = std::array<RGB, 3>;

// A point of whole pixels.
struct POINT {
    int32_t x = 0, y = 0;
    constexpr bool operator==(const POINT&) const = default;
};

}  // namespace qel
