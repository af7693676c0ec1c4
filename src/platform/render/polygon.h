#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/shape_types.h"

namespace plat {

// A closed polygon from a list of points, with its triangulation made once at
// construction (drawing it is then only copying vertices). Pure data: draw it
// with DrawPolygon / DrawPolygonFrame (shapes.h) or append it to a ShapeMesh.
class Polygon {
public:
    Polygon() = default;
    explicit Polygon(std::vector<Vec2> points);
    // The points turned by `radians` about (0, 0): (x, y) becomes
    // (x cos a - y sin a, x sin a + y cos a).
    Polygon(std::span<const Vec2> points, double radians);

    const std::vector<Vec2>& Points() const { return points_; }
    // 3 indices per triangle into Points().
    const std::vector<uint16_t>& Triangles() const { return triangles_; }
    // Fewer than 3 points (nothing to fill).
    bool IsEmpty() const { return triangles_.empty(); }

    // Bounding box of the points (zero rectangle when there are none).
    RectF BoundingRect() const;

private:
    std::vector<Vec2> points_;
    std::vector<uint16_t> triangles_;
};

}  // namespace plat
