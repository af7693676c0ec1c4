// A render texture copied by block into another must give exactly the pixels of drawing it as an opaque
// quad of its own size, and must refuse whenever the quad would not be a plain copy.
#include <gtest/gtest.h>

#include <vector>

#include "platform/image/image.h"
#include "platform/render/color.h"
#include "platform/render/mat3x2.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "support/gl_fixture.h"
#include "support/test_colors.h"

namespace {

using plat::PackRGBA;

using tess::test::kWhite;

// Draws a w by h quad at (x, y) that samples the whole texture, with white vertex colour and no
// added colour, as two triangles sharing corners 0 and 2.
void Quad(plat::Renderer& r, float x, float y, float w, float h, const plat::Texture& tex) {
    const plat::Vertex2D v[4] = {{x, y, 0, 0, kWhite, 0},
                                 {x + w, y, 1, 0, kWhite, 0},
                                 {x + w, y + h, 1, 1, kWhite, 0},
                                 {x, y + h, 0, 1, kWhite, 0}};
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    r.DrawTriangles(v, 4, idx, 6, &tex);
}

// A texture whose every texel differs, half of them partly transparent.
plat::Texture Pattern(int w, int h, int seed) {
    // Converted to size_t before multiplying, so the texel count cannot overflow int.
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            // The byte casts wrap, so the channels cycle. Even indices are fully opaque; odd ones
            // take their alpha from i * 23 + seed, also wrapped.
            px[size_t(i)] = PackRGBA(uint8_t(i * 37 + seed), uint8_t(i * 11 + 3 * seed), uint8_t(x * 40 + y),
                                     uint8_t(i % 2 == 0 ? 255 : i * 23 + seed));
        }
    return plat::Texture(w, h, px.data());
}

class RenderCopyTest : public tess::test::GlFixture {
protected:
    // A target holding a pattern of its own, so that what the copy leaves alone shows.
    void FillTarget(plat::RenderTexture& target) {
        // Seed 5 keeps the background apart from the source, which uses seed 1.
        const plat::Texture background = Pattern(target.Width(), target.Height(), 5);
        Renderer().SetRenderTarget(&target);
        Quad(Renderer(), 0, 0, float(target.Width()), float(target.Height()), background);
        Renderer().Flush();
    }
    // The state the copy accepts: reset, blending off and nearest filtering on slot 0, so the
    // reference quad samples texels without mixing them.
    void PlainState() {
        Renderer().ResetState();
        Renderer().SetBlend(plat::BlendState::Opaque());
        Renderer().SetSampler(0, {plat::TextureFilter::Nearest});
    }
};

TEST_F(RenderCopyTest, CopyEqualsTheOpaqueQuad) {
    // Cleared transparent and filled under opaque blending, so the source holds the pattern's
    // alpha as well as its colour.
    plat::RenderTexture source(7, 5, plat::ColorF(0, 0, 0, 0));
    PlainState();
    const plat::Texture pattern = Pattern(7, 5, 1);
    Renderer().SetRenderTarget(&source);
    Quad(Renderer(), 0, 0, 7, 5, pattern);
    Renderer().Flush();

    struct Case {
        int x, y;
        bool scissor;
    };
    // The target is 13x11 and the source 7x5. At (-100, 0) nothing lands at all, yet the copy must
    // still succeed and leave the target as it was.
    const Case cases[] = {
        {0, 0, false},    {3, 2, false},   {-4, -3, false},  // partly above and left of the target
        {9, 8, false},    {12, 10, false},                   // partly and wholly past the far edges
        {-100, 0, false}, {2, 1, true},    {-2, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y << (c.scissor ? " scissored" : ""));
        // Two identical targets: one gets the reference quad, the other the copy.
        plat::RenderTexture drawn(13, 11), copied(13, 11);
        for (plat::RenderTexture* t : {&drawn, &copied}) {
            PlainState();
            FillTarget(*t);
            // The scissor is set after the background fill, so it limits only the quad and the
            // copy that follow.
            if (c.scissor) Renderer().SetScissor({3, 2, 5, 6});
        }
        Renderer().SetRenderTarget(&drawn);
        Quad(Renderer(), float(c.x), float(c.y), 7, 5, source);
        Renderer().SetRenderTarget(&copied);
        // Places the source's top-left texel at (x, y) of the current target, as the quad drawn
        // above does.
        ASSERT_TRUE(Renderer().CopyRenderTexture(source, c.x, c.y));
        Renderer().SetRenderTarget(nullptr);

        const plat::Image a = drawn.ReadPixels(), b = copied.ReadPixels();
        // Exact equality over every pixel, so the background outside the copied area must stay
        // untouched too.
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << "pixel " << x << "," << y;
    }
}

TEST_F(RenderCopyTest, RefusesWhenTheQuadWouldNotBeAPlainCopy) {
    plat::RenderTexture source(4, 4, plat::ColorF(1, 0, 0, 1)), target(8, 8, plat::ColorF(0, 0, 1, 1));
    // Each refusal starts from the plain state, changes one thing, and expects false with pixel
    // (1,1) still the target's blue.
    const auto refused = [&](const char* what, auto&& set) {
        SCOPED_TRACE(what);
        PlainState();
        Renderer().SetRenderTarget(&target);
        set();
        EXPECT_FALSE(Renderer().CopyRenderTexture(source, 1, 1));
        Renderer().ResetState();
        EXPECT_EQ(target.ReadPixels().GetPixel(1, 1), PackRGBA(0, 0, 255, 255)) << "nothing drawn";
    };
    refused("blending on", [&] { Renderer().SetBlend(plat::BlendState::Alpha()); });
    refused("a transform", [&] { Renderer().SetLocalTransform(plat::Mat3x2::Translate(0.5f, 0)); });
    refused("an added colour", [&] { Renderer().SetAddColor(PackRGBA(1, 0, 0, 0)); });
    // Binding the source as the target means reading and writing one texture.
    refused("the source as its own target", [&] { Renderer().SetRenderTarget(&source); });

    // With nothing changed the same copy succeeds and writes the source's red, showing that each
    // refusal above came from its one change.
    PlainState();
    Renderer().SetRenderTarget(&target);
    EXPECT_TRUE(Renderer().CopyRenderTexture(source, 1, 1));
    Renderer().ResetState();
    EXPECT_EQ(target.ReadPixels().GetPixel(1, 1), PackRGBA(255, 0, 0, 255));
}

}  // namespace
