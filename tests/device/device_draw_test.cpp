// Device drawing through a recording backend: index orders, flat quads, lines, the added specular colour,
// blend kinds, the vertex batch and Shutdown.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "device/kt_device.h"
#include "gui/core/qel_image.h"
#include "platform/render/color.h"
#include "platform/render/texture.h"
#include "support/recording_draw_backend.h"

namespace {

// A platform texture object that never touches GL (no pixels uploaded): only its address is compared.
const plat::Texture* FakeTexture() {
    // A function-local static, so every call returns the same address and the test can compare a
    // recorded call's texture with this pointer.
    static plat::Texture texture;
    return &texture;
}

// Each vertex's x equals its index and y is 100 plus its index, so a recorded corner can be traced
// back to the vertex it came from. The default diffuse 0xFF808080 is opaque mid grey in ARGB.
std::vector<KT_VERTEX> Numbered(int n, uint32_t diffuse = 0xFF808080) {
    std::vector<KT_VERTEX> v(n);
    for (int i = 0; i < n; ++i) {
        v[i].x = static_cast<float>(i);
        v[i].y = static_cast<float>(100 + i);
        v[i].u = 0.5f;
        v[i].diffuse = diffuse;
    }
    return v;
}

// Turns recorded corners into their integer x, which Numbered makes equal to the source vertex
// index, so each expectation reads as a list of indices.
std::vector<int> Xs(const std::vector<plat::Vertex2D>& corners) {
    std::vector<int> out;
    for (const plat::Vertex2D& v : corners) out.push_back(static_cast<int>(v.x));
    return out;
}

// Each test gets a new device whose draw backend is the fixture's recorder, so every draw the
// device issues shows up in rec.calls.
class DeviceDraw : public ::testing::Test {
protected:
    void SetUp() override {
        dev = std::make_unique<KT_DEVICE>();
        dev->SetDrawBackend(&rec);
    }
    std::unique_ptr<KT_DEVICE> dev;
    RECORDING_DRAW_BACKEND rec;
};

// With a texture set, kind 0 is a strip where triangle i uses vertices i, i+1 and i+2, and kind 1
// is a list where triangle i uses 3i to 3i+2. Each DrawPrimitives call gives exactly one recorded
// call.
TEST_F(DeviceDraw, TexturedStripAndListIndexOrders) {
    dev->pTexture = FakeTexture();
    auto v = Numbered(6);
    dev->DrawPrimitives(0, 2, v);  // strip: (0,1,2) (1,2,3), winding not alternated
    dev->DrawPrimitives(0, 4, v);  // (0,1,2) (1,2,3) (2,3,4) (3,4,5)
    dev->DrawPrimitives(1, 2, v);  // list: 0..5
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_EQ(Xs(rec.Corners(0)), (std::vector<int>{0, 1, 2, 1, 2, 3}));
    EXPECT_EQ(Xs(rec.Corners(1)), (std::vector<int>{0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5}));
    EXPECT_EQ(Xs(rec.Corners(2)), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(rec.calls[0].texture, FakeTexture());
    // Colour turns from ARGB into the renderer's RGBA (red in the low byte); uv pass through.
    EXPECT_EQ(rec.calls[0].vertices[0].color, plat::PackRGBA(0x80, 0x80, 0x80, 0xFF));
    EXPECT_FLOAT_EQ(rec.calls[0].vertices[0].u, 0.5f);
}

// Kind 2 (lines) is not drawn while a texture is set. Kind 5, a count of zero and a negative count
// are each ignored without recording a call.
TEST_F(DeviceDraw, TexturedLinesAndUnknownKindsDrawNothing) {
    dev->pTexture = FakeTexture();
    auto v = Numbered(8);
    dev->DrawPrimitives(2, 2, v);
    dev->DrawPrimitives(5, 2, v);
    dev->DrawPrimitives(1, 0, v);
    dev->DrawPrimitives(1, -3, v);
    EXPECT_TRUE(rec.calls.empty());
}

// Without a texture, each pair of triangles becomes one flat quad emitted as triangles (a, b, c)
// and (a, c, d). For a strip, the second quad starts two vertices later, at vertex 2.
TEST_F(DeviceDraw, UntexturedStripAndListBecomeFlatQuads) {
    auto v = Numbered(6, 0xFF102030);
    dev->DrawPrimitives(0, 2, v);  // one quad: corners 0, 2, 3, 1
    dev->DrawPrimitives(0, 4, v);  // two quads: 0, 2, 3, 1 and 2, 4, 5, 3
    dev->DrawPrimitives(1, 2, v);  // one quad from a list: 0, 2, 5, 1
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_EQ(Xs(rec.Corners(0)), (std::vector<int>{0, 2, 3, 0, 3, 1}));
    EXPECT_EQ(Xs(rec.Corners(1)), (std::vector<int>{0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3}));
    EXPECT_EQ(Xs(rec.Corners(2)), (std::vector<int>{0, 2, 5, 0, 5, 1}));
    // An untextured call records a null texture, and every corner gets the ARGB diffuse 0xFF102030
    // as red 0x10, green 0x20, blue 0x30 and alpha 0xFF.
    EXPECT_EQ(rec.calls[0].texture, nullptr);
    for (const plat::Vertex2D& c : rec.calls[0].vertices)
        EXPECT_EQ(c.color, plat::PackRGBA(0x10, 0x20, 0x30, 0xFF));
}

// Four strip primitives make two quads, starting at vertices 0 and 2. The first quad's corner 0
// has alpha zero, so that quad is dropped even though its other corners are opaque. The second
// quad takes its first corner's 0x80FF0000 for all four corners.
TEST_F(DeviceDraw, FlatQuadTakesTheFirstCornerColourAndIsSkippedAtAlphaZero) {
    auto v = Numbered(8, 0xFFFFFFFF);
    v[0].diffuse = 0x00FFFFFF;  // first quad: transparent first corner, opaque others
    v[2].diffuse = 0x80FF0000;  // second quad's first corner: half-transparent red
    dev->DrawPrimitives(0, 4, v);
    ASSERT_EQ(rec.calls.size(), 1u);
    // Four vertices means a single quad's corners reached the backend.
    ASSERT_EQ(rec.calls[0].vertices.size(), 4u);  // only the second quad
    for (const plat::Vertex2D& c : rec.calls[0].vertices)
        EXPECT_EQ(c.color, plat::PackRGBA(0xFF, 0, 0, 0x80));
}

// Two line primitives over four vertices give segments (0,1) and (2,3). The second has zero length
// and is dropped. The first runs horizontally from x 10 to x 20 and becomes a quad one pixel tall.
// Its colour keeps alpha zero, unlike flat quads, which are skipped at alpha zero.
TEST_F(DeviceDraw, LinesAreOnePixelThickInTheFirstVertexColourWhateverItsAlpha) {
    auto v = Numbered(4, 0x00FF0000);
    v[0].x = 10;
    v[0].y = 10;
    v[1].x = 20;
    v[1].y = 10;
    v[2].x = 5;
    v[2].y = 5;
    v[3] = v[2];  // zero length: nothing
    dev->DrawPrimitives(2, 2, v);
    ASSERT_EQ(rec.calls.size(), 1u);
    const auto& q = rec.calls[0].vertices;
    ASSERT_EQ(q.size(), 4u);
    // The quad's vertical extent is taken over all four corners, so the check does not depend on
    // corner order.
    float top = std::min({q[0].y, q[1].y, q[2].y, q[3].y});
    float bottom = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
    EXPECT_FLOAT_EQ(bottom - top, 1.0f);
    EXPECT_EQ(q[0].color, plat::PackRGBA(0xFF, 0, 0, 0));
}

// Vertex 0's specular becomes addColor on every vertex of the call, on both the flat and the
// textured path. Vertex 1's specular is ignored, and a zero specular on vertex 0 gives zero
// everywhere.
TEST_F(DeviceDraw, FirstVertexSpecularIsAddedToTheWholeCall) {
    auto v = Numbered(4);
    v[0].specular = 0xFF202020;
    v[1].specular = 0xFFFFFFFF;  // only the first vertex counts
    dev->DrawPrimitives(0, 2, v);
    dev->pTexture = FakeTexture();
    dev->DrawPrimitives(0, 2, v);
    v[0].specular = 0;
    dev->DrawPrimitives(0, 2, v);
    ASSERT_EQ(rec.calls.size(), 3u);
    for (int c = 0; c < 2; ++c) {
        for (const plat::Vertex2D& x : rec.calls[c].vertices) EXPECT_EQ(x.addColor, 0xFF202020u) << c;
    }
    for (const plat::Vertex2D& x : rec.calls[2].vertices) EXPECT_EQ(x.addColor, 0u);
}

// The count is cut down to the primitives the span can hold. A list over 5 vertices fits
// floor(5/3) = 1 triangle, which is 3 indices. A strip over 5 vertices fits 5 - 2 = 3 triangles,
// which is 9 indices. A strip over 2 vertices fits none, so no call is recorded.
TEST_F(DeviceDraw, ShortVertexSpanDrawsOnlyWholePrimitives) {
    dev->pTexture = FakeTexture();
    auto v = Numbered(5);
    dev->DrawPrimitives(1, 100, v);  // a list of 100 triangles over 5 vertices: one triangle
    dev->DrawPrimitives(0, 100, v);  // a strip: 3 triangles
    dev->DrawPrimitives(0, 1, std::span<const KT_VERTEX>(v.data(), 2));  // not even one
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0].indices.size(), 3u);
    EXPECT_EQ(rec.calls[1].indices.size(), 9u);
}

// A qel::IMAGE that was never loaded has no texture, so the draw falls back to the untextured
// path: one flat quad with a null texture.
TEST_F(DeviceDraw, ImageTextureIsUsedAndAnImageWithoutTextureDrawsFlat) {
    qel::IMAGE image;  // never loaded: no texture
    dev->pTexture = &image;
    auto v = Numbered(4);
    dev->DrawPrimitives(0, 2, v);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].texture, nullptr);
    EXPECT_EQ(rec.calls[0].indices.size(), 6u);  // one flat quad
}

struct BlendCase {
    int32_t kind;
    plat::BlendState expected;
};

// Kinds 1 to 3 turn blending on with their own colour factors. Kind 0 and the unknown kind 7 both
// give blending off with One/Zero. nBlend keeps the raw kind, even for 7.
TEST_F(DeviceDraw, EachBlendKindSetsColourFactorsAndKeepsAlphaFactors) {
    const BlendCase cases[] = {
        {1, plat::BlendState::WithColor(true, plat::BlendFactor::SrcAlpha, plat::BlendFactor::InvSrcAlpha)},
        {2, plat::BlendState::WithColor(true, plat::BlendFactor::One, plat::BlendFactor::One)},
        {3, plat::BlendState::WithColor(true, plat::BlendFactor::Zero, plat::BlendFactor::InvSrcColor)},
        {0, plat::BlendState::WithColor(false, plat::BlendFactor::One, plat::BlendFactor::Zero)},
        {7, plat::BlendState::WithColor(false, plat::BlendFactor::One, plat::BlendFactor::Zero)},
    };
    for (const BlendCase& c : cases) {
        // The alpha factors are seeded on the recorder before each call and copied into the
        // expectation, so any change SetBlendMode made to them would fail the comparison.
        rec.blend.srcAlpha = plat::BlendFactor::DestAlpha;  // a caller's alpha factors stay as they are
        rec.blend.dstAlpha = plat::BlendFactor::InvDestAlpha;
        dev->SetBlendMode(c.kind);
        EXPECT_EQ(dev->nBlend, c.kind);
        plat::BlendState want = c.expected;
        want.srcAlpha = plat::BlendFactor::DestAlpha;
        want.dstAlpha = plat::BlendFactor::InvDestAlpha;
        EXPECT_EQ(rec.blend, want) << "kind " << c.kind;
    }
}

// Filter 1 maps to Linear and 3 to Nearest. Address 2 maps to Mirror, 1 to Repeat and 0 to Clamp,
// set on both axes. Setting one part of the sampler leaves the other part as it was, and the
// device stores the last raw values in nFilter and nAddress.
TEST_F(DeviceDraw, FilterAndAddressing) {
    dev->SetFilter(1);
    EXPECT_EQ(rec.sampler.filter, plat::TextureFilter::Linear);
    dev->SetAddress(2);
    EXPECT_EQ(rec.sampler.addressU, plat::TextureAddress::Mirror);
    EXPECT_EQ(rec.sampler.addressV, plat::TextureAddress::Mirror);
    EXPECT_EQ(rec.sampler.filter, plat::TextureFilter::Linear);  // kept
    dev->SetFilter(3);
    EXPECT_EQ(rec.sampler.filter, plat::TextureFilter::Nearest);
    dev->SetAddress(1);
    EXPECT_EQ(rec.sampler.addressU, plat::TextureAddress::Repeat);
    dev->SetAddress(0);
    EXPECT_EQ(rec.sampler.addressV, plat::TextureAddress::Clamp);
    EXPECT_EQ(dev->nFilter, 3);
    EXPECT_EQ(dev->nAddress, 0);
}

// BeginBatch leaves the batch closed, so the caller must call OpenBatch whenever BatchIsOpen is
// false. The batch holds 256 quads of 6 vertices, 1,536 in all. The append that fills it draws the
// batch at once and closes it, which is shown by nVertex becoming -1.
TEST_F(DeviceDraw, The257thQuadOpensANewBatchAfterTheFullOneIsDrawn) {
    dev->pTexture = FakeTexture();
    dev->BeginBatch();
    EXPECT_FALSE(dev->BatchIsOpen());
    KT_VERTEX quad[6];
    for (int q = 0; q < 256; ++q) {
        if (!dev->BatchIsOpen()) dev->OpenBatch();
        // Setting only x to the quad number keeps the quads distinguishable while the other vertex
        // fields keep their defaults.
        for (int k = 0; k < 6; ++k) quad[k].x = static_cast<float>(q);
        dev->AppendBatchQuad(quad);
    }
    // The 256th quad fills 1,536 vertices: drawn as one call, batch closed.
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].indices.size(), 1536u);
    EXPECT_FALSE(dev->BatchIsOpen());
    EXPECT_EQ(dev->nVertex, -1);
    // The 257th opens a new batch.
    dev->OpenBatch();
    dev->AppendBatchQuad(quad);
    // nVertex counts the queued vertices, so one quad gives 6.
    EXPECT_EQ(dev->nVertex, 6);
    EXPECT_EQ(rec.calls.size(), 1u);
    // EndBatch draws what is queued and returns nVertex to -1. A second EndBatch with nothing
    // queued records nothing.
    dev->EndBatch();
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[1].indices.size(), 6u);
    EXPECT_EQ(dev->nVertex, -1);
    dev->EndBatch();  // nothing queued: nothing drawn
    EXPECT_EQ(rec.calls.size(), 2u);
}

// Calling Shutdown a second time must not fail. Afterwards input is disabled and the game screen
// pointer is null.
TEST_F(DeviceDraw, ShutdownTwiceIsSafeAndClearsInput) {
    dev->bInputEnabled = 1;
    dev->Shutdown();
    dev->Shutdown();
    EXPECT_EQ(dev->bInputEnabled, 0);
    EXPECT_EQ(dev->pGameScreen, nullptr);
}

}  // namespace
