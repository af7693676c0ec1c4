/*
 * Keeps each toolkit shape as a fixed point list and maps a glyph kind to the points it starts
 * from and the rotation that turns them. Several kinds share one outline and differ only by
 * rotation: the four sizing arrows use one double-headed arrow, and the four direction triangles
 * use one up triangle. The returned spans point at namespace-level constexpr arrays, so they stay
 * valid for the whole program.
 */
#include "gui/qel_glyph.h"

#include <array>

namespace qel {
namespace {

using plat::Vec2;

constexpr std::array kArrow{Vec2(0, 0),  Vec2(9, 9),  Vec2(9, 10), Vec2(6, 10),
                            Vec2(7, 16), Vec2(6, 16), Vec2(3, 11), Vec2(0, 13)};
constexpr std::array kArrowBox{Vec2(4, 12), Vec2(11, 12), Vec2(11, 20), Vec2(4, 20)};
// A double-headed arrow along x, symmetric about the origin from -10 to 10, so turning it about
// the drawing point keeps it centred.
constexpr std::array kSizing{Vec2(0, -1), Vec2(6, -1), Vec2(6, -4),  Vec2(10, 0),  Vec2(6, 4),  Vec2(6, 1),
                             Vec2(-6, 1), Vec2(-6, 4), Vec2(-10, 0), Vec2(-6, -4), Vec2(-6, -1)};
constexpr std::array kTriangleRight{Vec2(-3, -5), Vec2(3, 0), Vec2(-3, 5)};
// The top edge runs from -0.5 to 0.5, which gives a tip one pixel wide rather than a single point.
constexpr std::array kUp{Vec2(0.5f, -5), Vec2(5, 4), Vec2(-5, 4), Vec2(-0.5f, -5)};
constexpr std::array kClose{Vec2(-6, -6), Vec2(0, -1), Vec2(6, -6), Vec2(1, 0),
                            Vec2(6, 6),   Vec2(0, 1),  Vec2(-6, 6), Vec2(-1, 0)};
constexpr std::array kMinimise{Vec2(-5.5f, 4), Vec2(5.5f, 4), Vec2(5.5f, 5.5f), Vec2(-5.5f, 5.5f)};
constexpr std::array kSquare{Vec2(-5, -5), Vec2(5, -5), Vec2(5, 5), Vec2(-5, 5)};
constexpr std::array kCheck{Vec2(-3, 3), Vec2(11, -9), Vec2(-3, 8), Vec2(-10, -4)};
constexpr std::array kSmallUp{Vec2(0.5f, -4), Vec2(4, 3), Vec2(-4, 3), Vec2(-0.5f, -4)};
constexpr std::array kDiamond{Vec2(0, -3), Vec2(-3, 0), Vec2(0, 3), Vec2(3, 0)};

}  // namespace

std::span<const plat::Vec2> GlyphBasePoints(int32_t kind) {
    switch (kind) {
        case GLYPH_ARROW:
            return kArrow;
        case GLYPH_ARROW_BOX:
            return kArrowBox;
        case GLYPH_SIZE_WE:
        case GLYPH_SIZE_NS:
        case GLYPH_SIZE_NWSE:
        case GLYPH_SIZE_NESW:
            return kSizing;
        case GLYPH_TRIANGLE_RIGHT:
            return kTriangleRight;
        case GLYPH_UP:
        case GLYPH_DOWN:
        case GLYPH_LEFT:
        case GLYPH_RIGHT:
            return kUp;
        case GLYPH_CLOSE:
            return kClose;
        case GLYPH_MINIMISE:
            return kMinimise;
        case GLYPH_MAXIMISE:
        case GLYPH_SQUARE:
            return kSquare;
        case GLYPH_CHECK:
        case GLYPH_CHECK_GREY:
            return kCheck;
        case GLYPH_TRIANGLE_UP_WHITE:
            return kSmallUp;
        case GLYPH_DIAMOND_RED:
            return kDiamond;
        default:
            return {};
    }
}

// The values keep fixed ratios: DOWN's is twice RIGHT's and SIZE_NS's, LEFT's is three times,
// SIZE_NWSE's is half and SIZE_NESW's is one and a half times.
double GlyphRotation(int32_t kind) {
    switch (kind) {
        case GLYPH_SIZE_NS:
            return 1.570795;
        case GLYPH_SIZE_NWSE:
            return 0.7853975;
        case GLYPH_SIZE_NESW:
            return 2.3561925;
        case GLYPH_DOWN:
            return 3.14159;
        case GLYPH_LEFT:
            return 4.712385;
        case GLYPH_RIGHT:
            return 1.570795;
        default:
            return 0.0;
    }
}

}  // namespace qel
