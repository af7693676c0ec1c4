/*
 * Implements Font on top of a shared Impl, which opens up to two faces, rasterises each character
 * on first use into a GlyphAtlas, and caches the result by code point. LayOut walks the text line
 * by line, placing only glyphs that have atlas pixels. Region measures with advances alone, while
 * BoundingBox and Draw use the full layout with the origin rounded to whole pixels. Draw batches
 * textured quads for each atlas page into a ShapeMesh. Copies of a Font share the Impl, so they
 * share one cache and one atlas.
 */
#include "platform/render/font.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/render/font_face.h"
#include "platform/render/glyph_atlas.h"
#include "platform/render/renderer.h"
#include "platform/render/shape_mesh.h"
#include "platform/render/shapes.h"

namespace plat {

namespace {

constexpr const char* kLatinFamily = "DejaVu Sans";
constexpr const char* kJapaneseFamily = "IPAGothic";
constexpr int kTabSpaces = 4;

// Characters that only steer the layout: no pixels, no advance.
bool IsControl(char32_t c) {
    // Covers C0 (including line feed, tab and carriage return), DEL and C1; tab and line feed are
    // handled before this check is reached.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

struct Placed {
    Glyph glyph;
    float x, y;  // bitmap's top-left relative to the region's top-left
};

struct Layout {
    std::vector<Placed> glyphs;  // only glyphs with pixels
    float width = 0.0f;
    float height = 0.0f;
};

// Gives the anchor point's offset from the region's top-left; callers subtract it from pos.
// Example: Center with w=100, h=20 gives (50,10), so pos (200,100) puts the top-left at (150,90).
Vec2 AnchorOffset(TextAnchor a, float w, float h) {
    switch (a) {
        case TextAnchor::TopLeft:
            return Vec2(0, 0);
        case TextAnchor::TopCenter:
            return Vec2(w * 0.5f, 0);
        case TextAnchor::TopRight:
            return Vec2(w, 0);
        case TextAnchor::LeftCenter:
            return Vec2(0, h * 0.5f);
        case TextAnchor::Center:
            return Vec2(w * 0.5f, h * 0.5f);
        case TextAnchor::RightCenter:
            return Vec2(w, h * 0.5f);
        case TextAnchor::BottomLeft:
            return Vec2(0, h);
        case TextAnchor::BottomCenter:
            return Vec2(w * 0.5f, h);
        case TextAnchor::BottomRight:
            return Vec2(w, h);
    }
    // Only reached for a value outside the enumerators.
    return Vec2(0, 0);
}

// Rounds halves up (2.5 becomes 3, -1.5 becomes -1); NaN and infinity become 0.
float RoundPixel(float v) {
    return std::isfinite(v) ? std::floor(v + 0.5f) : 0.0f;
}

}  // namespace

struct Font::Impl {
    int size = 0;
    FontStyle style = FontStyle::Regular;
    int ascender = 0;
    int height = 0;
    // Tried in order for every character: the Latin face, then the Japanese one.
    std::vector<std::unique_ptr<FontFace>> faces;
    GlyphAtlas atlas;
    std::unordered_map<char32_t, Glyph> cache;

    // Bold is passed to each face as a synthetic-bold request.
    Impl(int size_, FontStyle style_) : size(size_), style(style_) {
        const bool bold = style == FontStyle::Bold;
        auto open = [&](const FontFile& f) {
            if (f.IsEmpty()) return;
            auto face = std::make_unique<FontFace>(f, size, bold);
            if (face->IsOpen()) faces.push_back(std::move(face));
        };
        const FontFile latin = FindFontFile(kLatinFamily, bold);
        const FontFile japanese = FindFontFile(kJapaneseFamily, bold, "ja");
        open(latin);
        // fontconfig can return the same file for both families when the Japanese one is missing;
        // skipping it avoids trying one face twice.
        if (japanese.path != latin.path || japanese.index != latin.index) open(japanese);
        if (!faces.empty()) {
            // Metrics come from the first face that opened, which is the Japanese face if the
            // Latin one failed.
            ascender = faces[0]->Ascender();
            height = faces[0]->Ascender() + faces[0]->Descender();
        }
        // Covers both the no-face case and faces that report zero or negative metrics.
        if (height <= 0) {
            ascender = size;
            height = size;
        }
    }

    // The returned reference stays valid after later insertions, because unordered_map never moves
    // its elements.
    const Glyph& Get(char32_t cp) {
        auto it = cache.find(cp);
        if (it != cache.end()) return it->second;
        // Make runs before emplace, so the insertions Make itself causes (a tab looks up the
        // space) are already done.
        return cache.emplace(cp, Make(cp)).first->second;
    }

    Glyph Make(char32_t cp) {
        Glyph g;
        g.codePoint = cp;
        if (cp == U'\t') {
            // No pixels, page stays -1; the advance is four times the space's advance.
            g.advance = Get(U' ').advance * kTabSpaces;
            return g;
        }
        if (IsControl(cp) || faces.empty()) return g;
        const FontFace* face = faces[0].get();
        uint32_t index = 0;
        // The first face that has the character wins; if none has it, index stays 0 on the first
        // face, which draws its missing-glyph box.
        for (const auto& f : faces) {
            index = f->GlyphIndex(cp);
            if (index != 0) {
                face = f.get();
                break;
            }
        }
        RasterGlyph raster;
        if (!face->Render(index, raster)) return g;  // no pixels, no advance
        g.advance = float(raster.advance);
        g.offsetX = float(raster.left);
        // Turns the baseline-relative top into an offset from the line top: ascender 15 and bitmap
        // top 11 give offsetY 4.
        g.offsetY = float(ascender - raster.top);
        // Zero-size bitmaps such as the space keep page -1 but keep their advance; a failed atlas
        // insert has the same result.
        if (raster.width > 0 && raster.height > 0) {
            if (auto slot = atlas.Insert(raster.width, raster.height, raster.coverage.data(), raster.width)) {
                g.page = slot->page;
                g.x = slot->x;
                g.y = slot->y;
                g.w = raster.width;
                g.h = raster.height;
            }
        }
        return g;
    }

    // lines starts at 1, so empty text is still one line high. Example: "ab\nc" with advances 8, 9
    // and 7 and height 20 gives width 17 and height 40.
    Layout LayOut(std::u32string_view text) {
        Layout out;
        float penX = 0.0f, lineTop = 0.0f;
        int lines = 1;
        for (char32_t c : text) {
            if (c == U'\n') {
                out.width = std::max(out.width, penX);
                penX = 0.0f;
                lineTop += float(height);
                ++lines;
                continue;
            }
            const Glyph& g = Get(c);
            // Glyphs without pixels only move the pen and are never placed.
            if (g.page >= 0) out.glyphs.push_back(Placed{g, penX + g.offsetX, lineTop + g.offsetY});
            penX += g.advance;
        }
        out.width = std::max(out.width, penX);
        out.height = float(height) * float(lines);
        return out;
    }
};

Font::Font() = default;
// A size outside the limits is clamped rather than refused.
Font::Font(int size, FontStyle style)
    : impl_(std::make_shared<Impl>(std::clamp(size, kMinSize, kMaxSize), style)) {}
Font::~Font() = default;
Font::Font(const Font&) = default;
Font& Font::operator=(const Font&) = default;

bool Font::IsValid() const {
    return impl_ && !impl_->faces.empty();
}
int Font::Size() const {
    return impl_ ? impl_->size : 0;
}
FontStyle Font::Style() const {
    return impl_ ? impl_->style : FontStyle::Regular;
}
int Font::Height() const {
    return impl_ ? impl_->height : 0;
}
int Font::Ascender() const {
    return impl_ ? impl_->ascender : 0;
}

Glyph Font::GetGlyph(char32_t codePoint) const {
    if (!impl_) {
        Glyph g;
        g.codePoint = codePoint;
        return g;
    }
    return impl_->Get(codePoint);
}

std::vector<Glyph> Font::GetGlyphs(std::u32string_view text) const {
    std::vector<Glyph> out;
    out.reserve(text.size());
    for (char32_t c : text) out.push_back(GetGlyph(c));
    return out;
}

// Uses the same widths as LayOut but places nothing, so the region is not rounded and rasterises
// only glyphs not yet cached.
RectF Font::Region(std::u32string_view text, const Vec2& pos, TextAnchor anchor) const {
    if (!impl_) return RectF(pos.x, pos.y, 0, 0);
    float width = 0.0f, penX = 0.0f;
    int lines = 1;
    for (char32_t c : text) {
        if (c == U'\n') {
            width = std::max(width, penX);
            penX = 0.0f;
            ++lines;
            continue;
        }
        penX += impl_->Get(c).advance;
    }
    width = std::max(width, penX);
    const float h = float(impl_->height) * float(lines);
    const Vec2 o = AnchorOffset(anchor, width, h);
    return RectF(pos.x - o.x, pos.y - o.y, width, h);
}

RectF Font::BoundingBox(std::u32string_view text, const Vec2& pos, TextAnchor anchor) const {
    if (!impl_) return RectF(pos.x, pos.y, 0, 0);
    const Layout lay = impl_->LayOut(text);
    const Vec2 o = AnchorOffset(anchor, lay.width, lay.height);
    // Rounded the same way as in Draw, so the box matches the pixels Draw produces.
    const float ox = RoundPixel(pos.x - o.x), oy = RoundPixel(pos.y - o.y);
    if (lay.glyphs.empty()) return RectF(ox, oy, 0, 0);
    // Seeded from the first placed glyph rather than zero, so that blank space at the edges does
    // not count.
    float x0 = lay.glyphs[0].x, y0 = lay.glyphs[0].y;
    float x1 = x0 + float(lay.glyphs[0].glyph.w), y1 = y0 + float(lay.glyphs[0].glyph.h);
    for (const Placed& p : lay.glyphs) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x + float(p.glyph.w));
        y1 = std::max(y1, p.y + float(p.glyph.h));
    }
    return RectF(ox + x0, oy + y0, x1 - x0, y1 - y0);
}

// The region returned is the unrounded one; only the placement of the glyphs is rounded.
RectF Font::Draw(Renderer& r, std::u32string_view text, const Vec2& pos, TextAnchor anchor,
                 const ColorF& color) const {
    if (!impl_) return RectF(pos.x, pos.y, 0, 0);
    const Layout lay = impl_->LayOut(text);
    const Vec2 o = AnchorOffset(anchor, lay.width, lay.height);
    const RectF region(pos.x - o.x, pos.y - o.y, lay.width, lay.height);
    const float ox = RoundPixel(region.x), oy = RoundPixel(region.y);
    const uint32_t rgba = color.ToRGBA8();

    // One batch per atlas page (a text rarely spans more than one). The page
    // textures are taken after the layout, which may have grown the pages.
    ShapeMesh mesh;
    // PageCount is read after LayOut, which may have added pages while rasterising.
    for (int page = 0; page < impl_->atlas.PageCount(); ++page) {
        const Texture* tex = nullptr;
        bool any = false;
        for (const Placed& p : lay.glyphs) {
            if (p.glyph.page != page) continue;
            // The texture is fetched once per page, when its first glyph appears; a null texture
            // skips the page before anything is appended.
            if (!any) {
                tex = impl_->atlas.PageTexture(page);
                any = true;
                if (tex == nullptr) break;
            }
            // Each glyph adds 4 vertices; the mesh is flushed before it would go past the limit.
            if (mesh.vertices.size() + 4 > ShapeMesh::kMaxVertices) {
                DrawMesh(r, mesh, tex);
                mesh.Clear();
            }
            AppendTexturedRect(mesh, RectF(ox + p.x, oy + p.y, float(p.glyph.w), float(p.glyph.h)),
                               GlyphUV(p.glyph), rgba);
        }
        // Clearing happens even if nothing was drawn, so no quads carry over into the next page's
        // texture.
        if (tex != nullptr) DrawMesh(r, mesh, tex);
        mesh.Clear();
    }
    return region;
}

// Only the pen is rounded, with the glyph's offsets added afterwards, which matches Draw for a
// text placed at the same pen.
void Font::DrawGlyph(Renderer& r, const Glyph& g, const Vec2& pen, const ColorF& color) const {
    if (!impl_ || g.page < 0 || g.w <= 0 || g.h <= 0) return;
    const Texture* tex = impl_->atlas.PageTexture(g.page);
    if (tex == nullptr) return;
    ShapeMesh mesh;
    AppendTexturedRect(
        mesh, RectF(RoundPixel(pen.x) + g.offsetX, RoundPixel(pen.y) + g.offsetY, float(g.w), float(g.h)),
        GlyphUV(g), color.ToRGBA8());
    DrawMesh(r, mesh, tex);
}

int Font::PageCount() const {
    return impl_ ? impl_->atlas.PageCount() : 0;
}

const Texture* Font::PageTexture(int page) const {
    return impl_ ? impl_->atlas.PageTexture(page) : nullptr;
}

// Normalises by the page image size. Example: x=10, w=6 on a 256-wide page gives u from 10/256 to
// 16/256; without a page image the result is a zero rectangle.
UVRect Font::GlyphUV(const Glyph& g) const {
    const Image* img = impl_ ? impl_->atlas.PageImage(g.page) : nullptr;
    if (img == nullptr || img->Width() <= 0 || img->Height() <= 0) return UVRect{0, 0, 0, 0};
    const float sw = float(img->Width()), sh = float(img->Height());
    return UVRect{float(g.x) / sw, float(g.y) / sh, float(g.x + g.w) / sw, float(g.y + g.h) / sh};
}

// One entry per character; line feeds and other control characters give 0.
std::vector<float> DrawableText::Advances() const {
    std::vector<float> out;
    out.reserve(text_.size());
    for (char32_t c : text_) out.push_back(font_.GetGlyph(c).advance);
    return out;
}

}  // namespace plat
