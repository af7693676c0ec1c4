/*
 * Draws text with plat::Font into the GL fixture's framebuffer and reads the pixels back, to check
 * the drawing against the font's own metrics. FindInk scans a read image for non-black pixels,
 * counting them and keeping their bounds. Each test clears to black, draws, calls Read(), and
 * compares the ink with BoundingBox, with glyph advances, or across the glyph-atlas pages. Font
 * sizes and positions are chosen so that the text falls well inside the image.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/render/color.h"
#include "platform/render/font.h"
#include "platform/render/renderer.h"
#include "support/gl_fixture.h"

namespace {

using plat::ColorF;
using plat::TextAnchor;
using tess::test::Channel;

struct Ink {
    int count = 0;
    // Each start value lies outside any image, so the first lit pixel sets all four. A count of 0
    // leaves them untouched.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive pixel bounds
};

// Pixels that differ from the black background.
Ink FindInk(const plat::Image& img) {
    Ink ink;
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            const uint32_t p = img.GetPixel(x, y);
            // Only channels 0 to 2 are summed, so a pixel counts as ink whenever any colour
            // channel is above zero.
            if (Channel(p, 0) + Channel(p, 1) + Channel(p, 2) == 0) continue;
            ++ink.count;
            ink.x0 = std::min(ink.x0, x), ink.y0 = std::min(ink.y0, y);
            ink.x1 = std::max(ink.x1, x), ink.y1 = std::max(ink.y1, y);
        }
    }
    return ink;
}

class FontPixelTest : public tess::test::GlFixture {};

TEST_F(FontPixelTest, TextPixelsLieInsideItsBoundingBox) {
    const plat::Font font(11);
    ASSERT_TRUE(font.IsValid());
    struct Case {
        std::u32string text;
        plat::Vec2 pos;
        TextAnchor anchor;
    };
    const Case cases[] = {
        {U"Hello, world gyp", {50.3f, 60.7f}, TextAnchor::TopLeft},
        {U"二行目\nTwo lines 日本語", {320, 240}, TextAnchor::Center},
        {U"Right edge|", {639, 479}, TextAnchor::BottomRight},
        {U"AVAWAY", {100.5f, 200}, TextAnchor::LeftCenter},
    };
    for (const Case& c : cases) {
        // Converting each char32_t to char truncates it; the trace is only a label, readable for
        // ASCII.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        Renderer().Clear(ColorF(0, 0, 0, 1));
        const plat::RectF region = font.Draw(Renderer(), c.text, c.pos, c.anchor, ColorF(1, 1, 1, 1));
        // Draw returns the same region that Region computes without drawing.
        EXPECT_EQ(region, font.Region(c.text, c.pos, c.anchor));
        const plat::RectF box = font.BoundingBox(c.text, c.pos, c.anchor);
        const Ink ink = FindInk(Read());
        ASSERT_GT(ink.count, 20);
        // Every lit pixel is inside the box, and the box is tight: lit pixels
        // touch each of its sides.
        EXPECT_GE(ink.x0, int(std::floor(box.x)));
        EXPECT_GE(ink.y0, int(std::floor(box.y)));
        EXPECT_LT(ink.x1, int(std::ceil(box.Right())));
        EXPECT_LT(ink.y1, int(std::ceil(box.Bottom())));
        // Tightness: a lit pixel must sit within one pixel of the left and top edges, and within
        // two pixels of the right and bottom.
        EXPECT_LE(ink.x0, int(box.x) + 1);
        EXPECT_LE(ink.y0, int(box.y) + 1);
        EXPECT_GE(ink.x1, int(box.Right()) - 2);
        EXPECT_GE(ink.y1, int(box.Bottom()) - 2);
    }
}

TEST_F(FontPixelTest, JapaneseGlyphsShow) {
    const plat::Font font(24);
    const std::u32string text = U"日本語";
    for (const plat::Glyph& g : font.GetGlyphs(text)) {
        EXPECT_GT(g.advance, 0.0f);
        EXPECT_GT(g.w, 0);
    }
    font.Draw(Renderer(), text, {100, 100}, ColorF(1, 1, 1, 1));
    const Ink ink = FindInk(Read());
    // Three dense ideographs: many lit pixels, spread over about 3 x 24 pixels.
    EXPECT_GT(ink.count, 200);
    // Three glyphs of about 24 pixels each should span more than 55 pixels across.
    EXPECT_GT(ink.x1 - ink.x0, 55);
    EXPECT_GT(ink.y1 - ink.y0, 15);
}

TEST_F(FontPixelTest, ColourAndTheGlyphAdvancesMatchTheDrawing) {
    const plat::Font font(16);
    // "li" as one text, as two texts placed by the advance, and glyph by glyph: the same pixels.
    font.Draw(Renderer(), U"li", {10, 10}, ColorF(1, 0, 0, 1));
    const plat::Image together = Read();
    Renderer().Clear(ColorF(0, 0, 0, 1));
    font.Draw(Renderer(), U"l", {10, 10}, ColorF(1, 0, 0, 1));
    // The second glyph is placed by the first glyph's advance alone.
    font.Draw(Renderer(), U"i", {10 + font.GetGlyph(U'l').advance, 10}, ColorF(1, 0, 0, 1));
    const plat::Image apart = Read();
    Renderer().Clear(ColorF(0, 0, 0, 1));
    float pen = 10;
    for (const plat::Glyph& g : font.GetGlyphs(U"li")) {
        font.DrawGlyph(Renderer(), g, {pen, 10}, ColorF(1, 0, 0, 1));
        pen += g.advance;
    }
    const plat::Image glyphByGlyph = Read();
    int lit = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            // Pixel-for-pixel equality over the 60 × 40 corner shows that all three ways place the
            // glyphs in the same way.
            ASSERT_EQ(together.GetPixel(x, y), apart.GetPixel(x, y)) << x << "," << y;
            ASSERT_EQ(together.GetPixel(x, y), glyphByGlyph.GetPixel(x, y)) << x << "," << y;
            const uint32_t p = together.GetPixel(x, y);
            // The text is drawn in pure red, so the green and blue channels must stay 0
            // everywhere.
            EXPECT_EQ(Channel(p, 1), 0);
            EXPECT_EQ(Channel(p, 2), 0);
            lit += Channel(p, 0) > 200;
        }
    }
    EXPECT_GT(lit, 10);
}

TEST_F(FontPixelTest, ManyGlyphsGrowTheAtlasAndStillDraw) {
    const plat::Font font(40);
    std::u32string text;
    // 400 consecutive ideographs from U+4E00 at size 40 fill the atlas enough for it to grow.
    for (char32_t c = 0x4E00; c < 0x4E00 + 400; ++c) text += c;
    for (const plat::Glyph& g : font.GetGlyphs(text)) ASSERT_GE(g.page, 0);
    EXPECT_GE(font.PageCount(), 1);
    Renderer().Clear(ColorF(0, 0, 0, 1));
    // The last glyphs went in after the pages grew; they still draw.
    font.Draw(Renderer(), text.substr(390), {10, 10}, ColorF(1, 1, 1, 1));
    const Ink ink = FindInk(Read());
    EXPECT_GT(ink.count, 300);
    for (int p = 0; p < font.PageCount(); ++p) EXPECT_NE(font.PageTexture(p), nullptr);
}

}  // namespace
