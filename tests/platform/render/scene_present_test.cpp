// The scene's held-back frame: a frame that copies one texture into a freshly begun scene and draws
// nothing else there is presented straight from the texture, and the window shows the very pixels the
// way through the scene gives; whoever draws into, reads, samples or changes the scene or the copied
// texture first gets the copy made, and sees what the frame chain has always made (the copy opaque,
// then the whole scene made opaque again).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/scene.h"
#include "platform/render/shapes.h"
#include "platform/render/texture.h"
#include "platform/window/system.h"
#include "support/gl_fixture.h"

namespace {

using plat::PackRGBA;

// Pixels with every channel varying, alpha included, so a sampling or blending difference shows.
std::vector<uint32_t> Noise(int w, int h, uint32_t seed) {
    // Gives one 32-bit value per pixel. Each step advances a multiply-add generator, and the shift
    // and xor fold its high bits into the low ones, so all four channels take varied values.
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    uint32_t s = seed;
    for (uint32_t& v : p) {
        s = s * 1664525u + 1013904223u;
        v = s ^ (s >> 13);
    }
    return p;
}

// Draws one axis-aligned rectangle, textured or not, with uv running from 0 to 1 over the whole
// texture. The vertices go top-left, bottom-left, top-right, bottom-right.
void Quad(plat::Renderer& r, float x, float y, float w, float h, uint32_t color, const plat::Texture* tex) {
    const plat::Vertex2D v[4] = {{x, y, 0, 0, color, 0},
                                 {x, y + h, 0, 1, color, 0},
                                 {x + w, y, 1, 0, color, 0},
                                 {x + w, y + h, 1, 1, color, 0}};
    // Triangles 0-1-2 and 1-2-3 share the diagonal from bottom-left to top-right.
    const uint16_t idx[6] = {0, 1, 2, 1, 2, 3};
    r.DrawTriangles(v, 4, idx, 6, tex);
}

// Extends the GL test fixture with a reference drawing of the old frame chain and a teardown that
// restores the system's settings.
class ScenePresent : public tess::test::GlFixture {
protected:
    // Restores everything the tests change (direct present, linear scene filter, AspectFit and a
    // 640 x 480 window) before the base fixture tears down, so each test starts from the same
    // state.
    void TearDown() override {
        System().SetDirectPresent(true);
        System().GetScene().SetTextureFilterLinear(true);
        System().GetScene().SetScaleMode(plat::ScaleMode::AspectFit);
        System().Resize(640, 480, false);
        tess::test::GlFixture::TearDown();
    }

    // What the frame chain has always drawn for the copy, in a render target of the scene's size.
    plat::Image OldChain(const plat::Texture& tex, int x, int y, int w, int h,
                         const plat::SamplerState& sampler, const plat::ColorF& background) {
        plat::Scene& scene = System().GetScene();
        // The target is made with the background colour, so any part of the scene the copy leaves
        // uncovered keeps it.
        plat::RenderTexture rt(scene.Width(), scene.Height(), background);
        plat::Renderer& r = Renderer();
        r.SetRenderTarget(&rt);
        r.SetSampler(0, sampler);
        // Opaque blend writes the texture's pixels, alpha included, in place of the background.
        r.SetBlend(plat::BlendState::Opaque());
        Quad(r, float(x), float(y), float(w), float(h), 0xFFFFFFFFu, &tex);
        // The colour factors Zero and One keep the destination colour, while the alpha factors One
        // and Zero take the white rectangle's alpha of 1. The whole target ends fully opaque with
        // its colours unchanged.
        plat::BlendState alphaOnly;
        alphaOnly.srcColor = plat::BlendFactor::Zero;
        alphaOnly.dstColor = plat::BlendFactor::One;
        alphaOnly.srcAlpha = plat::BlendFactor::One;
        alphaOnly.dstAlpha = plat::BlendFactor::Zero;
        r.SetBlend(alphaOnly);
        plat::DrawRect(r, plat::RectF(0, 0, float(scene.Width()), float(scene.Height())),
                       plat::ColorF(1, 1, 1, 1));
        plat::Image image = rt.ReadPixels();
        // Resets after the readback so the next draw does not carry this target, sampler or blend.
        r.ResetState();
        return image;
    }
};

// One row of the present test: the window size, the source texture size, where the copy lands in
// the scene, the two filters, the background and the expected hold state.
struct PresentCase {
    const char* name;
    int windowW, windowH;  // the scene is 640 x 480
    int texW, texH;
    int x, y, w, h;  // the copy in the scene
    // linearCopy picks the sampler for the copy into the scene. linearScene sets the filter used
    // when the scene is scaled to the window.
    bool linearCopy, linearScene;
    plat::ColorF background;
    // True when reading the window pixels leaves the frame still held back, meaning the window was
    // filled from the copy without making it.
    bool straight;  // presented straight from the copy
};

// For each row, the test draws the reference with OldChain, then copies the texture in a new
// frame. It reads the window while the copy is held, reads the scene target (which makes the copy)
// and reads the window again. Both window reads must match each other, and the scene must match
// the reference, pixel for pixel. In the x3 rows, 213 x 3 = 639, so a copy placed at x 1 and 639
// wide fills every column but 0, which keeps the teal background.
TEST_F(ScenePresent, TheWindowShowsTheSamePixelsStraightFromTheCopyAsThroughTheScene) {
    const plat::ColorF black(0, 0, 0, 1), teal(0.1f, 0.5f, 0.45f, 1);
    const PresentCase cases[] = {
        {"1:1 everywhere", 640, 480, 640, 480, 0, 0, 640, 480, false, false, black, true},
        {"1:1 copy, linear copy", 640, 480, 640, 480, 0, 0, 640, 480, true, false, black, true},
        {"1:1 copy, scene scaled x2 nearest", 1280, 960, 640, 480, 0, 0, 640, 480, false, false, black, true},
        {"1:1 copy, scene scaled x1.5 linear", 960, 720, 640, 480, 0, 0, 640, 480, true, true, black, true},
        {"1:1 copy, scene letterboxed", 800, 480, 640, 480, 0, 0, 640, 480, false, true, black, true},
        {"copy scaled x2 nearest", 640, 480, 320, 240, 0, 0, 640, 480, false, true, black, true},
        {"copy scaled x2 linear", 640, 480, 320, 240, 0, 0, 640, 480, true, true, black, true},
        {"copy scaled x2 linear, letterboxed", 700, 480, 320, 240, 0, 0, 640, 480, true, true, black, true},
        {"copy scaled x3 nearest", 640, 480, 213, 160, 1, 0, 639, 480, false, true, teal, true},
        {"copy scaled x3 linear", 640, 480, 213, 160, 1, 0, 639, 480, true, true, teal, true},
        {"copy scaled x3 linear, scene scaled", 1280, 960, 213, 160, 0, 0, 639, 480, true, true, teal, false},
        {"copy fitted, partly outside", 640, 480, 640, 480, -90, 37, 853, 640, true, true, teal, false},
        {"copy fitted nearest, letterboxed", 700, 480, 640, 480, 100, 60, 427, 320, false, false, teal,
         false},
    };
    for (const PresentCase& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Scene& scene = System().GetScene();
        // The window size changes per row but the scene stays 640 x 480, so rows differ only in
        // how the scene is scaled and boxed.
        System().Resize(c.windowW, c.windowH, false);
        scene.Resize(640, 480);
        Renderer().SetSceneTarget(&scene.Target());
        scene.SetBackground(c.background);
        scene.SetTextureFilterLinear(c.linearScene);
        // The seed depends on the width, so each texture size gets its own pattern.
        const std::vector<uint32_t> pixels = Noise(c.texW, c.texH, 7u + uint32_t(c.texW));
        plat::Texture tex(c.texW, c.texH, pixels.data());
        plat::SamplerState sampler;
        sampler.filter = c.linearCopy ? plat::TextureFilter::Linear : plat::TextureFilter::Nearest;
        // The reference goes into a separate render target before the frame begins.
        const plat::Image old = OldChain(tex, c.x, c.y, c.w, c.h, sampler, c.background);

        // Begins the fresh frame that a held-back copy needs; a copy into a scene already drawn is
        // made at once, as a later test checks.
        ASSERT_TRUE(System().Update());
        Renderer().SetSampler(0, sampler);
        scene.CopyTexture(tex, c.x, c.y, c.w, c.h, sampler);
        // Nothing else has been drawn yet, so the copy is held instead of made, and HeldCopy
        // points at it.
        ASSERT_TRUE(scene.IsHeldBack());
        ASSERT_NE(scene.HeldCopy(), nullptr);
        const plat::Image direct = System().ReadWindowPixels();
        // Rows with straight set to false expect this window read to have made the copy already.
        EXPECT_EQ(scene.IsHeldBack(), c.straight) << "presented straight from the copy";
        // Reading the scene target counts as using the scene, so it makes the held copy.
        const plat::Image scenePixels = scene.Target().ReadPixels();
        EXPECT_FALSE(scene.IsHeldBack());
        const plat::Image through = System().ReadWindowPixels();
        std::string where;
        // The window must look the same whether it came straight from the copy or through the
        // scene.
        EXPECT_EQ(tess::test::Differences(direct, through, &where), 0) << where;
        EXPECT_EQ(tess::test::Differences(scenePixels, old, &where), 0)
            << "the scene as the frame chain made it: " << where;
        Renderer().ResetState();
    }
}

// Each way of using the scene or the copied texture after the copy; afterwards the scene must hold the
// copy (made before the use) and what the use drew.
struct UseCase {
    // use acts on the renderer or the copied texture after the copy; read returns the image to
    // compare with the expected one.
    const char* name;
    std::function<void(plat::Renderer&, plat::RenderTexture& copied)> use;
    std::function<plat::Image(plat::Renderer&, plat::RenderTexture& copied)> read;
};

// Each case copies a noise-filled render texture into a fresh frame, applies its use and reads the
// result. The use must end the hold, and the result must equal the copy made before the use plus
// whatever the use drew into the scene.
TEST_F(ScenePresent, AnyUseOfTheSceneOrTheCopiedTextureMakesTheCopyFirst) {
    // Reading the scene's target ends the hold and returns the scene as it now is.
    const auto readScene = [](plat::Renderer&, plat::RenderTexture&) {
        return plat::System::Current()->GetScene().Target().ReadPixels();
    };
    const UseCase cases[] = {
        {"read back through the renderer", [](plat::Renderer&, plat::RenderTexture&) {},
         [](plat::Renderer& r, plat::RenderTexture&) { return r.ReadPixels(); }},
        {"read back from the scene's target", [](plat::Renderer&, plat::RenderTexture&) {}, readScene},
        {"drawn over",
         [](plat::Renderer& r, plat::RenderTexture&) {
             // The red is half transparent, so the result depends on the copy already lying
             // beneath it.
             Quad(r, 10, 10, 50, 40, PackRGBA(255, 0, 0, 128), nullptr);
         },
         readScene},
        {"the copied texture cleared",
         [](plat::Renderer&, plat::RenderTexture& copied) { copied.Clear(plat::ColorF(0, 1, 0, 1)); },
         readScene},
        {"the copied texture drawn into",
         [](plat::Renderer& r, plat::RenderTexture& copied) {
             // Drawing into the copied texture and then releasing the target must likewise leave
             // the scene holding the texture's old contents.
             r.SetRenderTarget(&copied);
             Quad(r, 0, 0, 640, 480, PackRGBA(0, 0, 255, 255), nullptr);
             r.SetRenderTarget(nullptr);
         },
         readScene},
        {"the scene sampled into another target", [](plat::Renderer&, plat::RenderTexture&) {},
         [](plat::Renderer& r, plat::RenderTexture&) {
             // Samples the scene's target with nearest filtering into a separate target and
             // returns that, so the check sees the scene the way a texture user would.
             plat::RenderTexture out(640, 480);
             r.SetRenderTarget(&out);
             r.SetBlend(plat::BlendState::Opaque());
             r.SetSampler(0, plat::SamplerState{plat::TextureFilter::Nearest});
             Quad(r, 0, 0, 640, 480, 0xFFFFFFFFu, &plat::System::Current()->GetScene().TargetAsIs());
             r.SetRenderTarget(nullptr);
             return out.ReadPixels();
         }},
    };
    for (const UseCase& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Scene& scene = System().GetScene();
        const std::vector<uint32_t> pixels = Noise(640, 480, 99);
        plat::Texture source(640, 480, pixels.data());
        // The copied texture is a render target filled opaquely with the noise, so later cases can
        // clear it or draw into it.
        plat::RenderTexture copied(640, 480);
        Renderer().SetRenderTarget(&copied);
        Renderer().SetBlend(plat::BlendState::Opaque());
        Quad(Renderer(), 0, 0, 640, 480, 0xFFFFFFFFu, &source);
        Renderer().ResetState();
        const plat::SamplerState sampler{plat::TextureFilter::Nearest};
        // The expected scene after the copy alone: the noise, with alpha forced to full, over
        // black.
        plat::Image expected = OldChain(copied, 0, 0, 640, 480, sampler, plat::ColorF(0, 0, 0, 1));
        {
            // What the use draws into the scene, over the copy.
            plat::RenderTexture rt(640, 480);
            // Starts a 640 x 480 target from the expected copy so the use can be drawn on top of
            // it.
            Renderer().SetRenderTarget(&rt);
            Renderer().SetBlend(plat::BlendState::Opaque());
            plat::Texture old(640, 480, expected.Pixels());
            Quad(Renderer(), 0, 0, 640, 480, 0xFFFFFFFFu, &old);
            Renderer().ResetState();
            // Selected again after the reset so that the use draws into rt.
            Renderer().SetRenderTarget(&rt);
            plat::RenderTexture scratch(640, 480);
            // Only the draw-over use adds pixels to the scene, so only it is replayed here, with
            // scratch in place of the copied texture. Every other case expects the copy alone.
            if (std::string(c.name) == "drawn over") c.use(Renderer(), scratch);
            expected = rt.ReadPixels();
            Renderer().ResetState();
        }

        ASSERT_TRUE(System().Update());
        // The copy goes into a fresh frame so it stays held until the use.
        scene.CopyTexture(copied, 0, 0, 640, 480, sampler);
        ASSERT_TRUE(scene.IsHeldBack());
        // The use comes while the copy is still held; after the read, the hold must be over.
        c.use(Renderer(), copied);
        const plat::Image got = c.read(Renderer(), copied);
        EXPECT_FALSE(scene.IsHeldBack());
        std::string where;
        EXPECT_EQ(tess::test::Differences(got, expected, &where), 0) << where;
        Renderer().ResetState();
    }
}

// Covers two ways a copy is made at once instead of held: under a scissor covering half the scene,
// and after something has already been drawn in the frame.
TEST_F(ScenePresent, ACopyUnderAPartialScissorOrIntoADrawnSceneIsMadeAtOnce) {
    plat::Scene& scene = System().GetScene();
    const std::vector<uint32_t> pixels = Noise(640, 480, 5);
    plat::Texture tex(640, 480, pixels.data());
    const plat::SamplerState sampler{plat::TextureFilter::Nearest};

    ASSERT_TRUE(System().Update());
    // Only the left 320 columns may be written.
    Renderer().SetScissor(plat::ScissorRect{0, 0, 320, 480});
    scene.CopyTexture(tex, 0, 0, 640, 480, sampler);
    EXPECT_FALSE(scene.IsHeldBack());
    const plat::Image half = scene.Target().ReadPixels();
    // Inside the scissor the pixel is the noise value with alpha forced to full.
    EXPECT_EQ(half.GetPixel(100, 100), pixels[100 * 640 + 100] | 0xFF000000u);
    EXPECT_EQ(half.GetPixel(500, 100), PackRGBA(0, 0, 0, 255)) << "outside the scissor";
    Renderer().ResetState();

    ASSERT_TRUE(System().Update());
    // An 8 x 8 white square is drawn first, so the scene is no longer freshly begun.
    Quad(Renderer(), 0, 0, 8, 8, PackRGBA(255, 255, 255, 255), nullptr);
    scene.CopyTexture(tex, 0, 0, 640, 480, sampler);
    EXPECT_FALSE(scene.IsHeldBack());
    // The copy, made at once, covers the square, so pixel (4, 4) holds the noise.
    EXPECT_EQ(Read().GetPixel(4, 4), pixels[4 * 640 + 4] | 0xFF000000u);
}

TEST_F(ScenePresent, AFrameWithNothingDrawnShowsTheBackgroundAndAResizeDropsTheHeldCopy) {
    plat::Scene& scene = System().GetScene();
    scene.SetBackground(plat::ColorF(0.2f, 0.4f, 0.6f, 1));
    ASSERT_TRUE(System().Update());
    ASSERT_TRUE(scene.IsHeldBack());
    const plat::Image direct = System().ReadWindowPixels();
    // The background is packed the same way as the window pixels so they compare as 32-bit values.
    const uint32_t bg = plat::ColorF(0.2f, 0.4f, 0.6f, 1).ToRGBA8();
    EXPECT_EQ(direct.GetPixel(0, 0), bg);
    EXPECT_EQ(direct.GetPixel(639, 479), bg);

    const std::vector<uint32_t> pixels = Noise(640, 480, 3);
    plat::Texture tex(640, 480, pixels.data());
    scene.CopyTexture(tex, 0, 0, 640, 480, plat::SamplerState{plat::TextureFilter::Nearest});
    ASSERT_NE(scene.HeldCopy(), nullptr);
    // Resizing the window ends the hold and drops the held copy instead of making it, so the new
    // scene shows the background at (5, 5) rather than noise.
    System().Resize(320, 240, false);
    EXPECT_FALSE(scene.IsHeldBack());
    EXPECT_EQ(scene.Target().ReadPixels().GetPixel(5, 5), bg) << "a new scene starts from its background";
}

}  // namespace
