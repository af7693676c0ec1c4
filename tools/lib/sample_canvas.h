// A small software canvas for the sample game's generated art: anti-aliased shapes painted over one
// another with source-over blending, then encoded as a PNG. Everything is computed from the parameters
// alone, so the same calls always give the same bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/image/image.h"

// A packed colour as the images store it: red in the low byte, alpha in the high one.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return (r & 0xFFu) | (g & 0xFFu) << 8 | (b & 0xFFu) << 16 | (a & 0xFFu) << 24;
}

// The colour `t` (0..1) of the way from `a` to `b`, every channel alike.
uint32_t MixRgba(uint32_t a, uint32_t b, float t);

class SampleCanvas {
public:
    using Point = std::pair<float, float>;

    // A canvas of w x h pixels filled with `fill` (transparent black by default).
    SampleCanvas(int w, int h, uint32_t fill = 0);

    int Width() const { return image_.Width(); }
    int Height() const { return image_.Height(); }
    const plat::Image& Image() const { return image_; }
    std::vector<uint8_t> Png() const { return image_.EncodePNG(); }

    // Paints `rgba` over pixel (x, y) with `coverage` (0..1) times its alpha; outside pixels are ignored.
    void Blend(int x, int y, uint32_t rgba, float coverage = 1.0f);
    // Sets a pixel as it is, without blending.
    void Set(int x, int y, uint32_t rgba) { image_.SetPixel(x, y, rgba); }
    uint32_t Get(int x, int y) const { return image_.GetPixel(x, y); }

    void FillRect(float x, float y, float w, float h, uint32_t rgba);
    // A rectangle whose colour runs from `top` to `bottom`.
    void FillGradientRect(float x, float y, float w, float h, uint32_t top, uint32_t bottom);
    void FillCircle(float cx, float cy, float r, uint32_t rgba);
    // A ring between radius r0 and r1.
    void FillRing(float cx, float cy, float r0, float r1, uint32_t rgba);
    // A disc whose colour runs from `inner` at the centre to `outer` at radius r.
    void FillGlow(float cx, float cy, float r, uint32_t inner, uint32_t outer);
    void FillEllipse(float cx, float cy, float rx, float ry, uint32_t rgba);
    // Any simple polygon (even-odd rule), sampled 4 x 4 times per pixel for smooth edges.
    void FillPolygon(std::initializer_list<Point> points, uint32_t rgba);
    void FillPolygon(const std::vector<Point>& points, uint32_t rgba);
    // A line of the given width with round ends.
    void Line(float x0, float y0, float x1, float y1, float width, uint32_t rgba);
    // Draws a dark edge of `rgba` around every pixel that is (partly) opaque, one pixel wide, under it.
    void Outline(uint32_t rgba);
    // Mirrors the left half onto the right half (x -> w - 1 - x), for symmetric ships.
    void MirrorLeftToRight();
    // Copies `other` onto this canvas with its top-left corner at (x, y), blending it over.
    void Draw(const SampleCanvas& other, int x, int y);

private:
    plat::Image image_;
};
