/*
 * Tests plat::Font's metrics, glyph cache, layout and anchoring, then the font-file lookup and
 * FontFace loading, and finally GlyphAtlas on its own. Layout is checked through Region, the box
 * built from advances and line height, and BoundingBox, the box of the actual ink. FontFace is fed
 * missing, broken and out-of-range inputs, which must give closed faces that render nothing. The
 * atlas tests insert bitmaps directly and read them back from the page images to check placement,
 * growth, paging and refusals.
 */
#include "platform/render/font.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/render/font_face.h"
#include "platform/render/glyph_atlas.h"

namespace {

using plat::Font;
using plat::TextAnchor;

const Font& Font11() {
    // The function-local static is built once on first use and then shared by every test. Glyphs
    // cached by one test stay cached for the next.
    static const Font font(11);
    return font;
}

TEST(Font, SizeStyleAndHeight) {
    const Font& f = Font11();
    ASSERT_TRUE(f.IsValid()) << "no font face found through fontconfig";
    EXPECT_EQ(f.Size(), 11);
    EXPECT_EQ(f.Style(), plat::FontStyle::Regular);
    // For size 11 the line height must lie between 11 and 20 pixels.
    EXPECT_GE(f.Height(), 11);
    EXPECT_LE(f.Height(), 20);
    EXPECT_GT(f.Ascender(), 0);
    EXPECT_LT(f.Ascender(), f.Height());

    const Font big(40, plat::FontStyle::Bold);
    EXPECT_TRUE(big.IsValid());
    EXPECT_EQ(big.Style(), plat::FontStyle::Bold);
    EXPECT_GT(big.Height(), f.Height() * 3);
    EXPECT_GT(big.GetGlyph(U'W').advance, f.GetGlyph(U'W').advance * 3);

    // Sizes out of range are clamped, not refused.
    EXPECT_EQ(Font(0).Size(), Font::kMinSize);
    EXPECT_EQ(Font(100000).Size(), Font::kMaxSize);
}

TEST(Font, LatinAndJapaneseGlyphsHavePixelsAndAdvances) {
    const Font& f = Font11();
    for (char32_t c : std::u32string(U"Ag日本語テスト漢")) {
        SCOPED_TRACE(int(c));
        const plat::Glyph g = f.GetGlyph(c);
        EXPECT_EQ(g.codePoint, c);
        EXPECT_GT(g.advance, 0.0f);
        EXPECT_GE(g.page, 0);
        EXPECT_GT(g.w, 0);
        EXPECT_GT(g.h, 0);
        // The bitmap sits on the line: within a few pixels of the line box.
        EXPECT_GE(g.offsetY, -3.0f);
        EXPECT_LE(g.offsetY + float(g.h), float(f.Height()) + 3.0f);
    }
    // Wide characters are about as wide as the font is high.
    EXPECT_GE(f.GetGlyph(U'日').advance, 9.0f);
    // The cache gives the same glyph again.
    const plat::Glyph a = f.GetGlyph(U'日'), b = f.GetGlyph(U'日');
    // A second lookup returns the same atlas position and page as the first, so it comes from the
    // cache.
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.page, b.page);
}

TEST(Font, ControlCharactersSpaceAndTab) {
    const Font& f = Font11();
    const plat::Glyph space = f.GetGlyph(U' ');
    EXPECT_GT(space.advance, 0.0f);
    // Page -1 means the glyph has no bitmap; a space only advances.
    EXPECT_EQ(space.page, -1);
    // A tab advances exactly four spaces.
    EXPECT_EQ(f.GetGlyph(U'\t').advance, 4 * space.advance);
    // Line breaks and the other listed control characters advance 0 and have no bitmap.
    for (char32_t c : {U'\n', U'\r', char32_t(26), char32_t(0), char32_t(0x85)}) {
        const plat::Glyph g = f.GetGlyph(c);
        EXPECT_EQ(g.advance, 0.0f) << int(c);
        EXPECT_EQ(g.page, -1) << int(c);
    }
    // Characters no face has still advance (the missing-glyph box), and code
    // points beyond Unicode do not break anything.
    EXPECT_GT(f.GetGlyph(char32_t(0x10FFFD)).advance, 0.0f);
    (void)f.GetGlyph(char32_t(0xFFFFFFFF));
}

TEST(Font, RegionFollowsAdvancesWithoutKerningAndLines) {
    const Font& f = Font11();
    const std::u32string text = U"AVAWAY To 日本";
    float sum = 0.0f;
    for (const plat::Glyph& g : f.GetGlyphs(text)) sum += g.advance;
    const plat::RectF r = f.Region(text, {0, 0});
    // Exact equality: the width is the plain sum of advances, with no kerning between pairs such
    // as "AV".
    EXPECT_EQ(r.w, sum);
    EXPECT_EQ(r.h, float(f.Height()));

    // Trace: "AB\nC\n" splits into "AB", "C" and an empty last line, so the height is 3 lines. The
    // width is that of the widest line, "AB".
    const plat::RectF two = f.Region(U"AB\nC\n", {10, 20});
    EXPECT_EQ(two.x, 10.0f);
    EXPECT_EQ(two.y, 20.0f);
    EXPECT_EQ(two.w, f.GetGlyph(U'A').advance + f.GetGlyph(U'B').advance);
    EXPECT_EQ(two.h, 3.0f * float(f.Height()));

    // Empty text is still one line high.
    const plat::RectF empty = f.Region(U"", {5, 6});
    EXPECT_EQ(empty.w, 0.0f);
    EXPECT_EQ(empty.h, float(f.Height()));
}

TEST(Font, NineAnchors) {
    const Font& f = Font11();
    const std::u32string text = U"Anchor\ntext";
    const plat::RectF base = f.Region(text, {0, 0});
    const float w = base.w, h = base.h;
    struct Case {
        TextAnchor anchor;
        float dx, dy;  // the anchor point inside the region
    };
    // dx and dy place the anchor point within the region. For example, Center at (100, 50) puts
    // the region's corner at (100 − w/2, 50 − h/2).
    const Case cases[] = {
        {TextAnchor::TopLeft, 0, 0},        {TextAnchor::TopCenter, w / 2, 0},
        {TextAnchor::TopRight, w, 0},       {TextAnchor::LeftCenter, 0, h / 2},
        {TextAnchor::Center, w / 2, h / 2}, {TextAnchor::RightCenter, w, h / 2},
        {TextAnchor::BottomLeft, 0, h},     {TextAnchor::BottomCenter, w / 2, h},
        {TextAnchor::BottomRight, w, h},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.anchor));
        const plat::RectF r = f.Region(text, {100, 50}, c.anchor);
        EXPECT_FLOAT_EQ(r.x, 100 - c.dx);
        EXPECT_FLOAT_EQ(r.y, 50 - c.dy);
        EXPECT_EQ(r.w, w);
        EXPECT_EQ(r.h, h);
        // The ink box moves with the region (up to the rounding to whole pixels).
        const plat::RectF b0 = f.BoundingBox(text, {0, 0});
        const plat::RectF b = f.BoundingBox(text, {100, 50}, c.anchor);
        // The 0.51 tolerance allows for the ink box being rounded to whole pixels, while the
        // region keeps fractions.
        EXPECT_NEAR(b.x - b0.x, r.x, 0.51f);
        EXPECT_NEAR(b.y - b0.y, r.y, 0.51f);
        EXPECT_EQ(b.w, b0.w);
        EXPECT_EQ(b.h, b0.h);
    }
}

TEST(Font, BoundingBoxHugsTheInk) {
    const Font& f = Font11();
    const plat::RectF region = f.Region(U"Hg", {0, 0});
    const plat::RectF box = f.BoundingBox(U"Hg", {0, 0});
    EXPECT_GT(box.w, 0.0f);
    EXPECT_GT(box.h, 0.0f);
    EXPECT_LT(box.w, region.w + 1.0f);
    EXPECT_GT(box.y, 0.0f) << "H starts below the top of the line";
    EXPECT_GT(box.Bottom(), float(f.Ascender())) << "g reaches below the baseline";
    // A text without ink has an empty box at its region's corner.
    const plat::RectF blank = f.BoundingBox(U"   ", {7, 8});
    EXPECT_EQ(blank.w, 0.0f);
    EXPECT_EQ(blank.h, 0.0f);
    EXPECT_EQ(blank.x, 7.0f);
}

TEST(Font, EmptyFontIsHarmless) {
    // A default-constructed font has no face. Every query returns zero, empty or nullptr instead
    // of failing.
    const Font none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.Height(), 0);
    EXPECT_EQ(none.GetGlyph(U'A').advance, 0.0f);
    EXPECT_EQ(none.Region(U"abc", {1, 2}).w, 0.0f);
    EXPECT_EQ(none.PageCount(), 0);
    EXPECT_EQ(none.PageTexture(0), nullptr);
}

TEST(Font, CopiesShareTheCache) {
    const Font a(13);
    const plat::Glyph g = a.GetGlyph(U'Q');
    // The copy shares the glyph cache: the same page count, and the same atlas position for 'Q'.
    const Font b = a;
    EXPECT_EQ(b.PageCount(), a.PageCount());
    const plat::Glyph h = b.GetGlyph(U'Q');
    EXPECT_EQ(g.x, h.x);
    EXPECT_EQ(g.y, h.y);
    // DrawableText gives one advance per character, matching GetGlyph.
    const plat::DrawableText t(b, U"QQ");
    const std::vector<float> adv = t.Advances();
    ASSERT_EQ(adv.size(), 2u);
    EXPECT_EQ(adv[0], g.advance);
}

TEST(FontFace, FindsTheFacesAndSurvivesBadFiles) {
    // The lookup takes a family, a bold flag and an optional language.
    const plat::FontFile latin = plat::FindFontFile("DejaVu Sans", false);
    const plat::FontFile bold = plat::FindFontFile("DejaVu Sans", true);
    const plat::FontFile japanese = plat::FindFontFile("IPAGothic", false, "ja");
    ASSERT_FALSE(latin.IsEmpty());
    EXPECT_NE(latin.path, bold.path) << "a real bold face";
    ASSERT_FALSE(japanese.IsEmpty());
    // An unknown family still gives a face that covers the language asked for.
    const plat::FontFile other = plat::FindFontFile("No Such Family 4711", false, "ja");
    ASSERT_FALSE(other.IsEmpty());
    const plat::FontFace jaFace(other, 12, false);
    ASSERT_TRUE(jaFace.IsOpen());
    EXPECT_NE(jaFace.GlyphIndex(U'語'), 0u);

    // Missing and broken files give closed faces that render nothing.
    const std::string junk = ::testing::TempDir() + "not_a_font.ttf";
    {
        std::ofstream out(junk, std::ios::binary);
        // The file's bytes are not a valid font, so opening it must fail.
        out << "OTTO this is not a font at all";
    }
    // Four inputs: a missing path, the broken file, a real file with face index 99, and an empty
    // FontFile.
    for (const plat::FontFile& f : {plat::FontFile{"/nonexistent/font.ttf", 0}, plat::FontFile{junk, 0},
                                    plat::FontFile{latin.path, 99}, plat::FontFile{}}) {
        SCOPED_TRACE(f.path);
        const plat::FontFace face(f, 12, false);
        EXPECT_FALSE(face.IsOpen());
        EXPECT_EQ(face.GlyphIndex(U'A'), 0u);
        plat::RasterGlyph g;
        EXPECT_FALSE(face.Render(1, g));
    }
    // The temporary file is removed once the faces built from it are gone.
    std::remove(junk.c_str());

    // A glyph index past the face's glyphs fails cleanly.
    const plat::FontFace face(latin, 12, false);
    plat::RasterGlyph g;
    // Glyph index 0xFFFFFF is past the face's glyphs. Render returns false and leaves the coverage
    // empty.
    EXPECT_FALSE(face.Render(0xFFFFFF, g));
    EXPECT_TRUE(g.coverage.empty());
}

TEST(Font, BoldJapaneseIsEmboldened) {
    const Font regular(20), bold(20, plat::FontStyle::Bold);
    const plat::Glyph r = regular.GetGlyph(U'日'), b = bold.GetGlyph(U'日');
    ASSERT_GT(r.w, 0);
    // A wider bitmap for the bold style shows the strokes were thickened.
    EXPECT_GT(b.w, r.w) << "IPAGothic has no bold face: its strokes are thickened";
}

// --- the atlas on its own -------------------------------------------------

std::vector<uint8_t> Bitmap(int w, int h, uint8_t seed) {
    // Byte i is seed + 7i, wrapped to 8 bits, so the glyphs differ in content and can be told
    // apart on read-back.
    std::vector<uint8_t> b(size_t(w) * size_t(h));
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(seed + i * 7);
    return b;
}

TEST(GlyphAtlas, PacksWithoutOverlapGrowsAndPages) {
    plat::GlyphAtlas atlas;
    struct Placed {
        plat::GlyphAtlas::Slot slot;
        int w, h;
        std::vector<uint8_t> bits;
    };
    std::vector<Placed> placed;
    int maxSide = 0;
    for (int i = 0; placed.size() < 2000; ++i) {
        // Sizes cycle through widths 5 to 44 and heights 8 to 37, so the pages fill with mixed
        // shapes.
        const int w = 5 + (i * 13) % 40, h = 8 + (i * 7) % 30;
        auto bits = Bitmap(w, h, uint8_t(i));
        auto slot = atlas.Insert(w, h, bits.data(), w);
        ASSERT_TRUE(slot.has_value()) << i;
        placed.push_back({*slot, w, h, std::move(bits)});
        // maxSide records the widest page seen, to check that pages grow up to kMaxSide and no
        // further.
        maxSide = std::max(maxSide, atlas.PageImage(slot->page)->Width());
    }
    EXPECT_GE(atlas.PageCount(), 2) << "the glyphs need more than one full page";
    EXPECT_EQ(maxSide, plat::GlyphAtlas::kMaxSide);
    EXPECT_EQ(atlas.PageImage(0)->Width(), plat::GlyphAtlas::kMaxSide);

    // Every glyph still reads back where it was put (growing kept them), and no
    // two glyphs of a page overlap (padding included).
    for (size_t i = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        const plat::Image* img = atlas.PageImage(p.slot.page);
        ASSERT_NE(img, nullptr);
        ASSERT_LE(p.slot.x + p.w, img->Width());
        ASSERT_LE(p.slot.y + p.h, img->Height());
        for (int y = 0; y < p.h; y += 3) {
            for (int x = 0; x < p.w; x += 3) {
                const uint32_t px = img->GetPixel(p.slot.x + x, p.slot.y + y);
                // Coverage is stored in the top byte, which is alpha, and the colour bits are
                // always white.
                ASSERT_EQ(px >> 24, p.bits[size_t(y) * size_t(p.w) + size_t(x)]) << "glyph " << i;
                ASSERT_EQ(px & 0xFFFFFFu, 0xFFFFFFu);
            }
        }
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const Placed& q = placed[j];
            if (q.slot.page != p.slot.page) continue;
            // Each test needs a gap of at least one pixel between neighbours, because the atlas
            // pads every glyph.
            const bool apart = p.slot.x + p.w + 1 <= q.slot.x || q.slot.x + q.w + 1 <= p.slot.x ||
                               p.slot.y + p.h + 1 <= q.slot.y || q.slot.y + q.h + 1 <= p.slot.y;
            ASSERT_TRUE(apart) << i << " and " << j;
        }
    }
}

TEST(GlyphAtlas, RefusesWhatCannotFit) {
    plat::GlyphAtlas atlas;
    const std::vector<uint8_t> bits(size_t(plat::GlyphAtlas::kMaxSide) * 2, 1);
    // Width kMaxSide is refused while kMaxSide − 2 is accepted at 1025, because of padding. A zero
    // width, null bits and a stride of 3 below width 4 are all refused.
    EXPECT_FALSE(atlas.Insert(plat::GlyphAtlas::kMaxSide, 1, bits.data(), plat::GlyphAtlas::kMaxSide));
    EXPECT_FALSE(atlas.Insert(0, 4, bits.data(), 4));
    EXPECT_FALSE(atlas.Insert(4, 4, nullptr, 4));
    EXPECT_FALSE(atlas.Insert(4, 4, bits.data(), 3));
    // Refused inserts create no page, so PageImage(0) is still nullptr.
    EXPECT_EQ(atlas.PageImage(0), nullptr);
    EXPECT_EQ(atlas.PageImage(-1), nullptr);
    EXPECT_TRUE(atlas.Insert(plat::GlyphAtlas::kMaxSide - 2, 1, bits.data(), plat::GlyphAtlas::kMaxSide));
}

}  // namespace
