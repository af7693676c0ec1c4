// Sprites whose texels are fully opaque or fully transparent are drawn with alpha blending replaced by
// skipping transparent fragments. The picture must be exactly that of blending, in colour and in the
// destination alpha blending keeps, and blending must stay wherever the two could differ.
#include <gtest/gtest.h>

#include <vector>

#include "platform/image/image.h"
#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "support/gl_fixture.h"

namespace {

using plat::PackRGBA;

// Colours vary by texel; alpha is 255 within distance c of the centre, edgeAlpha in the ring out
// to c + 1, and 0 beyond. For size 6, c = 2.5: texel (0,0) has d = 12.5 ≥ 12.25, so alpha 0; texel
// (1,0) has d = 8.5, in the ring. With edgeAlpha 0 every alpha is 0 or 255.
std::vector<uint32_t> Disc(int size, uint8_t edgeAlpha) {
    std::vector<uint32_t> px(size_t(size) * size_t(size));
    const float c = (float(size) - 1) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = (float(x) - c) * (float(x) - c) + (float(y) - c) * (float(y) - c);
            const uint8_t a = d < c * c ? 255 : d < (c + 1) * (c + 1) ? edgeAlpha : 0;
            px[size_t(y * size + x)] =
                PackRGBA(uint8_t(40 + x * 20), uint8_t(200 - y * 15), uint8_t(x * y * 3), a);
        }
    return px;
}

// Alpha blending as the renderer's Alpha(), destination alpha kept by another operation, so that the
// renderer cannot tell it from any other blend and always blends.
plat::BlendState AlphaBlendedTheLongWay() {
    // Alpha() has source alpha factor Zero and destination One, so reverse subtraction still gives
    // dst, yet the state no longer compares equal to Alpha().
    plat::BlendState b = plat::BlendState::Alpha();
    b.opAlpha = plat::BlendOp::RevSubtract;  // dst * 1 - src * 0 = dst
    return b;
}

class RenderCutoutTest : public tess::test::GlFixture {
protected:
    // A background of varied colour and alpha, then a few sprites at fractional places and scales.
    plat::Image Draw(const plat::Texture& sprite, const plat::BlendState& blend, plat::TextureFilter filter,
                     uint32_t vertexColor, uint32_t add) {
        // Background alpha i * 29 wraps through many values, so any change to the destination
        // alpha that blending keeps shows in the read-back.
        std::vector<uint32_t> bg(40 * 30);
        for (size_t i = 0; i < bg.size(); ++i)
            bg[i] = PackRGBA(uint8_t(i * 7), uint8_t(i * 13), uint8_t(i), uint8_t(i * 29));
        const plat::Texture background(40, 30, bg.data());
        plat::RenderTexture target(40, 30);
        // Reset so that state left by an earlier Draw does not carry into this one.
        Renderer().ResetState();
        Renderer().SetRenderTarget(&target);
        // Blending off, so the background is written as it is, alpha included.
        Renderer().SetBlend(plat::BlendState::Opaque());
        Quad(0, 0, 40, 30, background, 0xFFFFFFFFu, 0);
        Renderer().SetBlend(blend);
        // Linear filtering of stretched quads mixes texels at the disc's edge, giving alphas
        // between 0 and 255 even from a binary texture.
        Renderer().SetSampler(0, {filter});
        // Fractional positions and stretched sizes put texel edges between pixel centres.
        Quad(1.3f, 2.6f, 8, 8, sprite, vertexColor, add);
        Quad(6.5f, 4.25f, 13, 11, sprite, vertexColor, add);  // overlapping, stretched
        Quad(25, 12, 7, 16, sprite, vertexColor, add);
        Renderer().SetRenderTarget(nullptr);
        return target.ReadPixels();
    }
    // Every corner carries the same vertex colour and added colour.
    void Quad(float x, float y, float w, float h, const plat::Texture& tex, uint32_t color, uint32_t add) {
        const plat::Vertex2D v[4] = {{x, y, 0, 0, color, add},
                                     {x + w, y, 1, 0, color, add},
                                     {x + w, y + h, 1, 1, color, add},
                                     {x, y + h, 0, 1, color, add}};
        const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
        Renderer().DrawTriangles(v, 4, idx, 6, &tex);
    }
};

TEST_F(RenderCutoutTest, TextureKnowsWhetherItsAlphaIsBinary) {
    const std::vector<uint32_t> binary = Disc(8, 0), soft = Disc(8, 128);
    plat::Texture t(8, 8, binary.data());
    EXPECT_TRUE(t.HasBinaryAlpha());
    EXPECT_FALSE(plat::Texture(8, 8, soft.data()).HasBinaryAlpha());
    // Update replaces the pixels, and the flag follows the new contents.
    ASSERT_TRUE(t.Update(soft.data(), 8, 8));
    EXPECT_FALSE(t.HasBinaryAlpha());
    ASSERT_TRUE(t.Update(binary.data(), 8, 8));
    EXPECT_TRUE(t.HasBinaryAlpha());
    // The flag moves with the texture.
    plat::Texture moved = std::move(t);
    EXPECT_TRUE(moved.HasBinaryAlpha());
    EXPECT_FALSE(plat::RenderTexture(4, 4).HasBinaryAlpha()) << "drawn pixels are not known";
}

TEST_F(RenderCutoutTest, SamePixelsAsBlendingInEveryCase) {
    const std::vector<uint32_t> binary = Disc(6, 0), soft = Disc(6, 100);
    const plat::Texture binaryTex(6, 6, binary.data()), softTex(6, 6, soft.data());
    struct Case {
        const char* what;
        const plat::Texture* tex;
        plat::TextureFilter filter;
        uint32_t color, add;
    };
    // Translucent vertices, an added colour, linear filtering and soft edges are the cases where
    // skipping fragments and blending could give different pixels.
    const Case cases[] = {
        {"binary, nearest, white", &binaryTex, plat::TextureFilter::Nearest, 0xFFFFFFFFu, 0},
        {"binary, nearest, tinted", &binaryTex, plat::TextureFilter::Nearest, PackRGBA(90, 255, 17, 255), 0},
        {"binary, nearest, translucent vertices", &binaryTex, plat::TextureFilter::Nearest,
         PackRGBA(255, 255, 255, 200), 0},
        {"binary, nearest, added colour", &binaryTex, plat::TextureFilter::Nearest, 0xFFFFFFFFu,
         PackRGBA(30, 0, 60, 0)},
        {"binary, linear", &binaryTex, plat::TextureFilter::Linear, 0xFFFFFFFFu, 0},
        {"soft edges, nearest", &softTex, plat::TextureFilter::Nearest, 0xFFFFFFFFu, 0},
    };
    // Vertex alpha 0 makes every sprite texel contribute nothing under alpha blending, so this
    // image is the background alone, used to count sprite pixels.
    const plat::Image background = Draw(binaryTex, plat::BlendState::Alpha(), plat::TextureFilter::Nearest,
                                        PackRGBA(255, 255, 255, 0), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // fast uses Alpha(), which the renderer may draw by skipping transparent fragments;
        // blended uses a state with the same result that it must blend. Every case must match to
        // the bit.
        const plat::Image fast = Draw(*c.tex, plat::BlendState::Alpha(), c.filter, c.color, c.add);
        const plat::Image blended = Draw(*c.tex, AlphaBlendedTheLongWay(), c.filter, c.color, c.add);
        ASSERT_EQ(fast.Width(), blended.Width());
        int sprite = 0;
        for (int y = 0; y < fast.Height(); ++y)
            for (int x = 0; x < fast.Width(); ++x) {
                ASSERT_EQ(fast.GetPixel(x, y), blended.GetPixel(x, y)) << "pixel " << x << "," << y;
                // Pixels that differ from the background belong to a sprite; at least one must, or
                // the comparison would prove nothing.
                sprite += fast.GetPixel(x, y) != background.GetPixel(x, y) ? 1 : 0;
            }
        EXPECT_GT(sprite, 0) << "the sprites were drawn";
    }
}

}  // namespace
