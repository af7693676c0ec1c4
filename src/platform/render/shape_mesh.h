#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/shape_types.h"
#include "platform/render/texture.h"
#include "platform/render/vertex2d.h"

namespace plat {

// Geometry of 2D shapes as an indexed triangle list, ready for
// Renderer::DrawTriangles. The builders below are pure functions (no GL): they
// append to a mesh, so one mesh can collect several shapes.
//
// Colours are RGBA8 with red in the low byte (PackRGBA). Untextured shapes put
// u = v = 0 in their vertices (the renderer samples white without a texture).
//
// Bad input never draws garbage: a shape with a non-finite coordinate, a
// negative size or a non-positive thickness appends nothing, and a shape whose
// vertices would not fit the 16-bit indices of the mesh appends nothing.
//
// Strokes thinner than one pixel (frames, lines, outlines) are drawn one pixel
// wide around the same centre line with their alpha scaled by the thickness,
// so a 0.5-pixel frame shows as a half-transparent pixel row instead of
// vanishing between pixel centres.
struct ShapeMesh {
    static constexpr size_t kMaxVertices = 65536;

    std::vector<Vertex2D> vertices;
    std::vector<uint16_t> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool Empty() const { return indices.empty(); }
    size_t TriangleCount() const { return indices.size() / 3; }
};

// Filled rectangle in one colour.
void AppendRect(ShapeMesh& mesh, const RectF& r, uint32_t color);
// Filled rectangle with one colour per corner (a gradient).
void AppendRect(ShapeMesh& mesh, const RectF& r, uint32_t topLeft, uint32_t topRight, uint32_t bottomRight,
                uint32_t bottomLeft);
// Frame between the rectangle shrunk by `inner` and grown by `outer` (either may be 0).
void AppendRectFrame(ShapeMesh& mesh, const RectF& r, float inner, float outer, uint32_t color);
// Drop shadow: the rectangle moved by `offset` and grown by `spread`, filled,
// with a soft edge `blur` pixels wide centred on its outline that fades from
// the colour to transparent.
void AppendRectShadow(ShapeMesh& mesh, const RectF& r, const Vec2& offset, float blur, float spread,
                      uint32_t color);

void AppendRoundRect(ShapeMesh& mesh, const RoundRect& rr, uint32_t color);
// The outer edge is the rounded rectangle grown by `outer` (radius r + outer),
// the inner edge the one shrunk by `inner` (radius max(r - inner, 0)).
void AppendRoundRectFrame(ShapeMesh& mesh, const RoundRect& rr, float inner, float outer, uint32_t color);
void AppendRoundRectShadow(ShapeMesh& mesh, const RoundRect& rr, const Vec2& offset, float blur, float spread,
                           uint32_t color);

void AppendQuad(ShapeMesh& mesh, const Quad& q, uint32_t color);
void AppendQuad(ShapeMesh& mesh, const Quad& q, const uint32_t colors[4]);

void AppendLine(ShapeMesh& mesh, const Line& line, float thickness, const LineStyle& style, uint32_t color);

// Triangles of a polygon (points plus triangle indices into them, e.g. from
// Triangulate), moved by offset. Indices out of range make it append nothing.
void AppendPolygon(ShapeMesh& mesh, std::span<const Vec2> points, std::span<const uint16_t> triangles,
                   const Vec2& offset, uint32_t color);
// Closed outline of the points, `thickness` wide and centred on the edges, with
// mitred corners (limited at sharp corners).
void AppendPolygonFrame(ShapeMesh& mesh, std::span<const Vec2> points, const Vec2& offset, float thickness,
                        uint32_t color);

// A textured rectangle: dst in pixels, uv the texture coordinates of its
// top-left and bottom-right corners.
void AppendTexturedRect(ShapeMesh& mesh, const RectF& dst, const UVRect& uv, uint32_t color);

// The dots of a dotted line as distances along it (begin and end of each
// dot, from the begin of the capped line). Exposed for tests.
struct DotSpan {
    float from, to;
};
std::vector<DotSpan> DotSpans(float length, float thickness, const LineStyle& style);

}  // namespace plat
