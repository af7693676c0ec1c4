#pragma once

#include <cmath>

namespace plat {

// A 2D affine transform for row vectors: (x, y, 1) * M, that is
//   x' = x * m11 + y * m21 + m31,  y' = x * m12 + y * m22 + m32.
// A * B applies A first, then B.
struct Mat3x2 {
    float m11 = 1.0f, m12 = 0.0f;
    float m21 = 0.0f, m22 = 1.0f;
    float m31 = 0.0f, m32 = 0.0f;

    static constexpr Mat3x2 Identity() { return Mat3x2{}; }
    static constexpr Mat3x2 Translate(float x, float y) { return Mat3x2{1.0f, 0.0f, 0.0f, 1.0f, x, y}; }
    // Scaling about a centre point.
    static constexpr Mat3x2 Scale(float sx, float sy, float cx = 0.0f, float cy = 0.0f) {
        return Mat3x2{sx, 0.0f, 0.0f, sy, cx - sx * cx, cy - sy * cy};
    }
    // Rotation by radians (clockwise on screen, where y grows downwards) about a centre point.
    static Mat3x2 Rotate(float radians, float cx = 0.0f, float cy = 0.0f) {
        const float s = std::sin(radians), c = std::cos(radians);
        return Mat3x2{c, s, -s, c, cx - cx * c + cy * s, cy - cx * s - cy * c};
    }

    constexpr Mat3x2 operator*(const Mat3x2& b) const {
        return Mat3x2{m11 * b.m11 + m12 * b.m21,         m11 * b.m12 + m12 * b.m22,
                      m21 * b.m11 + m22 * b.m21,         m21 * b.m12 + m22 * b.m22,
                      m31 * b.m11 + m32 * b.m21 + b.m31, m31 * b.m12 + m32 * b.m22 + b.m32};
    }

    constexpr void Apply(float x, float y, float& ox, float& oy) const {
        ox = x * m11 + y * m21 + m31;
        oy = x * m12 + y * m22 + m32;
    }

    constexpr bool IsIdentity() const {
        return m11 == 1.0f && m12 == 0.0f && m21 == 0.0f && m22 == 1.0f && m31 == 0.0f && m32 == 0.0f;
    }
    constexpr bool operator==(const Mat3x2&) const = default;
};

}  // namespace plat
