/*
 * Draws each toolkit shape by turning its ColorF into RGBA8 and building the geometry with the
 * shape_mesh builders. The geometry goes into a per-thread scratch mesh, which DrawMesh forwards
 * to Renderer::DrawTriangles. Scratch empties that mesh on every call, so a draw function must
 * finish with the mesh before the next Scratch call on the same thread. When a builder appends
 * nothing, DrawMesh queues nothing. Only the texture draws pass a texture; all other shapes are
 * untextured.
 */
#include "platform/render/shapes.h"

#include "platform/render/renderer.h"

namespace plat {
namespace {

// One scratch mesh per thread: shapes are drawn on the program thread, and
// reusing the storage keeps a frame of GUI drawing free of allocations.
ShapeMesh& Scratch() {
    thread_local ShapeMesh mesh;
    // Clearing on each fetch keeps one draw's geometry from carrying into the next.
    mesh.Clear();
    return mesh;
}

}  // namespace

void DrawMesh(Renderer& r, const ShapeMesh& mesh, const Texture* tex) {
    // The builders already stop at 65536 vertices. This check covers meshes that callers assemble
    // themselves, which uint16_t indices could not address beyond that limit.
    if (mesh.Empty() || mesh.vertices.size() > ShapeMesh::kMaxVertices) return;
    r.DrawTriangles(mesh.vertices.data(), mesh.vertices.size(), mesh.indices.data(), mesh.indices.size(),
                    tex);
}

void DrawRect(Renderer& r, const RectF& rect, const ColorF& color) {
    ShapeMesh& m = Scratch();
    AppendRect(m, rect, color.ToRGBA8());
    DrawMesh(r, m);
}

void DrawRect(Renderer& r, const RectF& rect, const ColorF& topLeft, const ColorF& topRight,
              const ColorF& bottomRight, const ColorF& bottomLeft) {
    ShapeMesh& m = Scratch();
    AppendRect(m, rect, topLeft.ToRGBA8(), topRight.ToRGBA8(), bottomRight.ToRGBA8(), bottomLeft.ToRGBA8());
    DrawMesh(r, m);
}

void DrawRectGradientV(Renderer& r, const RectF& rect, const ColorF& top, const ColorF& bottom) {
    DrawRect(r, rect, top, top, bottom, bottom);
}

void DrawRectFrame(Renderer& r, const RectF& rect, float inner, float outer, const ColorF& color) {
    ShapeMesh& m = Scratch();
    AppendRectFrame(m, rect, inner, outer, color.ToRGBA8());
    DrawMesh(r, m);
}

void DrawRectShadow(Renderer& r, const RectF& rect, const Vec2& offset, float blur, float spread,
                    const ColorF& color) {
    ShapeMesh& m = Scratch();
    AppendRectShadow(m, rect, offset, blur, spread, color.ToRGBA8());
    DrawMesh(r, m);
}

void DrawRoundRect(Renderer& r, const RoundRect& rr, const ColorF& color) {
    ShapeMesh& m = Scratch();
    AppendRoundRect(m, rr, color.ToRGBA8());
    DrawMesh(r, m);
}

void DrawRoundRectFrame(Renderer& r, const RoundRect& rr, float inner, float outer, const ColorF& color) {
    ShapeMesh& m = Scratch();
    AppendRoundRectFrame(m, rr, inner, outer, color.ToRGBA8());
    DrawMesh(r, m);
}

void DrawRoundRectShadow(Renderer& r, const RoundRect& rr, const Vec2& offset, float blur, float spread,
                         const ColorF& color) {
    ShapeMesh& m = Scratch();
    AppendRoundRectShadow(m, rr, offset, blur, spread, color.ToRGBA8());
    DrawMesh(r, m);
}

void DrawQuad(Renderer& r, const Quad& q, const ColorF& color) {
    ShapeMesh& m = Scratch();
    AppendQuad(m, q, color.ToRGBA8());
    DrawMesh(r, m);
}

void DrawLine(Renderer& r, const Line& line, float thickness, const ColorF& color, const LineStyle& style) {
    ShapeMesh& m = Scratch();
    AppendLine(m, line, thickness, style, color.ToRGBA8());
    DrawMesh(r, m);
}

void DrawPolygon(Renderer& r, const Polygon& poly, const Vec2& offset, const ColorF& color) {
    ShapeMesh& m = Scratch();
    AppendPolygon(m, poly.Points(), poly.Triangles(), offset, color.ToRGBA8());
    DrawMesh(r, m);
}

void DrawPolygonFrame(Renderer& r, const Polygon& poly, const Vec2& offset, float thickness,
                      const ColorF& color) {
    ShapeMesh& m = Scratch();
    AppendPolygonFrame(m, poly.Points(), offset, thickness, color.ToRGBA8());
    DrawMesh(r, m);
}

void DrawTextureRegion(Renderer& r, const Texture& tex, const RectF& dst, const UVRect& uv,
                       const ColorF& color) {
    // An empty texture draws nothing, and the check comes before any geometry is built.
    if (tex.IsEmpty()) return;
    ShapeMesh& m = Scratch();
    AppendTexturedRect(m, dst, uv, color.ToRGBA8());
    DrawMesh(r, m, &tex);
}

void DrawTextureRegionAt(Renderer& r, const Texture& tex, const Vec2& center, float w, float h,
                         const UVRect& uv, const ColorF& color) {
    // Half the size is subtracted from the centre, so width 10 at x 50 gives a left edge of 45.
    DrawTextureRegion(r, tex, RectF(center.x - w * 0.5f, center.y - h * 0.5f, w, h), uv, color);
}

void DrawTexture(Renderer& r, const Texture& tex, const Vec2& pos, const ColorF& color) {
    // Uses the texture's pixel size and a default-constructed UVRect for the region.
    DrawTextureRegion(r, tex, RectF(pos.x, pos.y, float(tex.Width()), float(tex.Height())), UVRect{}, color);
}

}  // namespace plat
