/*
 * Each shape scans a bounding box around itself and works out, for every pixel, how much of the
 * pixel it covers (0..1): from the distance to an edge, from box overlap, or from 4 x 4 samples
 * for polygons. It then hands that coverage to Blend, which composites source-over onto the image
 * and drops pixels outside it. Colours are packed with red in the low byte; Channel and Byte turn
 * a channel into a float and back again. Outline and MirrorLeftToRight rework the finished image
 * as a whole.
 */
#include "sample_canvas.h"

#include <algorithm>
#include <cmath>

namespace {

float Channel(uint32_t c, int shift) {
    return static_cast<float>((c >> shift) & 0xFFu);
}

// Rounds to the nearest integer and clamps first, so a float past 0..255 never wraps into a
// neighbouring channel.
uint32_t Byte(float v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

// Coverage of a pixel by a disc edge at distance d from the centre (smooth over one pixel).
float EdgeCoverage(float d, float r) {
    // The edge ramps across one pixel centred on the radius: with r = 5, d = 4.5 gives 1, d = 5
    // gives 0.5 and d = 5.5 gives 0.
    return std::clamp(r - d + 0.5f, 0.0f, 1.0f);
}

}  // namespace

// Alpha is mixed like the colour channels. Clamping t lets callers pass ratios beyond 1, as
// FillGlow does with d / r.
uint32_t MixRgba(uint32_t a, uint32_t b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float v = Channel(a, shift) + (Channel(b, shift) - Channel(a, shift)) * t;
        out |= Byte(v) << shift;
    }
    return out;
}

SampleCanvas::SampleCanvas(int w, int h, uint32_t fill) : image_(w, h, fill) {}

void SampleCanvas::Blend(int x, int y, uint32_t rgba, float coverage) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    // The source alpha is scaled by coverage: alpha 128 at coverage 0.5 gives about 0.25, and zero
    // coverage leaves the pixel untouched.
    const float sa = Channel(rgba, 24) / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
    if (sa <= 0.0f) return;
    const uint32_t dst = image_.GetPixel(x, y);
    const float da = Channel(dst, 24) / 255.0f;
    // Source-over on unpremultiplied colour: the output alpha is computed here, and each colour
    // channel below is divided by it. oa > 0 because sa > 0.
    const float oa = sa + da * (1.0f - sa);
    uint32_t out = Byte(oa * 255.0f) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const float v = (Channel(rgba, shift) * sa + Channel(dst, shift) * da * (1.0f - sa)) / oa;
        out |= Byte(v) << shift;
    }
    image_.SetPixel(x, y, out);
}

void SampleCanvas::FillRect(float x, float y, float w, float h, uint32_t rgba) {
    FillGradientRect(x, y, w, h, rgba, rgba);
}

void SampleCanvas::FillGradientRect(float x, float y, float w, float h, uint32_t top, uint32_t bottom) {
    const int x0 = std::max(0, static_cast<int>(std::floor(x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(y)));
    const int x1 = std::min(Width(), static_cast<int>(std::ceil(x + w)));
    const int y1 = std::min(Height(), static_cast<int>(std::ceil(y + h)));
    for (int py = y0; py < y1; ++py) {
        // The gradient is sampled at the centre of each row; with h <= 1 the whole rect takes
        // `top`. With y = 0 and h = 10, row 0 gets t = 0.05.
        const float t = h > 1.0f ? (static_cast<float>(py) + 0.5f - y) / h : 0.0f;
        const uint32_t c = MixRgba(top, bottom, t);
        for (int px = x0; px < x1; ++px) {
            // The pixel's horizontal overlap with the rect, so fractional edges blend partly: with
            // x = 0.5 and w = 2, pixel 0 gets 0.5 and pixel 2 gets 0.5.
            const float cx =
                std::min(x + w, static_cast<float>(px) + 1.0f) - std::max(x, static_cast<float>(px));
            const float cy =
                std::min(y + h, static_cast<float>(py) + 1.0f) - std::max(y, static_cast<float>(py));
            Blend(px, py, c, std::clamp(cx, 0.0f, 1.0f) * std::clamp(cy, 0.0f, 1.0f));
        }
    }
}

void SampleCanvas::FillCircle(float cx, float cy, float r, uint32_t rgba) {
    FillEllipse(cx, cy, r, r, rgba);
}

void SampleCanvas::FillEllipse(float cx, float cy, float rx, float ry, uint32_t rgba) {
    if (rx <= 0.0f || ry <= 0.0f) return;
    const int x0 = static_cast<int>(std::floor(cx - rx - 1)), x1 = static_cast<int>(std::ceil(cx + rx + 1));
    const int y0 = static_cast<int>(std::floor(cy - ry - 1)), y1 = static_cast<int>(std::ceil(cy + ry + 1));
    // Both axes are scaled to the larger radius, turning the ellipse into a circle of radius r.
    // With rx = 4 and ry = 2, dy is doubled.
    const float r = std::max(rx, ry);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - cx) * r / rx,
                        dy = (static_cast<float>(y) + 0.5f - cy) * r / ry;
            Blend(x, y, rgba, EdgeCoverage(std::sqrt(dx * dx + dy * dy), r));
        }
}

void SampleCanvas::FillRing(float cx, float cy, float r0, float r1, uint32_t rgba) {
    const int x0 = static_cast<int>(std::floor(cx - r1 - 1)), x1 = static_cast<int>(std::ceil(cx + r1 + 1));
    const int y0 = static_cast<int>(std::floor(cy - r1 - 1)), y1 = static_cast<int>(std::ceil(cy + r1 + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Inside the outer edge times outside the inner edge; at d = r0 the pixel is half
            // covered.
            Blend(x, y, rgba, EdgeCoverage(d, r1) * (1.0f - EdgeCoverage(d, r0)));
        }
}

void SampleCanvas::FillGlow(float cx, float cy, float r, uint32_t inner, uint32_t outer) {
    if (r <= 0.0f) return;
    const int x0 = static_cast<int>(std::floor(cx - r - 1)), x1 = static_cast<int>(std::ceil(cx + r + 1));
    const int y0 = static_cast<int>(std::floor(cy - r - 1)), y1 = static_cast<int>(std::ceil(cy + r + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Colour and coverage both come from the distance to the centre, so the edge pixels
            // take `outer`.
            Blend(x, y, MixRgba(inner, outer, d / r), EdgeCoverage(d, r));
        }
}

void SampleCanvas::FillPolygon(std::initializer_list<Point> points, uint32_t rgba) {
    FillPolygon(std::vector<Point>(points), rgba);
}

void SampleCanvas::FillPolygon(const std::vector<Point>& points, uint32_t rgba) {
    if (points.size() < 3) return;
    float minX = points[0].first, maxX = minX, minY = points[0].second, maxY = minY;
    for (const Point& p : points) {
        minX = std::min(minX, p.first), maxX = std::max(maxX, p.first);
        minY = std::min(minY, p.second), maxY = std::max(maxY, p.second);
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int x1 = std::min(Width() - 1, static_cast<int>(std::ceil(maxX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(Height() - 1, static_cast<int>(std::ceil(maxY)));
    const size_t n = points.size();
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f,
                                py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f;
                    bool in = false;
                    // Even-odd crossing test. j trails i, so the closing edge from the last point
                    // to the first is tested too. A horizontal edge fails the first comparison, so
                    // it never reaches the division.
                    for (size_t i = 0, j = n - 1; i < n; j = i++) {
                        const auto [xi, yi] = points[i];
                        const auto [xj, yj] = points[j];
                        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
                    }
                    inside += in ? 1 : 0;
                }
            // 16 samples per pixel: 8 inside gives coverage 0.5.
            if (inside > 0) Blend(x, y, rgba, static_cast<float>(inside) / 16.0f);
        }
}

void SampleCanvas::Line(float x0, float y0, float x1, float y1, float width, uint32_t rgba) {
    const float r = width * 0.5f;
    const int bx0 = static_cast<int>(std::floor(std::min(x0, x1) - r - 1));
    const int bx1 = static_cast<int>(std::ceil(std::max(x0, x1) + r + 1));
    const int by0 = static_cast<int>(std::floor(std::min(y0, y1) - r - 1));
    const int by1 = static_cast<int>(std::ceil(std::max(y0, y1) + r + 1));
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) {
            const float px = static_cast<float>(x) + 0.5f - x0, py = static_cast<float>(y) + 0.5f - y0;
            // t is the projection onto the segment, clamped to 0..1. Pixels beyond an end
            // therefore measure to that endpoint, which gives the round caps; a zero-length line
            // draws a dot.
            const float t = len2 > 0.0f ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
            const float ex = px - dx * t, ey = py - dy * t;
            Blend(x, y, rgba, EdgeCoverage(std::sqrt(ex * ex + ey * ey), r));
        }
}

void SampleCanvas::Outline(uint32_t rgba) {
    // Reads come from this snapshot, so edge pixels written during the pass do not grow the
    // outline further.
    const plat::Image before = image_;
    const int w = Width(), h = Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t near = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) near = std::max(near, before.GetPixel(x + dx, y + dy) >> 24);
            if (near == 0) continue;
            // The edge goes under the pixel: paint the pixel over the edge colour.
            const uint32_t self = before.GetPixel(x, y);
            const uint32_t edge =
                (rgba & 0x00FFFFFFu) | Byte(Channel(rgba, 24) * static_cast<float>(near) / 255.0f) << 24;
            image_.SetPixel(x, y, edge);
            // The original pixel is blended back over the edge: opaque pixels keep their colour,
            // and transparent ones show the edge.
            Blend(x, y, self, 1.0f);
        }
}

void SampleCanvas::MirrorLeftToRight() {
    const int w = Width();
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < w / 2; ++x) image_.SetPixel(w - 1 - x, y, image_.GetPixel(x, y));
}

void SampleCanvas::Draw(const SampleCanvas& other, int x, int y) {
    for (int sy = 0; sy < other.Height(); ++sy)
        for (int sx = 0; sx < other.Width(); ++sx) Blend(x + sx, y + sy, other.Get(sx, sy), 1.0f);
}
