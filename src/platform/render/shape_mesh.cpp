/*
 * Builds indexed triangle geometry for 2D shapes by appending vertices and 16-bit indices to a
 * ShapeMesh. Each public builder first checks its input, then asks Reserve whether its vertices
 * still fit, and only after that pushes vertices and triangles. Rounded shapes go through Contour,
 * which samples the corner arcs at a density chosen by ArcSegments. Fan fills such an outline from
 * a centre point, and Ring joins two outlines with the same point count into a band. Frames,
 * shadow fades and polygon outlines are all Rings, and strokes thinner than a pixel are widened by
 * the ThinStroke rule.
 */
#include "platform/render/shape_mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plat {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Longest gap allowed between a corner arc and its chords, in pixels.
constexpr float kArcTolerance = 0.15f;
constexpr int kMaxArcSegments = 64;
// Longest a mitred corner may reach, in half thicknesses.
constexpr float kMiterLimit = 4.0f;
// Upper bound of dots in one dotted line (4 vertices each must fit 16-bit indices).
constexpr size_t kMaxDots = 16000;

bool Finite(float v) {
    return std::isfinite(v);
}
bool Finite(const Vec2& p) {
    return Finite(p.x) && Finite(p.y);
}
bool Finite(const RectF& r) {
    return Finite(r.x) && Finite(r.y) && Finite(r.w) && Finite(r.h);
}
bool ValidRect(const RectF& r) {
    return Finite(r) && r.w >= 0.0f && r.h >= 0.0f;
}

// Replaces the top byte, which holds alpha in the RGBA8 packing with red in the low byte; callers
// pass 0..255.
uint32_t WithAlpha(uint32_t color, uint32_t alpha) {
    return (color & 0x00FFFFFFu) | (alpha << 24);
}
// Multiplies alpha by s clamped to 0..1 and rounds it, so alpha 200 with s 0.5 gives 100.
uint32_t ScaleAlpha(uint32_t color, float s) {
    const float a = float(color >> 24) * std::clamp(s, 0.0f, 1.0f);
    return WithAlpha(color, uint32_t(std::lround(a)));
}

// Reserves n vertices; returns the index of the first one, or -1 when the mesh
// would outgrow 16-bit indices.
long Reserve(ShapeMesh& m, size_t n) {
    // Nothing is pushed here. The caller pushes exactly n vertices next, so the indices
    // base..base+n-1 stay below 65536 and fit uint16_t.
    if (m.vertices.size() + n > ShapeMesh::kMaxVertices) return -1;
    return long(m.vertices.size());
}

void Vertex(ShapeMesh& m, float x, float y, uint32_t color, float u = 0.0f, float v = 0.0f) {
    m.vertices.push_back(Vertex2D{x, y, u, v, color, 0u});
}
void Vertex(ShapeMesh& m, const Vec2& p, uint32_t color) {
    Vertex(m, p.x, p.y, color);
}

void Tri(ShapeMesh& m, long a, long b, long c) {
    m.indices.push_back(uint16_t(a));
    m.indices.push_back(uint16_t(b));
    m.indices.push_back(uint16_t(c));
}

// Quad of four consecutive vertices starting at base (corners in order).
void QuadIdx(ShapeMesh& m, long base) {
    Tri(m, base, base + 1, base + 2);
    Tri(m, base, base + 2, base + 3);
}

// Segments per quarter circle. A chord spanning angle step sags r(1 - cos(step/2)), so step = 2
// acos(1 - tol/r). For radius 10, c = 0.985 and step ≈ 0.347 rad, so ceil(1.571 / 0.347) = 5
// segments.
int ArcSegments(float radius) {
    // This test also rejects NaN; a radius of zero or below means a sharp corner with 0 segments.
    if (!(radius > 0.0f)) return 0;
    const float c = 1.0f - kArcTolerance / radius;
    // For radii below half the tolerance c drops to -1 or lower, and one chord per half turn is
    // enough. Radius 0.1 gives c = -0.5 and step ≈ 4.19, which clamps to 1 segment.
    const float step = c <= -1.0f ? kPi : 2.0f * std::acos(std::max(c, -1.0f));
    // A step that rounds to 0 for huge radii, or is NaN, falls back to the cap.
    if (!(step > 0.0f)) return kMaxArcSegments;
    const int n = int(std::ceil((kPi * 0.5f) / step));
    return std::clamp(n, 1, kMaxArcSegments);
}

// Outline of a rounded rectangle, clockwise on screen from the top-left arc:
// 4 * (segs + 1) points; corner centres are the rectangle shrunk by radius.
// With segs 0 each corner is one point (radius must then be 0).
void Contour(const RectF& r, float radius, int segs, std::vector<Vec2>& out) {
    out.clear();
    // Clamping keeps opposite arcs from overlapping: a 20x10 rectangle asked for radius 8 uses 5.
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
    const Vec2 centres[4] = {{r.x + radius, r.y + radius},
                             {r.x + r.w - radius, r.y + radius},
                             {r.x + r.w - radius, r.y + r.h - radius},
                             {r.x + radius, r.y + r.h - radius}};
    // Each arc sweeps a quarter turn from its start angle. With y down, growing angles run
    // clockwise, so the arcs join left→top, top→right, right→bottom and bottom→left.
    const float start[4] = {kPi, kPi * 1.5f, 0.0f, kPi * 0.5f};
    for (int k = 0; k < 4; ++k) {
        if (segs == 0) {
            out.push_back(centres[k]);
            continue;
        }
        for (int i = 0; i <= segs; ++i) {
            const float a = start[k] + (kPi * 0.5f) * float(i) / float(segs);
            out.emplace_back(centres[k].x + radius * std::cos(a), centres[k].y + radius * std::sin(a));
        }
    }
}

// A rectangle shrunk by d on each side, never past its centre.
RectF Shrunk(const RectF& r, float d) {
    // Clamping each axis to half its size keeps width and height at zero or above: a 10-wide
    // rectangle shrunk by 8 becomes 0 wide at its middle.
    const float dx = std::min(d, r.w * 0.5f), dy = std::min(d, r.h * 0.5f);
    return RectF(r.x + dx, r.y + dy, r.w - 2.0f * dx, r.h - 2.0f * dy);
}

// Joins the centre to each pair of neighbouring outline points, wrapping from the last point to
// the first. This covers the shape only when every point is visible from the centre, as it is for
// the convex rounded rectangles passed here.
void Fan(ShapeMesh& m, const std::vector<Vec2>& contour, const Vec2& centre, uint32_t color) {
    const long base = Reserve(m, contour.size() + 1);
    if (base < 0) return;
    Vertex(m, centre, color);
    for (const Vec2& p : contour) Vertex(m, p, color);
    const long n = long(contour.size());
    for (long i = 0; i < n; ++i) Tri(m, base, base + 1 + i, base + 1 + (i + 1) % n);
}

// The band between two outlines of the same point count.
void Ring(ShapeMesh& m, const std::vector<Vec2>& outer, uint32_t outerColor, const std::vector<Vec2>& inner,
          uint32_t innerColor) {
    const size_t n = outer.size();
    // With fewer than three points there is no band, and with unequal counts the wrong points
    // would pair up; both cases append nothing.
    if (n < 3 || inner.size() != n) return;
    const long base = Reserve(m, 2 * n);
    if (base < 0) return;
    for (size_t i = 0; i < n; ++i) {
        Vertex(m, outer[i], outerColor);
        Vertex(m, inner[i], innerColor);
    }
    for (long i = 0; i < long(n); ++i) {
        // The wrap closes the band by joining the last point pair back to the first.
        const long j = (i + 1) % long(n);
        const long o0 = base + 2 * i, i0 = o0 + 1, o1 = base + 2 * j, i1 = o1 + 1;
        Tri(m, o0, o1, i1);
        Tri(m, o0, i1, i0);
    }
}

// Strokes under one pixel become one pixel around the same centre line, with
// the alpha scaled by the thickness. inner/outer are the two half widths.
void ThinStroke(float& inner, float& outer, uint32_t& color) {
    const float t = inner + outer;
    if (t >= 1.0f) return;
    // mid is how far the stroke centre lies outside the base outline. Keeping mid while forcing
    // the width to 1 keeps the centre line: inner 0 and outer 0.5 become 0.25 and 0.75, with alpha
    // halved.
    const float mid = (outer - inner) * 0.5f;
    inner = 0.5f - mid;
    outer = 0.5f + mid;
    color = ScaleAlpha(color, t);
}

void RoundFrame(ShapeMesh& m, const RectF& r, float radius, float inner, float outer, uint32_t color) {
    if (!ValidRect(r) || !Finite(radius) || !Finite(inner) || !Finite(outer)) return;
    inner = std::max(inner, 0.0f);
    outer = std::max(outer, 0.0f);
    // If both half widths are 0 after clamping, there is nothing to draw.
    if (!(inner + outer > 0.0f)) return;
    ThinStroke(inner, outer, color);
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
    const RectF outerRect = r.Stretched(outer);
    // Only a rounded frame gets a grown radius, so a square frame keeps square outer corners.
    const float outerRadius = radius > 0.0f ? radius + outer : 0.0f;
    const RectF innerRect = Shrunk(r, inner);
    const float innerRadius = std::max(radius - inner, 0.0f);
    // Both outlines use the segment count of the larger arc so their point counts match, as Ring
    // requires. When outerRadius is 0, radius and innerRadius are 0 too, which is what Contour
    // needs for zero segments.
    const int segs = ArcSegments(outerRadius);
    std::vector<Vec2> a, b;
    Contour(outerRect, outerRadius, segs, a);
    Contour(innerRect, innerRadius, segs, b);
    Ring(m, a, color, b, color);
}

void RoundFill(ShapeMesh& m, const RectF& r, float radius, uint32_t color) {
    if (!ValidRect(r) || !Finite(radius)) return;
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
    // Square corners take four vertices through AppendRect instead of a fan.
    if (radius == 0.0f) {
        AppendRect(m, r, color);
        return;
    }
    std::vector<Vec2> c;
    Contour(r, radius, ArcSegments(radius), c);
    Fan(m, c, r.Center(), color);
}

// A filled rounded rectangle whose edge fades out over `blur` pixels centred
// on its outline.
void SoftRoundRect(ShapeMesh& m, const RectF& core, float radius, float blur, uint32_t color) {
    // h is half the blur: the fade runs from h inside the outline to h outside it.
    const float h = blur * 0.5f;
    // A zero, negative or NaN blur gives a hard-edged fill.
    if (!(h > 0.0f)) {
        RoundFill(m, core, radius, color);
        return;
    }
    radius = std::clamp(radius, 0.0f, std::min(core.w, core.h) * 0.5f);
    // Both outlines share the corner centres of the skeleton rectangle, so the
    // fade is equally wide all around.
    const float reach = std::min(std::max(radius, h), std::min(core.w, core.h) * 0.5f);
    // For example, core 100x50 with radius 4 and blur 10 gives h 5, reach 5 and a 90x40 skeleton.
    // The inner outline is that skeleton with square corners, and the outer one is the skeleton
    // grown by 10 with radius 10.
    const RectF skeleton = Shrunk(core, reach);
    // This is 0 when a small core capped reach below h; the inner outline then collapses onto the
    // skeleton.
    const float dIn = std::max(reach - h, 0.0f);
    const float dOut = reach + h;
    const int segs = ArcSegments(dOut);
    std::vector<Vec2> in, out;
    Contour(skeleton.Stretched(dIn), dIn, segs, in);
    Contour(skeleton.Stretched(dOut), dOut, segs, out);
    // The fan is opaque. The ring goes from the full colour at the inner outline to alpha 0 at the
    // outer one, interpolated across each triangle.
    Fan(m, in, core.Center(), color);
    Ring(m, out, WithAlpha(color, 0), in, color);
}

}  // namespace

void AppendRect(ShapeMesh& mesh, const RectF& r, uint32_t color) {
    AppendRect(mesh, r, color, color, color, color);
}

void AppendRect(ShapeMesh& mesh, const RectF& r, uint32_t topLeft, uint32_t topRight, uint32_t bottomRight,
                uint32_t bottomLeft) {
    if (!ValidRect(r)) return;
    const long base = Reserve(mesh, 4);
    if (base < 0) return;
    // The corners go clockwise from top-left, matching the order of the colour arguments.
    Vertex(mesh, r.x, r.y, topLeft);
    Vertex(mesh, r.x + r.w, r.y, topRight);
    Vertex(mesh, r.x + r.w, r.y + r.h, bottomRight);
    Vertex(mesh, r.x, r.y + r.h, bottomLeft);
    QuadIdx(mesh, base);
}

void AppendRectFrame(ShapeMesh& mesh, const RectF& r, float inner, float outer, uint32_t color) {
    RoundFrame(mesh, r, 0.0f, inner, outer, color);
}

void AppendRectShadow(ShapeMesh& mesh, const RectF& r, const Vec2& offset, float blur, float spread,
                      uint32_t color) {
    // With radius 0 only the outer edge of the fade is rounded. Blur 8 gives reach 4, a square
    // inner outline and an outer radius of 8.
    AppendRoundRectShadow(mesh, RoundRect(r, 0.0f), offset, blur, spread, color);
}

void AppendRoundRect(ShapeMesh& mesh, const RoundRect& rr, uint32_t color) {
    RoundFill(mesh, rr.rect, rr.r, color);
}

void AppendRoundRectFrame(ShapeMesh& mesh, const RoundRect& rr, float inner, float outer, uint32_t color) {
    RoundFrame(mesh, rr.rect, rr.r, inner, outer, color);
}

void AppendRoundRectShadow(ShapeMesh& mesh, const RoundRect& rr, const Vec2& offset, float blur, float spread,
                           uint32_t color) {
    if (!ValidRect(rr.rect) || !Finite(offset) || !Finite(blur) || !Finite(spread) || !Finite(rr.r)) return;
    RectF core = rr.rect.MovedBy(offset.x, offset.y).Stretched(spread);
    if (core.w < 0.0f || core.h < 0.0f) return;  // a negative spread swallowed it
    // The radius follows the spread so the corners stay concentric with the grown rectangle. A
    // square input stays square, and a large negative spread clamps the radius to 0.
    const float radius = rr.r > 0.0f ? std::max(rr.r + spread, 0.0f) : 0.0f;
    SoftRoundRect(mesh, core, radius, std::max(blur, 0.0f), color);
}

void AppendQuad(ShapeMesh& mesh, const Quad& q, uint32_t color) {
    const uint32_t c[4] = {color, color, color, color};
    AppendQuad(mesh, q, c);
}

void AppendQuad(ShapeMesh& mesh, const Quad& q, const uint32_t colors[4]) {
    // All four corners are checked before Reserve, so an invalid quad appends nothing.
    for (const Vec2& p : q.p) {
        if (!Finite(p)) return;
    }
    const long base = Reserve(mesh, 4);
    if (base < 0) return;
    for (int i = 0; i < 4; ++i) Vertex(mesh, q.p[i], colors[i]);
    QuadIdx(mesh, base);
}

// Dots are one thickness long and repeat every period, clipped to [0, length]. Aligned example:
// length 10 and thickness 2 give n = round(12 / 4) = 3 and period (10 - 2) / 2 = 4, so the dots
// are [0,2], [4,6] and [8,10].
std::vector<DotSpan> DotSpans(float length, float thickness, const LineStyle& style) {
    std::vector<DotSpan> spans;
    // The !(x > 0) form also rejects NaN.
    if (!(length > 0.0f) || !(thickness > 0.0f) || !Finite(length) || !Finite(thickness)) return spans;
    float period = 2.0f * thickness;
    if (style.alignedDot) {
        // A whole number of dots, the first at the begin and the last at the end.
        const double n = std::max(1.0, std::round((double(length) + thickness) / (2.0 * thickness)));
        if (n > double(kMaxDots)) return spans;
        // With a single dot the period is longer than the line, so only one start falls inside it.
        period = n > 1.0 ? float((double(length) - thickness) / (n - 1.0)) : float(length) + thickness;
        // This keeps the period at least one dot long; the comparison form also replaces a NaN
        // period.
        if (!(period >= thickness)) period = thickness;
    }
    if (double(length) / period > double(kMaxDots)) return spans;
    const float offset = Finite(style.dotOffset) ? style.dotOffset : 0.0f;
    // The offset is counted in thicknesses. Taking it modulo the period accepts any offset, and a
    // growing offset moves the dots toward the end.
    float phase = std::fmod(offset * thickness, period);
    // fmod keeps the sign of its first argument, so a negative offset is wrapped into [0, period).
    if (phase < 0.0f) phase += period;
    // Starting one period early picks up a dot that began before 0 but reaches onto the line. With
    // offset 0 that first span is empty and gets dropped.
    for (float start = phase - period; start < length; start += period) {
        const float a = std::max(start, 0.0f), b = std::min(start + thickness, length);
        if (b > a) spans.push_back(DotSpan{a, b});
        if (spans.size() >= kMaxDots) break;
    }
    return spans;
}

void AppendLine(ShapeMesh& mesh, const Line& line, float thickness, const LineStyle& style, uint32_t color) {
    if (!Finite(line.begin) || !Finite(line.end) || !Finite(thickness) || !(thickness > 0.0f)) return;
    // This follows the ThinStroke rule. A 0.25-wide line becomes 1 pixel wide, with alpha 200
    // reduced to 50.
    if (thickness < 1.0f) {
        color = ScaleAlpha(color, thickness);
        thickness = 1.0f;
    }
    const float dx = line.end.x - line.begin.x, dy = line.end.y - line.begin.y;
    const float len = std::hypot(dx, dy);
    // A zero-length line draws nothing, even with caps or round ends; a length that overflowed to
    // infinity also stops here.
    if (!(len > 0.0f) || !Finite(len)) return;
    const Vec2 u(dx / len, dy / len);
    const float half = thickness * 0.5f;
    // n is the left normal scaled to half the thickness, so a point ± n lies on the two long
    // edges.
    const Vec2 n(-u.y * half, u.x * half);

    // Round ends are ignored on dotted lines, and square caps are dropped when round ends are
    // used.
    const bool round = style.round && !style.dotted;
    const bool cap = style.cap && !round;
    const Vec2 start = cap ? line.begin - u * half : line.begin;
    const float total = cap ? len + thickness : len;

    auto band = [&](float from, float to) {
        const long base = Reserve(mesh, 4);
        if (base < 0) return;
        const Vec2 a = start + u * from, b = start + u * to;
        Vertex(mesh, a + n, color);
        Vertex(mesh, b + n, color);
        Vertex(mesh, b - n, color);
        Vertex(mesh, a - n, color);
        QuadIdx(mesh, base);
    };

    if (style.dotted) {
        // Spans are measured from start, so with caps the first dot begins half a thickness before
        // begin.
        for (const DotSpan& s : DotSpans(total, thickness, style)) band(s.from, s.to);
        return;
    }
    band(0.0f, total);
    if (round) {
        // Half discs on both ends.
        const int segs = std::max(2, 2 * ArcSegments(half));
        // The sweep starts at the direction of n. At the begin it turns half a circle through -u,
        // so the cap points back; at the end it starts half a turn later and passes through u.
        const float base = std::atan2(n.y, n.x);
        for (int end = 0; end < 2; ++end) {
            const Vec2 c = end == 0 ? line.begin : line.end;
            const float a0 = end == 0 ? base : base + kPi;
            const long first = Reserve(mesh, size_t(segs) + 2);
            if (first < 0) return;
            Vertex(mesh, c, color);
            for (int i = 0; i <= segs; ++i) {
                const float a = a0 + kPi * float(i) / float(segs);
                Vertex(mesh, c.x + half * std::cos(a), c.y + half * std::sin(a), color);
            }
            for (int i = 0; i < segs; ++i) Tri(mesh, first, first + 1 + i, first + 2 + i);
        }
    }
}

void AppendPolygon(ShapeMesh& mesh, std::span<const Vec2> points, std::span<const uint16_t> triangles,
                   const Vec2& offset, uint32_t color) {
    if (triangles.size() % 3 != 0 || !Finite(offset)) return;
    // Every check runs before Reserve, so a rejected polygon appends nothing.
    for (uint16_t i : triangles) {
        if (i >= points.size()) return;
    }
    for (const Vec2& p : points) {
        if (!Finite(p)) return;
    }
    const long base = Reserve(mesh, points.size());
    if (base < 0) return;
    for (const Vec2& p : points) Vertex(mesh, p + offset, color);
    // The input indices refer to points; adding base maps them into this mesh, and Reserve ensures
    // the sums fit.
    for (uint16_t i : triangles) mesh.indices.push_back(uint16_t(base + i));
}

void AppendPolygonFrame(ShapeMesh& mesh, std::span<const Vec2> points, const Vec2& offset, float thickness,
                        uint32_t color) {
    if (!Finite(offset) || !Finite(thickness) || !(thickness > 0.0f)) return;
    std::vector<Vec2> pts;
    pts.reserve(points.size());
    for (const Vec2& p : points) {
        if (!Finite(p)) return;
        // Repeated neighbours would make zero-length edges and divide by zero in the normals
        // below.
        if (!pts.empty() && pts.back() == p) continue;
        pts.push_back(p);
    }
    while (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
    if (pts.size() < 3) return;
    float in = thickness * 0.5f, out = thickness * 0.5f;
    ThinStroke(in, out, color);
    // in and out stay equal through ThinStroke, so half is the width on each side. A thickness of
    // 0.5 becomes half 0.5 at half alpha.
    const float half = (in + out) * 0.5f;

    const size_t n = pts.size();
    std::vector<Vec2> outer(n), inner(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec2& p = pts[i];
        const Vec2 e0 = p - pts[(i + n - 1) % n];
        const Vec2 e1 = pts[(i + 1) % n] - p;
        const float l0 = std::hypot(e0.x, e0.y), l1 = std::hypot(e1.x, e1.y);
        const Vec2 n0(-e0.y / l0, e0.x / l0), n1(-e1.y / l1, e1.x / l1);
        Vec2 m = n0 + n1;
        const float ml = std::hypot(m.x, m.y);
        float scale = 1.0f;
        // A sum near zero means the two edges run in opposite directions.
        if (ml < 1e-6f) {
            m = n1;  // the outline turns back on itself
        } else {
            m = m * (1.0f / ml);
            // cosHalf is the cosine of half the turn angle. Moving out by half / cosHalf along the
            // bisector keeps both edges half away; a right angle gives cosHalf ≈ 0.707, a factor
            // of 1.414.
            const float cosHalf = m.x * n1.x + m.y * n1.y;
            // Corners sharp enough for the mitre to exceed kMiterLimit half widths are capped at
            // that length.
            scale = cosHalf > 1.0f / kMiterLimit ? 1.0f / cosHalf : kMiterLimit;
        }
        const Vec2 o = m * (half * scale);
        outer[i] = p + offset + o;
        inner[i] = p + offset - o;
    }
    // Which of the two loops lies outside depends on the winding of the points; Ring fills the
    // band either way.
    Ring(mesh, outer, color, inner, color);
}

void AppendTexturedRect(ShapeMesh& mesh, const RectF& dst, const UVRect& uv, uint32_t color) {
    if (!ValidRect(dst) || !Finite(uv.u0) || !Finite(uv.v0) || !Finite(uv.u1) || !Finite(uv.v1)) return;
    const long base = Reserve(mesh, 4);
    if (base < 0) return;
    // Each corner takes u from u0 or u1 and v from v0 or v1, in the same corner order as
    // AppendRect.
    Vertex(mesh, dst.x, dst.y, color, uv.u0, uv.v0);
    Vertex(mesh, dst.x + dst.w, dst.y, color, uv.u1, uv.v0);
    Vertex(mesh, dst.x + dst.w, dst.y + dst.h, color, uv.u1, uv.v1);
    Vertex(mesh, dst.x, dst.y + dst.h, color, uv.u0, uv.v1);
    QuadIdx(mesh, base);
}

}  // namespace plat
