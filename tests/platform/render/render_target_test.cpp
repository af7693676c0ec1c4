#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "support/gl_fixture.h"
#include "support/test_colors.h"

namespace {

using plat::PackRGBA;
using tess::test::ColorNear;
using tess::test::ColorText;

using tess::test::kWhite;

void Rect(plat::Renderer& r, float x, float y, float w, float h, uint32_t color,
          const plat::Texture* tex = nullptr, uint32_t add = 0) {
    tess::test::FillRect(r, x, y, w, h, color, add, tex);
}

class RenderTargetTest : public tess::test::GlFixture {};

TEST_F(RenderTargetTest, CreatedClearedAndReadBack) {
    plat::RenderTexture rt(5, 3, plat::ColorF(1, 0, 0, 1));
    ASSERT_FALSE(rt.IsEmpty());
    EXPECT_EQ(rt.Width(), 5);
    EXPECT_EQ(rt.Height(), 3);
    const plat::Image img = rt.ReadPixels();
    ASSERT_EQ(img.Width(), 5);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(img.GetPixel(x, y), PackRGBA(255, 0, 0, 255));
    rt.Clear(plat::ColorF(0, 0, 0, 0));
    EXPECT_EQ(rt.ReadPixels().GetPixel(4, 2), 0u);

    // Sizes are clamped to 1..8192.
    plat::RenderTexture tiny(0, -5);
    EXPECT_EQ(tiny.Width(), 1);
    EXPECT_EQ(tiny.Height(), 1);
}

TEST_F(RenderTargetTest, DrawIntoTargetThenDrawTargetIntoScene) {
    plat::RenderTexture rt(4, 4, plat::ColorF(0, 0, 0, 1));
    Renderer().SetRenderTarget(&rt);
    EXPECT_EQ(Renderer().TargetWidth(), 4);
    Rect(Renderer(), 0, 0, 4, 2, PackRGBA(0, 255, 0, 255));  // top half green
    Renderer().SetRenderTarget(nullptr);
    EXPECT_EQ(Renderer().TargetWidth(), 640);

    Renderer().SetSampler(0, {plat::TextureFilter::Nearest});
    Rect(Renderer(), 10, 20, 8, 8, kWhite, &rt);  // scaled x2 into the scene
    const plat::Image scene = Read();
    EXPECT_EQ(scene.GetPixel(11, 21), PackRGBA(0, 255, 0, 255));  // top stays top
    EXPECT_EQ(scene.GetPixel(11, 26), PackRGBA(0, 0, 0, 255));    // bottom half black
    EXPECT_EQ(scene.GetPixel(9, 21), PackRGBA(0, 0, 0, 255));     // outside
    EXPECT_EQ(scene.GetPixel(18, 21), PackRGBA(0, 0, 0, 255));
}

TEST_F(RenderTargetTest, ClearAfterBeingSampledIsSeenByReadBack) {
    // The play-field targets are drawn as textures one frame and cleared and
    // drawn into the next: every clear must show.
    plat::RenderTexture rt(4, 4, plat::ColorF(1, 0, 0, 1));
    for (int i = 0; i < 4; ++i) {
        Rect(Renderer(), 0, 0, 4, 4, kWhite, &rt);
        Renderer().Flush();
        const plat::ColorF c = (i % 2) ? plat::ColorF(0, 1, 0, 1) : plat::ColorF(0, 0, 1, 1);
        rt.Clear(c);
        EXPECT_EQ(rt.ReadPixels().GetPixel(2, 2), c.ToRGBA8()) << i;
    }
}

TEST_F(RenderTargetTest, ClearKeepsItsPlaceAmongQueuedDraws) {
    // A clear lands after every draw queued before it and before every draw after it: drawing a
    // target as a texture, then clearing it and drawing into it again, as the play-field targets do
    // each frame, with nothing read back in between. The scissor is left on and must not narrow a clear.
    plat::RenderTexture field(4, 4, plat::ColorF(1, 0, 0, 1));
    plat::RenderTexture screen(4, 4, plat::ColorF(0, 0, 0, 1));
    const uint32_t colours[] = {PackRGBA(0, 0, 255, 255), PackRGBA(0, 255, 0, 255),
                                PackRGBA(255, 255, 0, 255)};
    const uint32_t magenta = PackRGBA(255, 0, 255, 255);
    uint32_t shown = PackRGBA(255, 0, 0, 255);  // what the field holds when the screen samples it
    Renderer().SetSampler(0, {plat::TextureFilter::Nearest});
    for (int frame = 0; frame < 3; ++frame) {
        Renderer().SetScissor({3, 3, 1, 1});
        Renderer().SetRenderTarget(&screen);
        Rect(Renderer(), 0, 0, 4, 4, kWhite, &field);  // queued: must sample the field as it is now
        field.Clear(plat::ColorF(0, 0, 0, 1));
        Renderer().SetRenderTarget(&field);
        Rect(Renderer(), 0, 0, 4, 4, kWhite);  // queued into the field: the clear covers it
        Renderer().Clear(plat::ColorF::FromRGBA8(colours[frame]));
        Renderer().ClearScissor();
        Rect(Renderer(), 0, 0, 1, 1, magenta);  // after the clear: stays
        const plat::Image screenPixels = screen.ReadPixels();
        const plat::Image fieldPixels = field.ReadPixels();
        EXPECT_EQ(ColorText(screenPixels.GetPixel(3, 3)), ColorText(shown)) << "frame " << frame;
        for (const auto& [x, y] : {std::pair{3, 3}, std::pair{1, 2}, std::pair{3, 0}})
            EXPECT_EQ(ColorText(fieldPixels.GetPixel(x, y)), ColorText(colours[frame]))
                << "frame " << frame << " at " << x << "," << y;
        EXPECT_EQ(ColorText(fieldPixels.GetPixel(0, 0)), ColorText(magenta)) << "frame " << frame;
        shown = colours[frame];
    }
    Renderer().ResetState();
}

TEST_F(RenderTargetTest, ScissorDiscardsOutside) {
    plat::RenderTexture rt(10, 10, plat::ColorF(0, 0, 0, 1));
    Renderer().SetRenderTarget(&rt);
    Renderer().SetScissor({2, 3, 4, 5});
    ASSERT_TRUE(Renderer().GetScissor().has_value());
    Rect(Renderer(), 0, 0, 10, 10, PackRGBA(255, 255, 255, 255));
    // Clear ignores the scissor.
    const plat::Image out = Read();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
            ASSERT_EQ(out.GetPixel(x, y), inside ? 0xFFFFFFFFu : PackRGBA(0, 0, 0, 255)) << x << "," << y;
        }
    Renderer().Clear(plat::ColorF(0, 0, 1, 1));
    EXPECT_EQ(Read().GetPixel(0, 0), PackRGBA(0, 0, 255, 255));

    // Negative sizes draw nothing; clearing the scissor draws everywhere again.
    Renderer().SetScissor({5, 5, -3, 4});
    EXPECT_EQ(Renderer().GetScissor()->w, 0);
    Rect(Renderer(), 0, 0, 10, 10, PackRGBA(255, 0, 0, 255));
    EXPECT_EQ(Read().GetPixel(5, 5), PackRGBA(0, 0, 255, 255));
    Renderer().ClearScissor();
    Rect(Renderer(), 0, 0, 10, 10, PackRGBA(255, 0, 0, 255));
    EXPECT_EQ(Read().GetPixel(0, 0), PackRGBA(255, 0, 0, 255));
    Renderer().SetRenderTarget(nullptr);
}

TEST_F(RenderTargetTest, AddedColourFromStateAndVertex) {
    struct Case {
        uint32_t color, vertexAdd, stateAdd, expected;
    };
    const Case cases[] = {
        {PackRGBA(100, 0, 0, 255), 0, PackRGBA(32, 32, 32, 255), PackRGBA(132, 32, 32, 255)},
        {PackRGBA(100, 0, 0, 255), PackRGBA(10, 0, 5, 0), 0, PackRGBA(110, 0, 5, 255)},
        {PackRGBA(100, 0, 0, 255), PackRGBA(10, 0, 5, 0), PackRGBA(32, 32, 32, 0),
         PackRGBA(142, 32, 37, 255)},
        // Saturates instead of wrapping.
        {PackRGBA(250, 0, 0, 255), PackRGBA(200, 0, 0, 0), PackRGBA(200, 0, 0, 0), PackRGBA(255, 0, 0, 255)},
        // An all-zero added colour adds nothing.
        {PackRGBA(1, 2, 3, 255), 0, 0, PackRGBA(1, 2, 3, 255)},
    };
    plat::RenderTexture rt(2, 2, plat::ColorF(0, 0, 0, 1));
    Renderer().SetRenderTarget(&rt);
    Renderer().SetBlend(plat::BlendState::Opaque());
    for (const Case& c : cases) {
        Renderer().SetAddColor(c.stateAdd);
        Rect(Renderer(), 0, 0, 2, 2, c.color, nullptr, c.vertexAdd);
        const uint32_t got = Read().GetPixel(1, 1);
        EXPECT_TRUE(ColorNear(got, c.expected, 0)) << ColorText(got) << " expected " << ColorText(c.expected);
    }
    Renderer().SetAddColor(0);

    // One batch where only the earlier or only the later draw adds a colour: both keep their own.
    const uint32_t red = PackRGBA(100, 0, 0, 255), add = PackRGBA(0, 50, 0, 0);
    for (const bool addFirst : {true, false}) {
        Rect(Renderer(), 0, 0, 1, 2, red, nullptr, addFirst ? add : 0);
        Rect(Renderer(), 1, 0, 1, 2, red, nullptr, addFirst ? 0 : add);
        const plat::Image out = Read();
        const uint32_t added = PackRGBA(100, 50, 0, 255);
        EXPECT_EQ(ColorText(out.GetPixel(0, 1)), ColorText(addFirst ? added : red)) << addFirst;
        EXPECT_EQ(ColorText(out.GetPixel(1, 1)), ColorText(addFirst ? red : added)) << addFirst;
    }
    Renderer().SetRenderTarget(nullptr);
}

TEST_F(RenderTargetTest, LocalThenCameraTransform) {
    plat::RenderTexture rt(20, 20, plat::ColorF(0, 0, 0, 1));
    Renderer().SetRenderTarget(&rt);
    // A 1x1 rect at (1,1): local moves it by (2,0), the camera then scales by 2.
    Renderer().SetTransform(plat::Mat3x2::Translate(2, 0), plat::Mat3x2::Scale(2, 2));
    Rect(Renderer(), 1, 1, 1, 1, 0xFFFFFFFFu);
    Renderer().SetTransform(plat::Mat3x2::Identity(), plat::Mat3x2::Identity());
    const plat::Image out = Read();
    Renderer().SetRenderTarget(nullptr);
    // (1..2, 1..2) -> local (3..4, 1..2) -> camera (6..8, 2..4)
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 6 && x < 8 && y >= 2 && y < 4;
            ASSERT_EQ(out.GetPixel(x, y) == 0xFFFFFFFFu, inside) << x << "," << y;
        }
}

TEST_F(RenderTargetTest, BatchesUntilStateChanges) {
    plat::RenderTexture rt(64, 64, plat::ColorF(0, 0, 0, 1));
    const uint32_t px = 0xFFFFFFFFu;
    const plat::Texture a(1, 1, &px), b(1, 1, &px);
    Renderer().SetRenderTarget(&rt);
    Renderer().Flush();
    Renderer().ResetDrawCallCount();
    // Same texture, transforms and added colour changing in between: one call.
    for (int i = 0; i < 100; ++i) {
        Renderer().SetAddColor(uint32_t(i));
        Renderer().SetLocalTransform(plat::Mat3x2::Translate(float(i % 8), 0));
        Rect(Renderer(), 0, 0, 1, 1, 0xFFFFFFFFu, &a);
    }
    Renderer().Flush();
    EXPECT_EQ(Renderer().DrawCallCount(), 1u);
    // Alternating textures: one call each.
    Renderer().ResetDrawCallCount();
    for (int i = 0; i < 10; ++i) Rect(Renderer(), 0, 0, 1, 1, 0xFFFFFFFFu, i % 2 ? &a : &b);
    Renderer().Flush();
    EXPECT_EQ(Renderer().DrawCallCount(), 10u);
    // Untextured draws share the white texture.
    Renderer().ResetDrawCallCount();
    for (int i = 0; i < 10; ++i) Rect(Renderer(), 0, 0, 1, 1, 0xFFFFFFFFu);
    Renderer().SetScissor({0, 0, 4, 4});
    Rect(Renderer(), 0, 0, 1, 1, 0xFFFFFFFFu);
    Renderer().Flush();
    EXPECT_EQ(Renderer().DrawCallCount(), 2u);
    Renderer().ResetState();
}

TEST_F(RenderTargetTest, MixedBatchMatchesOneCallPerDraw) {
    // Quads of one index pattern, a quad of another, a lone triangle and quads again, overlapping and
    // translucent so that order shows: one batch draws what one call per draw draws.
    struct Draw {
        std::vector<plat::Vertex2D> v;
        std::vector<uint16_t> idx;
    };
    std::vector<Draw> draws;
    for (int i = 0; i < 12; ++i) {
        const float x = float(i % 5) * 3, y = float(i / 5) * 2, w = 6;
        const uint32_t c = PackRGBA(uint8_t(40 * i), uint8_t(255 - 20 * i), uint8_t(90 + 10 * i), 160);
        Draw d;
        d.v = {
            {x, y, 0, 0, c, 0}, {x + w, y, 1, 0, c, 0}, {x, y + w, 0, 1, c, 0}, {x + w, y + w, 1, 1, c, 0}};
        d.idx = i == 6 ? std::vector<uint16_t>{0, 1, 3, 0, 3, 2} : std::vector<uint16_t>{0, 1, 2, 1, 2, 3};
        if (i == 9) d.idx = {0, 1, 3};
        draws.push_back(d);
    }
    const uint32_t px = 0xFFFFFFFFu;
    const plat::Texture tex(1, 1, &px);
    plat::Image images[2];
    for (int perCall = 0; perCall < 2; ++perCall) {
        plat::RenderTexture rt(24, 16, plat::ColorF(0, 0, 0, 1));
        Renderer().SetRenderTarget(&rt);
        for (const Draw& d : draws) {
            Renderer().DrawTriangles(d.v.data(), d.v.size(), d.idx.data(), d.idx.size(), &tex);
            if (perCall) Renderer().Flush();
        }
        images[perCall] = Read();
        Renderer().SetRenderTarget(nullptr);
    }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(ColorText(images[0].GetPixel(x, y)), ColorText(images[1].GetPixel(x, y)))
                << x << "," << y;
    EXPECT_NE(images[0].GetPixel(10, 3), PackRGBA(0, 0, 0, 255));  // something was drawn there
}

TEST_F(RenderTargetTest, QuadsWrittenAsSixCornersMatchEachTriangleDrawnAlone) {
    // Batched quads come as one triangle list of six corners a quad, (a, b, c) then (b, c, d); the
    // renderer queues them as four-vertex quads. A list whose second triangle does not continue the
    // first, and four-vertex quads between the lists, must keep their own triangles and order.
    auto corner = [](float x, float y, float u, float v, int i) {
        return plat::Vertex2D{x, y, u, v, PackRGBA(uint8_t(50 * i), uint8_t(200 - 30 * i), 90, 150), 0};
    };
    std::vector<plat::Vertex2D> strips, broken;
    for (int i = 0; i < 4; ++i) {
        const float x = 1.5f + float(i) * 4.25f, y = 1.0f + float(i % 2) * 3, w = 7;
        const plat::Vertex2D a = corner(x, y, 0, 0, i), b = corner(x + w, y, 1, 0, i),
                             c = corner(x, y + w, 0, 1, i), d = corner(x + w, y + w, 1, 1, i);
        strips.insert(strips.end(), {a, b, c, b, c, d});
        broken.insert(broken.end(), {a, b, c, a, c, d});
    }
    std::vector<uint16_t> inOrder(strips.size());
    for (size_t i = 0; i < inOrder.size(); ++i) inOrder[i] = uint16_t(i);
    const plat::Vertex2D quad[4] = {corner(5, 5, 0, 0, 5), corner(12, 5, 1, 0, 5), corner(5, 12, 0, 1, 5),
                                    corner(12, 12, 1, 1, 5)};
    const uint16_t quadIdx[6] = {0, 1, 2, 1, 2, 3};
    std::vector<uint32_t> texels = {PackRGBA(255, 255, 255, 255), PackRGBA(255, 128, 0, 200),
                                    PackRGBA(0, 255, 255, 255), PackRGBA(128, 128, 255, 90)};
    const plat::Texture tex(2, 2, texels.data());

    plat::Image images[2];
    for (int alone = 0; alone < 2; ++alone) {
        plat::RenderTexture rt(24, 16, plat::ColorF(0, 0, 0, 1));
        Renderer().SetRenderTarget(&rt);
        Renderer().SetSampler(0, {plat::TextureFilter::Nearest});
        for (const std::vector<plat::Vertex2D>* list : {&strips, &broken}) {
            if (alone) {
                for (size_t t = 0; t < list->size(); t += 3) {
                    Renderer().DrawTriangles(list->data() + t, 3, inOrder.data(), 3, &tex);
                    Renderer().Flush();
                }
            } else {
                Renderer().DrawTriangles(list->data(), list->size(), inOrder.data(), inOrder.size(), &tex);
            }
            Renderer().DrawTriangles(quad, 4, quadIdx, 6, &tex);
            if (alone) Renderer().Flush();
        }
        images[alone] = Read();
        Renderer().SetRenderTarget(nullptr);
        Renderer().ResetState();
    }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(ColorText(images[0].GetPixel(x, y)), ColorText(images[1].GetPixel(x, y)))
                << x << "," << y;
    EXPECT_NE(images[0].GetPixel(3, 3), PackRGBA(0, 0, 0, 255));  // something was drawn there
}

TEST_F(RenderTargetTest, LargeBatchesSplitAt16BitIndexLimit) {
    plat::RenderTexture rt(16, 16, plat::ColorF(0, 0, 0, 1));
    Renderer().SetRenderTarget(&rt);
    Renderer().Flush();
    Renderer().ResetDrawCallCount();
    // 20,000 quads = 80,000 vertices: more than one 16-bit batch.
    for (int i = 0; i < 20000; ++i) Rect(Renderer(), float(i % 16), 0, 1, 1, PackRGBA(0, 0, 255, 255));
    Renderer().Flush();
    EXPECT_EQ(Renderer().DrawCallCount(), 2u);
    EXPECT_EQ(Read().GetPixel(15, 0), PackRGBA(0, 0, 255, 255));
    Renderer().SetRenderTarget(nullptr);
}

TEST_F(RenderTargetTest, MalformedDrawsDrawNothing) {
    plat::RenderTexture rt(4, 4, plat::ColorF(0, 0, 0, 1));
    Renderer().SetRenderTarget(&rt);
    const plat::Vertex2D v[3] = {{0, 0, 0, 0, kWhite, 0}, {4, 0, 0, 0, kWhite, 0}, {0, 4, 0, 0, kWhite, 0}};
    const uint16_t outOfRange[3] = {0, 1, 3};
    const uint16_t good[3] = {0, 1, 2};
    Renderer().DrawTriangles(v, 3, outOfRange, 3, nullptr);  // index past the vertices
    Renderer().DrawTriangles(v, 3, good, 2, nullptr);        // not whole triangles
    Renderer().DrawTriangles(nullptr, 3, good, 3, nullptr);
    Renderer().DrawTriangles(v, 3, nullptr, 3, nullptr);
    const plat::Texture empty;
    Renderer().DrawTriangles(v, 3, good, 3, &empty);  // an empty texture draws nothing
    std::vector<plat::Vertex2D> many(plat::Renderer::kMaxBatchVertices + 1, v[0]);
    Renderer().DrawTriangles(many.data(), many.size(), good, 3, nullptr);
    EXPECT_EQ(Read().GetPixel(0, 0), PackRGBA(0, 0, 0, 255));
    Renderer().SetRenderTarget(nullptr);
}

TEST_F(RenderTargetTest, DestroyingQueuedTextureOrTargetFlushesFirst) {
    plat::RenderTexture keep(2, 2, plat::ColorF(0, 0, 0, 1));
    {
        const uint32_t red = PackRGBA(255, 0, 0, 255);
        plat::Texture tex(1, 1, &red);
        Renderer().SetRenderTarget(&keep);
        Rect(Renderer(), 0, 0, 2, 2, kWhite, &tex);
    }  // the texture dies with its draw still queued
    EXPECT_EQ(Read().GetPixel(1, 1), PackRGBA(255, 0, 0, 255));
    {
        plat::RenderTexture temp(2, 2, plat::ColorF(0, 0, 0, 1));
        Renderer().SetRenderTarget(&temp);
        Rect(Renderer(), 0, 0, 2, 2, kWhite);
    }  // the current target dies: drawing goes back to the scene
    EXPECT_EQ(Renderer().GetRenderTarget(), nullptr);
    EXPECT_EQ(Renderer().TargetWidth(), 640);

    // Moving a render texture keeps its pixels under the new owner.
    plat::RenderTexture moved = std::move(keep);
    EXPECT_TRUE(keep.IsEmpty());
    EXPECT_EQ(moved.ReadPixels().GetPixel(0, 0), PackRGBA(255, 0, 0, 255));
}

}  // namespace
