#pragma once

#include <cmath>

namespace plat {

// A point or vector in pixels (x to the right, y down).
struct Vec2 {
    float x = 0.0f, y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(const Vec2& o) const { return Vec2(x + o.x, y + o.y); }
    constexpr Vec2 operator-(const Vec2& o) const { return Vec2(x - o.x, y - o.y); }
    constexpr Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    constexpr bool operator==(const Vec2&) const = default;
};

// An axis-aligned rectangle: top-left corner and size, in pixels.
struct RectF {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;

    constexpr RectF() = default;
    constexpr RectF(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}

    constexpr float Right() const { return x + w; }
    constexpr float Bottom() const { return y + h; }
    constexpr Vec2 Center() const { return Vec2(x + w * 0.5f, y + h * 0.5f); }
    constexpr RectF MovedBy(float dx, float dy) const { return RectF(x + dx, y + dy, w, h); }
    // Grows every side by d (shrinks for negative d).
    constexpr RectF Stretched(float d) const { return RectF(x - d, y - d, w + 2.0f * d, h + 2.0f * d); }

    // Half-open: the left and top edges are inside, the right and bottom ones
    // are not, so rectangles that share an edge never both contain a point.
    constexpr bool Contains(const Vec2& p) const {
        return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h;
    }
    constexpr bool operator==(const RectF&) const = default;
};

// A rectangle with circular corners of radius r (clamped to half the shorter
// side when drawn; 0 gives square corners).
struct RoundRect {
    RectF rect;
    float r = 0.0f;

    constexpr RoundRect() = default;
    constexpr RoundRect(const RectF& rect_, float r_) : rect(rect_), r(r_) {}
    constexpr RoundRect(float x, float y, float w, float h, float r_) : rect(x, y, w, h), r(r_) {}
};

// A quadrilateral given by its four corners in drawing order (a convex one
// or a trapezoid; drawn as the triangles p0 p1 p2 and p0 p2 p3).
struct Quad {
    Vec2 p[4];
};

// A line segment.
struct Line {
    Vec2 begin, end;

    constexpr Line() = default;
    constexpr Line(const Vec2& b, const Vec2& e) : begin(b), end(e) {}
    constexpr Line(float x0, float y0, float x1, float y1) : begin(x0, y0), end(x1, y1) {}
    float Length() const { return std::hypot(end.x - begin.x, end.y - begin.y); }
};

// How a line is drawn.
//  cap:        the line is lengthened by half its thickness at both ends (square caps).
//  round:      round ends instead of square ones (solid lines only).
//  dotted:     square dots as long as the line is thick, one thickness apart.
//  alignedDot: the dot spacing is stretched so that a whole number of dots fits.
//  dotOffset:  shifts the dots along the line, in units of the thickness; a
//              growing offset makes the dots crawl from the begin to the end.
struct LineStyle {
    bool cap = true;
    bool round = false;
    bool dotted = false;
    bool alignedDot = false;
    float dotOffset = 0.0f;

    static constexpr LineStyle Solid() { return LineStyle{}; }
    static constexpr LineStyle SquareDot(float offset = 0.0f) {
        return LineStyle{true, false, true, true, offset};
    }
};

// The point-in-rectangle test of the toolkit (half-open, see RectF::Contains).
constexpr bool PointInRect(const RectF& r, const Vec2& p) {
    return r.Contains(p);
}

}  // namespace plat
