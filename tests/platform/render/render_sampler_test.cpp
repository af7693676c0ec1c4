/*
 * Draws textures into small render targets and reads the pixels back to check filtering,
 * addressing, sampler slot storage, texel row order, and texture creation and update. DrawStrip is
 * the usual path: it binds a fresh one-row target cleared to opaque black, turns blending off,
 * sets slot 0's sampler, draws a quad spanning u from 0 to u1 across width pixels, reads back and
 * unbinds again. The 2x1 red-then-blue texture makes each sampled texel easy to tell apart.
 */
#include <gtest/gtest.h>

#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "support/gl_fixture.h"
#include "support/test_colors.h"

namespace {

using plat::PackRGBA;
using plat::SamplerState;
using plat::TextureAddress;
using plat::TextureFilter;
using tess::test::ColorNear;
using tess::test::ColorText;

using tess::test::kRed;
constexpr uint32_t kBlue = PackRGBA(0, 0, 255, 255);
using tess::test::kWhite;

// Draws a white-tinted rect whose corners map to texture coordinates (u0, v0) through (u1, v1), as
// two triangles.
void TexturedRect(plat::Renderer& r, const plat::Texture& tex, float x, float y, float w, float h, float u0,
                  float v0, float u1, float v1) {
    const plat::Vertex2D v[4] = {{x, y, u0, v0, kWhite, 0},
                                 {x + w, y, u1, v0, kWhite, 0},
                                 {x + w, y + h, u1, v1, kWhite, 0},
                                 {x, y + h, u0, v1, kWhite, 0}};
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    r.DrawTriangles(v, 4, idx, 6, &tex);
}

class SamplerTest : public tess::test::GlFixture {
protected:
    // A 2x1 texture: red then blue.
    plat::Texture MakeRedBlue() {
        const uint32_t px[2] = {kRed, kBlue};
        return plat::Texture(2, 1, px);
    }
    plat::Image DrawStrip(const plat::Texture& tex, const SamplerState& s, int width, float u1) {
        plat::RenderTexture target(width, 1, plat::ColorF(0, 0, 0, 1));
        Renderer().SetRenderTarget(&target);
        // Blending off, so each texel lands as it is.
        Renderer().SetBlend(plat::BlendState::Opaque());
        Renderer().SetSampler(0, s);
        TexturedRect(Renderer(), tex, 0, 0, float(width), 1, 0, 0, u1, 1);
        plat::Image out = Read();
        Renderer().SetRenderTarget(nullptr);
        return out;
    }
};

TEST_F(SamplerTest, NearestKeepsTexelsLinearBlendsThem) {
    const plat::Texture tex = MakeRedBlue();
    ASSERT_FALSE(tex.IsEmpty());
    const plat::Image nearest =
        DrawStrip(tex, {TextureFilter::Nearest, TextureAddress::Clamp, TextureAddress::Clamp}, 8, 1);
    // Pixel x samples u = (x + 0.5) / 8; the texel boundary at u = 0.5 falls between pixels 3 and
    // 4.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(nearest.GetPixel(x, 0), x < 4 ? kRed : kBlue)
            << x << " " << ColorText(nearest.GetPixel(x, 0));

    const plat::Image linear =
        DrawStrip(tex, {TextureFilter::Linear, TextureAddress::Clamp, TextureAddress::Clamp}, 8, 1);
    // Texel centres sit at x = 2 and x = 6: the ends stay pure (clamped), the middle mixes.
    EXPECT_EQ(linear.GetPixel(0, 0), kRed);
    EXPECT_EQ(linear.GetPixel(7, 0), kBlue);
    // Pixel 4 samples u = 0.5625, which is 0.625 of the way from the red centre (0.25) to the blue
    // one (0.75): about 96 red and 159 blue, both above 60.
    const uint32_t mid = linear.GetPixel(4, 0);
    EXPECT_GT(tess::test::Channel(mid, 0), 60) << ColorText(mid);
    EXPECT_GT(tess::test::Channel(mid, 2), 60) << ColorText(mid);
}

TEST_F(SamplerTest, AddressingModes) {
    const plat::Texture tex = MakeRedBlue();
    struct Case {
        TextureAddress mode;
        uint32_t expect[6];  // u from 0 to 3 over 6 pixels, one texel per pixel
    };
    // Pixel centres sample u = 0.25, 0.75, 1.25 and so on up to 2.75. Clamp holds everything past
    // 1 at blue; Repeat keeps the fraction; Mirror reflects every other unit, so 1.25 reads as
    // 0.75 (blue) and 1.75 as 0.25 (red).
    const Case cases[] = {
        {TextureAddress::Clamp, {kRed, kBlue, kBlue, kBlue, kBlue, kBlue}},
        {TextureAddress::Repeat, {kRed, kBlue, kRed, kBlue, kRed, kBlue}},
        {TextureAddress::Mirror, {kRed, kBlue, kBlue, kRed, kRed, kBlue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        const plat::Image out = DrawStrip(tex, {TextureFilter::Nearest, c.mode, c.mode}, 6, 3);
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(out.GetPixel(x, 0), c.expect[x]) << x << " " << ColorText(out.GetPixel(x, 0));
    }
}

TEST_F(SamplerTest, SlotsKeepTheirStateAndBadSlotsAreIgnored) {
    const SamplerState s{TextureFilter::Nearest, TextureAddress::Repeat, TextureAddress::Mirror};
    Renderer().SetSampler(3, s);
    EXPECT_EQ(Renderer().GetSampler(3), s);
    // Slot 0 was never set, so it still holds the default state.
    EXPECT_EQ(Renderer().GetSampler(0), SamplerState{});
    // Slot -1 and slot kSamplerSlots itself are out of range; the test expects setting them to
    // change nothing and reading -1 to give the default.
    Renderer().SetSampler(-1, s);
    Renderer().SetSampler(plat::Renderer::kSamplerSlots, s);
    EXPECT_EQ(Renderer().GetSampler(-1), SamplerState{});
}

TEST_F(SamplerTest, TextureRowsRunTopFirst) {
    // 1x2: red on top, blue below; drawn 1:1 it must stay so.
    const uint32_t px[2] = {kRed, kBlue};
    const plat::Texture tex(1, 2, px);
    plat::RenderTexture target(1, 2, plat::ColorF(0, 0, 0, 1));
    Renderer().SetRenderTarget(&target);
    Renderer().SetSampler(0, {TextureFilter::Nearest, TextureAddress::Clamp, TextureAddress::Clamp});
    TexturedRect(Renderer(), tex, 0, 0, 1, 2, 0, 0, 1, 1);
    const plat::Image out = Read();
    Renderer().SetRenderTarget(nullptr);
    EXPECT_EQ(out.GetPixel(0, 0), kRed);
    EXPECT_EQ(out.GetPixel(0, 1), kBlue);
    // Texel row 1 of 2 covers v from 0.5 to 1.0.
    EXPECT_EQ(tex.UV(0, 1, 1, 1).v0, 0.5f);
    EXPECT_EQ(tex.UV(0, 1, 1, 1).v1, 1.0f);
}

TEST_F(SamplerTest, TextureFromImageAndPixelUpdate) {
    plat::Image img(2, 1, kRed);
    img.SetPixel(1, 0, kBlue);
    plat::Texture tex(img);
    ASSERT_EQ(tex.Width(), 2);
    ASSERT_EQ(tex.Height(), 1);
    const SamplerState nearest{TextureFilter::Nearest, TextureAddress::Clamp, TextureAddress::Clamp};
    plat::Image out = DrawStrip(tex, nearest, 2, 1);
    EXPECT_EQ(out.GetPixel(0, 0), kRed);
    EXPECT_EQ(out.GetPixel(1, 0), kBlue);

    // A queued draw still shows the old pixels; later draws the new ones.
    const uint32_t swapped[2] = {kBlue, kRed};
    plat::RenderTexture target(2, 1, plat::ColorF(0, 0, 0, 1));
    Renderer().SetRenderTarget(&target);
    Renderer().SetSampler(0, nearest);
    // Samples u from 0 to 0.5, so only texel 0, which is red at this point; the draw is still
    // queued while Update runs.
    TexturedRect(Renderer(), tex, 0, 0, 1, 1, 0, 0, 0.5f, 1);
    ASSERT_TRUE(tex.Update(swapped, 2, 1));
    // The same texel after the update, now blue: the first draw must not pick up the new pixels.
    TexturedRect(Renderer(), tex, 1, 0, 1, 1, 0, 0, 0.5f, 1);
    out = Read();
    Renderer().SetRenderTarget(nullptr);
    EXPECT_EQ(out.GetPixel(0, 0), kRed);
    EXPECT_EQ(out.GetPixel(1, 0), kBlue);

    // Update refuses a different size and a null source, returning false.
    EXPECT_FALSE(tex.Update(swapped, 1, 2));  // another size
    EXPECT_FALSE(tex.Update(nullptr, 2, 1));
    // Empty or impossible sources give an empty texture.
    EXPECT_TRUE(plat::Texture(plat::Image()).IsEmpty());
    EXPECT_TRUE(plat::Texture(0, 5, swapped).IsEmpty());
    EXPECT_TRUE(plat::Texture(20000, 1, nullptr).IsEmpty());
}

}  // namespace
