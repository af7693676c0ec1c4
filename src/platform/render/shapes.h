#pragma once

#include "platform/render/color.h"
#include "platform/render/polygon.h"
#include "platform/render/shape_mesh.h"
#include "platform/render/shape_types.h"
#include "platform/render/texture.h"

namespace plat {

class Renderer;

// The 2D shapes of the toolkit, drawn through Renderer::DrawTriangles (so they
// batch with everything else and follow the renderer's blend, transforms,
// scissor, added colour and render target). Geometry is in shape_mesh.h.
// Each call builds its mesh and queues it; nothing is kept.

void DrawRect(Renderer& r, const RectF& rect, const ColorF& color);
// Four corner colours: top-left, top-right, bottom-right, bottom-left.
void DrawRect(Renderer& r, const RectF& rect, const ColorF& topLeft, const ColorF& topRight,
              const ColorF& bottomRight, const ColorF& bottomLeft);
// Vertical gradient (top colour on both top corners, bottom on both bottom corners).
void DrawRectGradientV(Renderer& r, const RectF& rect, const ColorF& top, const ColorF& bottom);
void DrawRectFrame(Renderer& r, const RectF& rect, float inner, float outer, const ColorF& color);
void DrawRectShadow(Renderer& r, const RectF& rect, const Vec2& offset, float blur, float spread,
                    const ColorF& color);

void DrawRoundRect(Renderer& r, const RoundRect& rr, const ColorF& color);
void DrawRoundRectFrame(Renderer& r, const RoundRect& rr, float inner, float outer, const ColorF& color);
void DrawRoundRectShadow(Renderer& r, const RoundRect& rr, const Vec2& offset, float blur, float spread,
                         const ColorF& color);

void DrawQuad(Renderer& r, const Quad& q, const ColorF& color);

void DrawLine(Renderer& r, const Line& line, float thickness, const ColorF& color,
              const LineStyle& style = LineStyle::Solid());

// The polygon moved by `offset`, filled (concave ones too).
void DrawPolygon(Renderer& r, const Polygon& poly, const Vec2& offset, const ColorF& color);
// Its closed outline, `thickness` wide, centred on the edges.
void DrawPolygonFrame(Renderer& r, const Polygon& poly, const Vec2& offset, float thickness,
                      const ColorF& color);

// A region of a texture (uv) stretched over dst, multiplied by color.
void DrawTextureRegion(Renderer& r, const Texture& tex, const RectF& dst, const UVRect& uv,
                       const ColorF& color = ColorF(1, 1, 1, 1));
// The same, with a region of size (w, h) centred at `center`.
void DrawTextureRegionAt(Renderer& r, const Texture& tex, const Vec2& center, float w, float h,
                         const UVRect& uv, const ColorF& color = ColorF(1, 1, 1, 1));
// The whole texture at its own size with its top-left corner at pos.
void DrawTexture(Renderer& r, const Texture& tex, const Vec2& pos, const ColorF& color = ColorF(1, 1, 1, 1));

// Queues a mesh built with the shape_mesh.h builders (tex null = untextured).
// A mesh above the 16-bit limit draws nothing.
void DrawMesh(Renderer& r, const ShapeMesh& mesh, const Texture* tex = nullptr);

}  // namespace plat
