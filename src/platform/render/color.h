#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plat {

// Packs four channel bytes into the vertex/pixel colour layout: red in the low
// byte, so the bytes in memory read R, G, B, A.
constexpr uint32_t PackRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
}

// A colour with channels in 0..1 (values outside are clamped when packed).
struct ColorF {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;

    constexpr ColorF() = default;
    constexpr ColorF(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    // Red in the low byte, as PackRGBA.
    static constexpr ColorF FromRGBA8(uint32_t c) {
        return ColorF(float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                      float((c >> 16) & 0xFF) / 255.0f, float((c >> 24) & 0xFF) / 255.0f);
    }

    // Rounds to the nearest byte; NaN becomes 0.
    uint32_t ToRGBA8() const { return PackRGBA(ToByte(r), ToByte(g), ToByte(b), ToByte(a)); }

    static uint8_t ToByte(float v) {
        if (!(v > 0.0f)) return 0;  // also catches NaN
        if (v >= 1.0f) return 255;
        return uint8_t(std::lround(v * 255.0f));
    }
};

}  // namespace plat
