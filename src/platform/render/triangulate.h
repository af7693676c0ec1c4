#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/shape_types.h"

namespace plat {

// Splits a simple polygon (convex or concave, either winding) into triangles
// by ear clipping. Returns 3 indices per triangle into `points`; n points give
// at most n - 2 triangles. Fewer than 3 points, more than 65536 points or a
// non-finite coordinate give no triangles. A self-intersecting outline still
// gives a triangle list (of no particular shape) and never loops forever.
// Time grows with the square of the point count (16,000 points: about 0.5 s).
std::vector<uint16_t> Triangulate(std::span<const Vec2> points);

// Signed area of the closed outline: positive when it turns clockwise on
// screen (x right, y down).
double SignedArea(std::span<const Vec2> points);

}  // namespace plat
