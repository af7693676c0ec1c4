/*
 * Draws each shape helper through the GL fixture's renderer, reads the frame back as an image, and
 * checks single pixels and counts of red pixels against numbers worked out from each shape's
 * geometry. Every test draws first and then calls Read, so all drawing is issued before the
 * read-back. Pixels nothing touched read as opaque black. Where a test reuses the frame for a
 * second shape, it clears it to that black first. The last test checks that mixed shapes between
 * two flushes go out as one draw call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/color.h"
#include "platform/render/polygon.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/shapes.h"
#include "platform/render/texture.h"
#include "support/gl_fixture.h"

namespace {

using plat::ColorF;
using plat::PackRGBA;
using tess::test::Channel;
using tess::test::ColorText;

// Opaque red, so a fully covered pixel reads 255 in the red channel and an untouched one reads 0.
const ColorF kRedF(1, 0, 0, 1);

// Adds red-channel helpers to the GL fixture, which supplies Renderer() and Read().
class ShapesPixelTest : public tess::test::GlFixture {
protected:
    // Channel 0 is red, the first component given to both PackRGBA and ColorF.
    int Red(const plat::Image& img, int x, int y) { return Channel(img.GetPixel(x, y), 0); }
    // Pixels of a rectangle whose red channel is above the threshold.
    int CountRed(const plat::Image& img, int x0, int y0, int x1, int y1, int threshold = 127) {
        int n = 0;
        // The rectangle is half-open, so x1 and y1 are excluded. The default threshold counts only
        // pixels above about half of 255, which keeps faint anti-aliased edge pixels out of the
        // count.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Red(img, x, y) > threshold;
        return n;
    }
};

TEST_F(ShapesPixelTest, RoundedFrameCoversItsRingOnly) {
    // A 200 x 100 rectangle at (100, 100) with corner radius 10 and a band of 2. The checks below
    // place the band inside the rectangle's edge: rows 100 and 101 at the top, and row 199 at the
    // bottom.
    plat::DrawRoundRectFrame(Renderer(), {{100, 100, 200, 100}, 10}, 2, 0, kRedF);
    const plat::Image img = Read();
    ASSERT_FALSE(img.IsEmpty());
    // Straight edges: two rows/columns inside the rectangle.
    for (int x : {130, 200, 270}) {
        EXPECT_EQ(Red(img, x, 100), 255) << x;
        EXPECT_EQ(Red(img, x, 101), 255) << x;
        EXPECT_EQ(Red(img, x, 102), 0) << x;
        EXPECT_EQ(Red(img, x, 99), 0) << x;
        EXPECT_EQ(Red(img, x, 199), 255) << x;
        EXPECT_EQ(Red(img, x, 197), 0) << x;
    }
    // Columns 100 and 299 are the first and last columns of the 200-wide rectangle.
    EXPECT_EQ(Red(img, 100, 150), 255);
    EXPECT_EQ(Red(img, 299, 150), 255);
    EXPECT_EQ(Red(img, 200, 150), 0) << "inside stays clear";
    // Rounded corners: the square corner stays clear, the arc's middle is drawn.
    EXPECT_EQ(Red(img, 100, 100), 0);
    EXPECT_EQ(Red(img, 299, 199), 0);
    EXPECT_EQ(Red(img, 103, 103), 255);  // on the arc at 45 degrees, r = 10 around (110, 110)
    // The ring has the area of its band: perimeter * 2 less the cut corners.
    const int n = CountRed(img, 90, 90, 310, 210);
    // The perimeter is 2 * (2 * 200 + 2 * 100) = 1200, and the rest of the expression takes off 4
    // * 4 and 30, giving 1154. The tolerance of 40 absorbs arc pixels whose partial coverage lands
    // either side of the threshold.
    EXPECT_NEAR(n, 2 * (2 * 200 + 2 * 100) - 4 * 4 - 30, 40);
}

TEST_F(ShapesPixelTest, HalfPixelFrameShowsHalfStrong) {
    // A half-pixel band along the top edge covers half of row 50. Its red should therefore land
    // near 128, and the bounds 96..160 allow for blending and rounding.
    plat::DrawRoundRectFrame(Renderer(), {{50, 50, 40, 30}, 3}, 0.5f, 0, kRedF);
    const plat::Image img = Read();
    const int edge = Red(img, 70, 50);
    EXPECT_GT(edge, 96) << ColorText(img.GetPixel(70, 50));
    EXPECT_LT(edge, 160);
    EXPECT_EQ(Red(img, 70, 52), 0);
    EXPECT_EQ(Red(img, 70, 49), 0);
}

TEST_F(ShapesPixelTest, RectFrameInnerAndOuter) {
    // Bands of 1 and 2: the checks show the frame reaching 2 pixels outside and 1 inside the 40 x
    // 40 square. The outside spans 18..61, which is 44 wide; the untouched hole spans 21..58,
    // which is 38 wide. That gives 1936 - 1444 = 492 pixels.
    plat::DrawRectFrame(Renderer(), {20, 20, 40, 40}, 1, 2, kRedF);
    const plat::Image img = Read();
    EXPECT_EQ(CountRed(img, 0, 0, 100, 100), 44 * 44 - 38 * 38);
    EXPECT_EQ(Red(img, 18, 18), 255);
    EXPECT_EQ(Red(img, 20, 30), 255);
    EXPECT_EQ(Red(img, 21, 30), 0);
    EXPECT_EQ(Red(img, 17, 30), 0);
}

TEST_F(ShapesPixelTest, ShadowIsSolidInsideAndFadesOutside) {
    // Blur 20, spread 4, no offset. The spread edge is at 200 - 4 = 196. Solid red starts blur / 2
    // = 10 inside it, at 206, and the fade ends 10 outside it, at 186.
    plat::DrawRectShadow(Renderer(), {200, 200, 100, 60}, {0, 0}, 20, 4, kRedF);
    const plat::Image img = Read();
    EXPECT_EQ(Red(img, 250, 230), 255);  // centre
    EXPECT_EQ(Red(img, 207, 230), 255) << "solid from half the blur inside the spread edge";
    const int band = Red(img, 196, 230);  // on the spread edge (4 outside the rectangle): about half
    EXPECT_GT(Red(img, 201, 230), band);
    EXPECT_GT(band, 90);
    EXPECT_LT(band, 170);
    EXPECT_LT(Red(img, 188, 230), band) << "fading outwards";
    EXPECT_EQ(Red(img, 184, 230), 0) << "beyond spread + blur / 2";
    // y 175 is 25 above the top edge, beyond 4 + 10.
    EXPECT_EQ(Red(img, 250, 175), 0);
    // Corners are rounded by the blur: the diagonal fades sooner.
    EXPECT_LT(Red(img, 190, 190), Red(img, 190, 230));
}

TEST_F(ShapesPixelTest, RoundedShadowAndFillAndOffset) {
    // The blue shadow has no blur or spread and is drawn first, so the red fill covers it. It
    // shows only where the offset (6, 8) pushes it past the fill. For example, (183, 345) is
    // inside 106..185 x 308..347 but outside the fill's 100..179 x 300..339.
    plat::DrawRoundRectShadow(Renderer(), {{100, 300, 80, 40}, 5}, {6, 8}, 0, 0, ColorF(0, 0, 1, 1));
    plat::DrawRoundRect(Renderer(), {{100, 300, 80, 40}, 5}, kRedF);
    const plat::Image img = Read();
    EXPECT_EQ(img.GetPixel(140, 320), PackRGBA(255, 0, 0, 255));
    EXPECT_EQ(img.GetPixel(183, 345), PackRGBA(0, 0, 255, 255)) << "shadow moved by the offset";
    EXPECT_EQ(img.GetPixel(100, 300), PackRGBA(0, 0, 0, 255)) << "rounded corner";
}

TEST_F(ShapesPixelTest, ConcavePolygonFillsOnlyItsInside) {
    // A 60 x 60 square with a notch 20 wide cut up from the bottom edge to y 20. The expected area
    // is 3600 - 20 * 40 = 2800.
    const plat::Polygon u(
        std::vector<plat::Vec2>{{0, 0}, {60, 0}, {60, 60}, {40, 60}, {40, 20}, {20, 20}, {20, 60}, {0, 60}});
    plat::DrawPolygon(Renderer(), u, {100, 100}, kRedF);
    const plat::Image img = Read();
    EXPECT_EQ(Red(img, 110, 150), 255);
    EXPECT_EQ(Red(img, 150, 150), 255);
    EXPECT_EQ(Red(img, 130, 110), 255);
    EXPECT_EQ(Red(img, 130, 150), 0) << "the notch";
    EXPECT_EQ(Red(img, 130, 121), 0);
    EXPECT_EQ(CountRed(img, 90, 90, 170, 170), 60 * 60 - 20 * 40);

    // The toolkit's mouse arrow, filled at (100, 300): within x 100..109, y 300..316.
    Renderer().Clear(ColorF(0, 0, 0, 1));
    const plat::Polygon arrow(
        std::vector<plat::Vec2>{{0, 0}, {9, 9}, {9, 10}, {6, 10}, {7, 16}, {6, 16}, {3, 11}, {0, 13}});
    plat::DrawPolygon(Renderer(), arrow, {100, 300}, kRedF);
    const plat::Image a = Read();
    // The three empty strips to the left, right and below bound the arrow to columns 100..109 and
    // rows 300..316.
    EXPECT_EQ(CountRed(a, 90, 290, 100, 330), 0);
    EXPECT_EQ(CountRed(a, 110, 290, 130, 330), 0);
    EXPECT_EQ(CountRed(a, 90, 317, 130, 330), 0);
    // (2, 302) is where the tip would land with no x offset, and it must stay clear.
    EXPECT_EQ(Red(a, 2, 2 + 300), 0);
    EXPECT_EQ(Red(a, 101, 305), 255);
    EXPECT_EQ(Red(a, 106, 313), 255) << "the tail";
    EXPECT_NEAR(CountRed(a, 90, 290, 130, 330), 70, 12);
}

TEST_F(ShapesPixelTest, PolygonOutlineAndRotation) {
    const plat::Polygon box(std::vector<plat::Vec2>{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}});
    // Centring on (50.5, 50.5) puts the 10-wide box's edges at 45.5 and 55.5. A 1-wide outline
    // then covers columns and rows 45 and 55 exactly, which is 4 * 11 - 4 shared corners = 40
    // pixels.
    plat::DrawPolygonFrame(Renderer(), box, {50.5f, 50.5f}, 1, kRedF);
    const plat::Image img = Read();
    EXPECT_EQ(Red(img, 45, 50), 255);
    EXPECT_EQ(Red(img, 55, 52), 255);
    EXPECT_EQ(Red(img, 50, 50), 0);
    EXPECT_EQ(CountRed(img, 30, 30, 70, 70), 40);

    // A thin bar turned a quarter round stands upright.
    Renderer().Clear(ColorF(0, 0, 0, 1));
    const std::vector<plat::Vec2> bar = {{-10, -1}, {10, -1}, {10, 1}, {-10, 1}};
    // Turned, the 20 x 2 bar spans about y 190..210 around x 200. So (200, 192) is covered, and
    // (192, 200), which the unturned bar would cover, stays clear.
    plat::DrawPolygon(Renderer(), plat::Polygon(bar, 1.570795), {200, 200}, kRedF);
    const plat::Image r = Read();
    EXPECT_EQ(Red(r, 200, 192), 255);
    EXPECT_EQ(Red(r, 192, 200), 0);
}

TEST_F(ShapesPixelTest, LinesSolidAndDotted) {
    plat::DrawLine(Renderer(), {10, 20.5f, 50, 20.5f}, 1, kRedF);
    plat::LineStyle dotted = plat::LineStyle::SquareDot();
    // The row pattern checked below starts at x 10 exactly with cap and alignedDot both off.
    dotted.cap = false;
    dotted.alignedDot = false;
    plat::DrawLine(Renderer(), {10, 40.5f, 50, 40.5f}, 1, kRedF, dotted);
    const plat::Image img = Read();
    EXPECT_EQ(CountRed(img, 0, 19, 60, 22), 41) << "one pixel row, capped half a pixel at both ends";
    // Dots one pixel long, one pixel apart.
    std::string row;
    for (int x = 10; x < 20; ++x) row += Red(img, x, 40) ? '#' : '.';
    EXPECT_EQ(row, "#.#.#.#.#.");
    // Forty pixels, alternating one on and one off, give 20 red pixels.
    EXPECT_EQ(CountRed(img, 0, 39, 60, 42), 20);

    // The offset moves the dots along.
    Renderer().Clear(ColorF(0, 0, 0, 1));
    // A shift of one pixel swaps dots and gaps, so x 11, 13, 15 and so on are drawn.
    dotted.dotOffset = 1.0f;
    plat::DrawLine(Renderer(), {10, 40.5f, 50, 40.5f}, 1, kRedF, dotted);
    const plat::Image moved = Read();
    row.clear();
    for (int x = 10; x < 20; ++x) row += Red(moved, x, 40) ? '#' : '.';
    EXPECT_EQ(row, ".#.#.#.#.#");
}

TEST_F(ShapesPixelTest, QuadAndCornerColours) {
    // The 20 x 20 quad gives the 400 counted below. The rectangle drawn next, at x 100..199, lies
    // outside that count window.
    plat::DrawQuad(Renderer(), {{{10, 10}, {30, 10}, {30, 30}, {10, 30}}}, kRedF);
    // The first and last corner colours are red and the middle two blue. The checks show red at
    // the left edge and blue at the right, with a blend across the 100-pixel width between them.
    plat::DrawRect(Renderer(), {100, 10, 100, 10}, ColorF(1, 0, 0), ColorF(0, 0, 1), ColorF(0, 0, 1),
                   ColorF(1, 0, 0));
    const plat::Image img = Read();
    EXPECT_EQ(CountRed(img, 0, 0, 50, 50), 400);
    const uint32_t left = img.GetPixel(100, 15), right = img.GetPixel(199, 15);
    EXPECT_GT(Channel(left, 0), 245);
    EXPECT_LT(Channel(left, 2), 10);
    EXPECT_LT(Channel(right, 0), 10);
    EXPECT_GT(Channel(right, 2), 245);
}

TEST_F(ShapesPixelTest, TextureRegionDrawsTheChosenTexels) {
    // Texels are laid out row by row: UV(1, 0, ...) picks index 1 (green) and UV(0, 1, ...) picks
    // index 2 (blue).
    const uint32_t px[4] = {PackRGBA(255, 0, 0, 255), PackRGBA(0, 255, 0, 255), PackRGBA(0, 0, 255, 255),
                            PackRGBA(255, 255, 255, 255)};
    const plat::Texture tex(2, 2, px);
    ASSERT_FALSE(tex.IsEmpty());
    // Nearest filtering keeps each texel one flat colour, which makes exact pixel equality hold.
    plat::SamplerState nearest;
    nearest.filter = plat::TextureFilter::Nearest;
    Renderer().SetSampler(0, nearest);
    plat::DrawTextureRegion(Renderer(), tex, {10, 10, 8, 8}, tex.UV(1, 0, 1, 1));
    // The checks put this 10 x 10 region at 35..44, centred on (40, 40). Blue times the tint (0.5,
    // 0.5, 1) is still 0, 0, 255.
    plat::DrawTextureRegionAt(Renderer(), tex, {40, 40}, 10, 10, tex.UV(0, 1, 1, 1),
                              ColorF(0.5f, 0.5f, 1, 1));
    // The whole 2 x 2 texture at (60, 60): (61, 61) is the white texel, and (62, 60) lies past its
    // width.
    plat::DrawTexture(Renderer(), tex, {60, 60});
    const plat::Image img = Read();
    EXPECT_EQ(img.GetPixel(10, 10), PackRGBA(0, 255, 0, 255));
    EXPECT_EQ(img.GetPixel(17, 17), PackRGBA(0, 255, 0, 255));
    EXPECT_EQ(img.GetPixel(18, 18), PackRGBA(0, 0, 0, 255));
    EXPECT_EQ(img.GetPixel(35, 35), PackRGBA(0, 0, 255, 255));
    EXPECT_EQ(img.GetPixel(34, 35), PackRGBA(0, 0, 0, 255));
    EXPECT_EQ(img.GetPixel(61, 61), PackRGBA(255, 255, 255, 255));
    EXPECT_EQ(img.GetPixel(62, 60), PackRGBA(0, 0, 0, 255));
}

TEST_F(ShapesPixelTest, ShapesBatchIntoOneDrawCall) {
    // Flushing first empties anything already queued, so the count covers only the loop's 150
    // draws.
    Renderer().Flush();
    Renderer().ResetDrawCallCount();
    for (int i = 0; i < 50; ++i) {
        plat::DrawRect(Renderer(), {float(i), 0, 1, 1}, kRedF);
        plat::DrawRoundRectFrame(Renderer(), {{float(i), 10, 20, 20}, 4}, 1, 0, kRedF);
        plat::DrawLine(Renderer(), {0, 50, 100, 60}, 2, kRedF, plat::LineStyle::SquareDot(float(i)));
    }
    Renderer().Flush();
    // Rectangles, rounded frames and dotted lines with different offsets must all share one batch.
    EXPECT_EQ(Renderer().DrawCallCount(), 1u);
}

}  // namespace
