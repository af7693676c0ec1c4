#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/color.h"
#include "platform/render/shape_types.h"
#include "platform/render/texture.h"

namespace plat {

class Renderer;

enum class FontStyle : uint8_t { Regular, Bold };

// The nine anchor points of a text's region.
enum class TextAnchor : uint8_t {
    TopLeft,
    TopCenter,
    TopRight,
    LeftCenter,
    Center,
    RightCenter,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

// One character of a text as the font draws it.
struct Glyph {
    char32_t codePoint = 0;
    // Atlas page and pixel rectangle of the bitmap on it; page -1 (and a zero
    // rectangle) when the character has no pixels (space, line feed, control).
    int page = -1;
    int x = 0, y = 0, w = 0, h = 0;
    // From the pen position (left end of the line, at the top of the line) to
    // the top-left corner of the bitmap.
    float offsetX = 0.0f, offsetY = 0.0f;
    // How far the pen moves right after the character (whole pixels).
    float advance = 0.0f;
};

// A font of a pixel size and a style: the Latin face (DejaVu Sans) with a
// Japanese face (IPAGothic) used per character when the Latin face lacks it;
// both found through fontconfig, with whatever fontconfig matches when they are
// missing. Characters neither face has draw the Latin face's missing-glyph box.
//
// Texts are laid out in lines (U+000A starts a new line, Height() further
// down); characters follow each other by their advances, without kerning, so
// a drawn text matches the advances its glyphs report. U+000D and other
// control characters have no pixels and no advance, a tab is four spaces.
//
// A Font is a cheap handle: copies share the faces and the glyph cache. Use on
// the program thread only. Glyph rasterising needs no GL; drawing does.
class Font {
public:
    static constexpr int kMinSize = 1;
    static constexpr int kMaxSize = 256;

    // An empty font: no faces, height 0, draws nothing.
    Font();
    // Size in pixels (FreeType pixel size), clamped to kMinSize..kMaxSize.
    explicit Font(int size, FontStyle style = FontStyle::Regular);
    ~Font();
    Font(const Font&);
    Font& operator=(const Font&);

    // False for an empty font or when no face could be loaded.
    bool IsValid() const;
    int Size() const;
    FontStyle Style() const;
    // Line height in pixels (ascender + descender of the Latin face).
    int Height() const;
    // Distance from the top of a line to its baseline.
    int Ascender() const;

    // The glyph of a character, rasterised into the cache on first use.
    Glyph GetGlyph(char32_t codePoint) const;
    // One glyph per character, in order (line feeds included).
    std::vector<Glyph> GetGlyphs(std::u32string_view text) const;

    // The text's layout box with its `anchor` point at pos: as wide as its
    // widest line, Height() times its line count high.
    RectF Region(std::u32string_view text, const Vec2& pos, TextAnchor anchor = TextAnchor::TopLeft) const;
    // The box around the text's drawn pixels when drawn the same way (zero size
    // at the region's top-left when nothing shows).
    RectF BoundingBox(std::u32string_view text, const Vec2& pos,
                      TextAnchor anchor = TextAnchor::TopLeft) const;
    // Draws the text (the region's top-left corner rounded to whole pixels) and
    // returns its region.
    RectF Draw(Renderer& r, std::u32string_view text, const Vec2& pos, TextAnchor anchor,
               const ColorF& color) const;
    RectF Draw(Renderer& r, std::u32string_view text, const Vec2& pos, const ColorF& color) const {
        return Draw(r, text, pos, TextAnchor::TopLeft, color);
    }

    // Draws one glyph with its pen at `pen` (the left end of the line, at the
    // top of the line), as Draw would place it. Nothing for a glyph without pixels.
    void DrawGlyph(Renderer& r, const Glyph& g, const Vec2& pen, const ColorF& color) const;

    // The glyph cache: pages and their textures (the texture needs GL; null
    // for a bad page). Exposed for the toolkit's own glyph drawing and tests.
    int PageCount() const;
    const Texture* PageTexture(int page) const;
    // UV rectangle of a glyph's bitmap on its page's texture.
    UVRect GlyphUV(const Glyph& g) const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// A font and a text together, as the toolkit keeps them for its captions.
class DrawableText {
public:
    DrawableText() = default;
    DrawableText(const Font& font, std::u32string text) : font_(font), text_(std::move(text)) {}

    const Font& GetFont() const { return font_; }
    const std::u32string& Text() const { return text_; }
    void SetText(std::u32string text) { text_ = std::move(text); }

    RectF Region(const Vec2& pos, TextAnchor anchor = TextAnchor::TopLeft) const {
        return font_.Region(text_, pos, anchor);
    }
    RectF BoundingBox(const Vec2& pos, TextAnchor anchor = TextAnchor::TopLeft) const {
        return font_.BoundingBox(text_, pos, anchor);
    }
    RectF Draw(Renderer& r, const Vec2& pos, TextAnchor anchor, const ColorF& color) const {
        return font_.Draw(r, text_, pos, anchor, color);
    }
    // Advance of each character.
    std::vector<float> Advances() const;

private:
    Font font_;
    std::u32string text_;
};

}  // namespace plat
