// Cursor and glyph shapes drawn on the headless GL context.
#include <gtest/gtest.h>

#include <climits>

#include "gui/qel_cursor.h"
#include "platform/render/color.h"
#include "support/gl_fixture.h"
#include "support/test_colors.h"

namespace {

using tess::test::ColorNear;
using tess::test::ColorText;

// Opaque pure blue, the colour SetUp clears to, so a pixel still equal to it means nothing was
// drawn there.
constexpr uint32_t kBack = plat::PackRGBA(0, 0, 255, 255);
using tess::test::kBlack;
using tess::test::kWhite;
// Mid grey, the colour expected for glyphs drawn disabled and for the grey check glyph whether or
// not it is enabled.
constexpr uint32_t kGrey = plat::PackRGBA(128, 128, 128, 255);
using tess::test::kRed;

class QelCursorGl : public tess::test::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!system_) GTEST_SKIP() << tess::test::GlSystemError();
        // The clear colour ColorF(0, 0, 1, 1) must stay equal to kBack, or every "nothing drawn"
        // check below fails.
        Renderer().Clear(plat::ColorF(0, 0, 1, 1));
    }
    void ExpectPixel(const plat::Image& shot, int x, int y, uint32_t want, const char* what) {
        // ColorNear allows a tolerance of 2 for blending and rounding; the failure message shows
        // both the read and the wanted colour.
        EXPECT_TRUE(ColorNear(shot.GetPixel(x, y), want, 2))
            << what << " at (" << x << "," << y << "): " << ColorText(shot.GetPixel(x, y)) << " want "
            << ColorText(want);
    }
    qel::CURSOR cursor_;
};

TEST_F(QelCursorGl, MouseArrowFillsFromItsTipWithADarkOutside) {
    cursor_.Draw(Renderer(), {100, 50}, qel::GLYPH_ARROW, true);
    const plat::Image shot = Read();
    // The bounding box of white pixels in a 30 by 40 window around the tip at (100, 50) starts
    // inverted, so if no white pixel is found the expectations on it fail.
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (int y = 40; y < 80; ++y)
        for (int x = 90; x < 120; ++x)
            if (ColorNear(shot.GetPixel(x, y), kWhite, 2)) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    EXPECT_EQ(minX, 100);
    EXPECT_EQ(maxX, 108);
    // The tip row may be only partly covered, so the top of the fill may be row 50 or row 51.
    EXPECT_LE(minY, 51);
    EXPECT_GE(minY, 50);
    EXPECT_EQ(maxY, 65);
    ExpectPixel(shot, 101, 55, kWhite, "inside");
    ExpectPixel(shot, 99, 55, kBlack, "outline left of the fill");
    ExpectPixel(shot, 97, 55, kBack, "beyond the outline");
    ExpectPixel(shot, 100, 47, kBack, "above the tip");
}

TEST_F(QelCursorGl, CloseCrossIsGreyWhenDisabled) {
    cursor_.Draw(Renderer(), {200, 100}, qel::GLYPH_CLOSE, false);
    cursor_.Draw(Renderer(), {250, 100}, qel::GLYPH_CLOSE, true);
    const plat::Image shot = Read();
    ExpectPixel(shot, 196, 96, kGrey, "disabled arm");
    ExpectPixel(shot, 203, 103, kGrey, "disabled arm");
    ExpectPixel(shot, 200, 95, kBack, "between the arms");
    ExpectPixel(shot, 246, 96, kBlack, "enabled arm");
}

TEST_F(QelCursorGl, KindsWithoutShapeDrawNothing) {
    // Kinds 0, 20 and 21 and values far out of range must all draw nothing; the check samples
    // every third pixel of an 80 by 80 square around (320, 240).
    for (int kind : {0, 20, 21, -1, INT_MIN, INT_MAX}) cursor_.Draw(Renderer(), {320, 240}, kind, true);
    const plat::Image shot = Read();
    for (int y = 200; y < 280; y += 3)
        for (int x = 280; x < 360; x += 3) ASSERT_EQ(shot.GetPixel(x, y), kBack) << x << "," << y;
}

TEST_F(QelCursorGl, GlyphColours) {
    // Through the current renderer, as the components draw them.
    ASSERT_EQ(plat::Renderer::Current(), &Renderer());
    // Draw without a renderer argument goes to plat::Renderer::Current(), which the assertion
    // above ties to the fixture's renderer.
    cursor_.Draw({40, 200}, qel::GLYPH_SQUARE, true);
    cursor_.Draw({80, 200}, qel::GLYPH_CHECK_GREY, true);
    cursor_.Draw({120, 200}, qel::GLYPH_TRIANGLE_UP_WHITE, false);
    cursor_.Draw({160, 200}, qel::GLYPH_DIAMOND_RED, false);
    cursor_.Draw({200, 200}, qel::GLYPH_MAXIMISE, true);
    cursor_.Draw({240, 200}, qel::GLYPH_UP, false);
    cursor_.Draw({280, 200}, qel::GLYPH_ARROW_BOX, true);
    const plat::Image shot = Read();
    ExpectPixel(shot, 40, 200, kBlack, "filled square");
    ExpectPixel(shot, 77, 205, kGrey, "grey check whatever enabled says");
    ExpectPixel(shot, 120, 200, kWhite, "white triangle");
    ExpectPixel(shot, 160, 200, kRed, "red diamond");
    ExpectPixel(shot, 200, 200, kBack, "maximise box is not filled");
    // The outline may land on column 194 or 195, so either one being black is accepted.
    EXPECT_TRUE(ColorNear(shot.GetPixel(194, 200), kBlack, 2) ||
                ColorNear(shot.GetPixel(195, 200), kBlack, 2))
        << "maximise box outline: " << ColorText(shot.GetPixel(194, 200)) << " "
        << ColorText(shot.GetPixel(195, 200));
    ExpectPixel(shot, 240, 201, kGrey, "disabled up arrow");
    ExpectPixel(shot, 287, 217, kWhite, "box under the arrow");
    ExpectPixel(shot, 283, 218, kBlack, "box outline");
    ExpectPixel(shot, 281, 205, kWhite, "arrow over the box");
}

}  // namespace
