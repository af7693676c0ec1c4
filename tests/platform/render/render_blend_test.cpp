/*
 * Draws solid rectangles into small render textures under each blend kind and reads the pixels
 * back, comparing them with colours worked out by hand. Each draw goes through the fixture's
 * Renderer(): bind a target, set the blend, fill, read, then bind nullptr again so later drawing
 * goes to the scene. The tests also check that destination alpha survives the non-opaque kinds,
 * and that a blend set before a draw governs that draw even when the state changes before the
 * queued draw is drawn.
 */
#include <gtest/gtest.h>

#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "support/gl_fixture.h"

namespace {

using plat::BlendState;
using plat::PackRGBA;
using tess::test::ColorNear;
using tess::test::ColorText;

// Two triangles covering (x, y, w, h) in one colour.
using tess::test::FillRect;

// One row of the table: dst is the colour the target is cleared to, src the fill colour, expected
// the pixel after the fill.
struct BlendCase {
    const char* name;
    BlendState state;
    uint32_t dst;
    uint32_t src;
    uint32_t expected;
};

class BlendTest : public tess::test::GlFixture {};

TEST_F(BlendTest, EachKindOnAKnownDestination) {
    // Worked alpha case: a = 128/255 ≈ 0.502, so red is 255 × 0.502 ≈ 128 and blue 255 × 0.498 ≈
    // 127; darkening gives green 200 × (1 − 128/255) ≈ 100.
    const BlendCase cases[] = {
        // src * a + dst * (1 - a); destination alpha kept.
        {"alpha", BlendState::Alpha(), PackRGBA(0, 0, 255, 255), PackRGBA(255, 0, 0, 128),
         PackRGBA(128, 0, 127, 255)},
        {"alpha on translucent target keeps its alpha", BlendState::Alpha(), PackRGBA(0, 0, 0, 100),
         PackRGBA(255, 255, 255, 255), PackRGBA(255, 255, 255, 100)},
        {"additive", BlendState::Additive(), PackRGBA(100, 100, 100, 255), PackRGBA(100, 50, 25, 255),
         PackRGBA(200, 150, 125, 255)},
        {"additive saturates", BlendState::Additive(), PackRGBA(200, 200, 200, 255),
         PackRGBA(100, 100, 0, 255), PackRGBA(255, 255, 200, 255)},
        // dst * (1 - src): nothing is subtracted.
        {"darkening", BlendState::Darken(), PackRGBA(200, 200, 200, 255), PackRGBA(255, 128, 0, 255),
         PackRGBA(0, 100, 200, 255)},
        {"darkening ignores source alpha", BlendState::Darken(), PackRGBA(200, 200, 200, 255),
         PackRGBA(255, 128, 0, 0), PackRGBA(0, 100, 200, 255)},
        // Blending off: the source replaces all four channels.
        {"opaque", BlendState::Opaque(), PackRGBA(200, 200, 200, 255), PackRGBA(10, 20, 30, 128),
         PackRGBA(10, 20, 30, 128)},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new 4x4 target per case, cleared to dst, so no case sees another case's pixels.
        plat::RenderTexture target(4, 4, plat::ColorF::FromRGBA8(c.dst));
        Renderer().SetRenderTarget(&target);
        Renderer().SetBlend(c.state);
        FillRect(Renderer(), 0, 0, 4, 4, c.src);
        const plat::Image out = Read();
        Renderer().SetRenderTarget(nullptr);
        ASSERT_FALSE(out.IsEmpty());
        // Pixel (1,1) lies inside the fill; the tolerance of 1 absorbs rounding such as 127.5.
        EXPECT_TRUE(ColorNear(out.GetPixel(1, 1), c.expected, 1))
            << ColorText(out.GetPixel(1, 1)) << " expected " << ColorText(c.expected);
    }
}

TEST_F(BlendTest, OpaqueTargetKeepsAlphaOneAfterTranslucentDraws) {
    plat::RenderTexture target(8, 8, plat::ColorF(0, 0, 0, 1));
    Renderer().SetRenderTarget(&target);
    for (const BlendState& s : {BlendState::Default2D(), BlendState::Additive(), BlendState::Darken()}) {
        Renderer().SetBlend(s);
        // Three translucent white fills per kind; alpha must still read 255 afterwards, since each
        // of these kinds is expected to keep destination alpha.
        for (int i = 0; i < 3; ++i) FillRect(Renderer(), 0, 0, 8, 8, PackRGBA(255, 255, 255, 64));
    }
    const plat::Image out = Read();
    Renderer().SetRenderTarget(nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(tess::test::Channel(out.GetPixel(x, y), 3), 255) << x << "," << y;
}

TEST_F(BlendTest, StateStaysUntilSetAgainAndFlushesOnChange) {
    plat::RenderTexture target(4, 1, plat::ColorF(0.5f, 0.5f, 0.5f, 1));
    Renderer().SetRenderTarget(&target);
    Renderer().SetBlend(BlendState::Additive());
    EXPECT_EQ(Renderer().GetBlend(), BlendState::Additive());
    // Same look, two rects: the additive state applies to the first even though
    // the state changes before the queue is drawn.
    FillRect(Renderer(), 0, 0, 2, 1, PackRGBA(64, 0, 0, 255));
    Renderer().SetBlend(BlendState::Opaque());
    FillRect(Renderer(), 2, 0, 2, 1, PackRGBA(64, 0, 0, 255));
    const plat::Image out = Read();
    Renderer().SetRenderTarget(nullptr);
    // Left pixel: grey 128 plus 64 red under additive gives (192, 128, 128). The right pixel is
    // replaced outright by the opaque fill.
    EXPECT_TRUE(ColorNear(out.GetPixel(0, 0), PackRGBA(192, 128, 128, 255), 1))
        << ColorText(out.GetPixel(0, 0));
    EXPECT_TRUE(ColorNear(out.GetPixel(3, 0), PackRGBA(64, 0, 0, 255), 1)) << ColorText(out.GetPixel(3, 0));
}

}  // namespace
