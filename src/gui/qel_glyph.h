// The toolkit's vector shapes as point lists: the mouse cursor kinds and the small glyphs that buttons,
// check boxes, list rows and menu items draw. Points are in pixels relative to the drawing point (x to the
// right, y down).
#pragma once

#include <cstdint>
#include <span>

#include "platform/render/shape_types.h"

namespace qel {

// Shape kinds. Kind 0 has no shape; kinds outside 1..19 draw nothing.
enum GLYPH_KIND : int32_t {
    GLYPH_NONE = 0,
    GLYPH_ARROW = 1,           // mouse arrow; hot spot (0, 0)
    GLYPH_ARROW_BOX = 2,       // box drawn under the mouse arrow
    GLYPH_SIZE_WE = 3,         // west-east sizing arrow
    GLYPH_SIZE_NS = 4,         // north-south sizing arrow
    GLYPH_SIZE_NWSE = 5,       // north-west/south-east sizing arrow
    GLYPH_SIZE_NESW = 6,       // north-east/south-west sizing arrow
    GLYPH_TRIANGLE_RIGHT = 7,  // small right-pointing triangle
    GLYPH_UP = 8,
    GLYPH_DOWN = 9,
    GLYPH_LEFT = 10,
    GLYPH_RIGHT = 11,
    GLYPH_CLOSE = 12,              // close cross
    GLYPH_MINIMISE = 13,           // minimise bar
    GLYPH_MAXIMISE = 14,           // maximise box (outline only)
    GLYPH_SQUARE = 15,             // filled square (the form's icon button)
    GLYPH_CHECK = 16,              // check mark
    GLYPH_CHECK_GREY = 17,         // grey check mark (indeterminate)
    GLYPH_TRIANGLE_UP_WHITE = 18,  // small white up triangle
    GLYPH_DIAMOND_RED = 19,        // small red diamond
};

inline constexpr int32_t kGlyphKindCount = 20;

// True for kinds 1..19.
constexpr bool IsGlyphKind(int32_t kind) {
    return kind > 0 && kind < kGlyphKindCount;
}

// The shape of a kind before rotation: its own points, or the points of the kind it reuses (4-6 reuse 3,
// 9-11 reuse 8, 17 reuses 16). Empty for kind 0 and kinds outside 1..19.
std::span<const plat::Vec2> GlyphBasePoints(int32_t kind);

// The rotation in radians applied to the base points of a kind (0 for unrotated kinds and unknown kinds).
// The values are used exactly as written, not as multiples of pi.
double GlyphRotation(int32_t kind);

}  // namespace qel
