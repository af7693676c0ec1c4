/*
 * Stores a polygon's points and triangulates them once in each constructor; BoundingRect scans the
 * points for their extremes.
 */
#include "platform/render/polygon.h"

#include <algorithm>
#include <cmath>

#include "platform/render/triangulate.h"

namespace plat {

Polygon::Polygon(std::vector<Vec2> points) : points_(std::move(points)) {
    triangles_ = Triangulate(points_);
}

Polygon::Polygon(std::span<const Vec2> points, double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    points_.reserve(points.size());
    for (const Vec2& p : points) {
        // The rotation is computed in double, and each coordinate is then narrowed to float.
        points_.emplace_back(float(p.x * c - p.y * s), float(p.x * s + p.y * c));
    }
    triangles_ = Triangulate(points_);
}

RectF Polygon::BoundingRect() const {
    if (points_.empty()) return RectF();
    float x0 = points_[0].x, y0 = points_[0].y, x1 = x0, y1 = y0;
    for (const Vec2& p : points_) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // The size is max minus min, so a single point gives a zero-sized rectangle at that point.
    return RectF(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace plat
