// The sprite primitive: corners under rotation and scale, the -1 pattern rule, the alpha test, single
// quads, the vertex batch and the divided mesh.
#include <gtest/gtest.h>

#include <vector>

#include "project/kt_sprite.h"
#include "runtime/draw/hn_draw_test_util.h"
#include "runtime/draw/hn_sprite_draw.h"

namespace {

using drawtest::DrawTest;

KT_SPRITE_PTN Pattern(float rw, float rh, float cx, float cy, int32_t bank = 0) {
    KT_SPRITE_PTN p;
    p.RW = rw;
    p.RH = rh;
    p.CX = cx;
    p.CY = cy;
    p.U = 0.25f;
    p.V = 0.5f;
    p.UW = 0.125f;
    p.VH = 0.0625f;
    p.BANK = bank;
    return p;
}

struct Point {
    float x, y;
};

class SpriteDraw : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        if (HasFatalFailure()) return;
        sprite.Patterns.push_back(Pattern(4, 2, 1, 1));     // pattern 0
        sprite.Patterns.push_back(Pattern(8, 8, 4, 4, 1));  // pattern 1, bank 1
        sprite.Patterns.push_back(Pattern(2, 2, 0, 0, 5));  // pattern 2, bank 5 (no image)
        drawtest::BuildBank(sprite.Banks[0], 64, 32);
        drawtest::BuildBank(sprite.Banks[1], 16, 16);
        req.pSprite = &sprite;
        req.x = 10;
        req.y = 20;
        req.z = 65535.0f / 2;
        req.color = 0xFF102030u;
        req.addColor = 0x00010203u;
    }

    KT_SPRITE sprite;
    HN_SPRITE_DRAW req;
};

TEST_F(SpriteDraw, CornersForRotationAndScale) {
    struct Case {
        const char* name;
        int32_t angle, scale;
        float sx, sy;
        Point tl, bl, tr, br;
    };
    // Pattern 0: 4 x 2 with the centre point at (1, 1), placed at (10, 20).
    const Case cases[] = {
        {"plain", 0, 65536, 1, 1, {9, 19}, {9, 21}, {13, 19}, {13, 21}},
        // A quarter turn maps local (1, 0) to (0, 1): local (-1, -1) goes to (1, -1).
        {"quarter turn", 16384, 65536, 1, 1, {11, 19}, {9, 19}, {11, 23}, {9, 23}},
        {"half scale", 0, 32768, 1, 1, {9.5f, 19.5f}, {9.5f, 20.5f}, {11.5f, 19.5f}, {11.5f, 20.5f}},
        {"half turn", 32768, 65536, 1, 1, {11, 21}, {11, 19}, {7, 21}, {7, 19}},
        {"aspect 2 x 0.5", 0, 65536, 2, 0.5f, {8, 19.5f}, {8, 20.5f}, {16, 19.5f}, {16, 20.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        req.angle = c.angle;
        req.scale = c.scale;
        HN_QUAD q;
        ASSERT_TRUE(req.CornersScaled(c.sx, c.sy, q));
        const Point want[4] = {c.tl, c.bl, c.tr, c.br};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(q[k].x, want[k].x, 1e-4) << "corner " << k;
            EXPECT_NEAR(q[k].y, want[k].y, 1e-4) << "corner " << k;
        }
    }
    // Texture coordinates, depth, rhw and colours per corner.
    HN_QUAD q;
    req.angle = 0;
    req.scale = 65536;
    ASSERT_TRUE(req.Corners(q));
    EXPECT_EQ(req.pPattern, &sprite.Patterns[0]);
    const float u[4] = {0.25f, 0.25f, 0.375f, 0.375f};
    const float v[4] = {0.5f, 0.5625f, 0.5f, 0.5625f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(q[k].u, u[k]);
        EXPECT_FLOAT_EQ(q[k].v, v[k]);
        EXPECT_FLOAT_EQ(q[k].z, 0.5f);
        EXPECT_EQ(q[k].rhw, 1.0f);
        EXPECT_EQ(q[k].diffuse, 0xFF102030u);
        EXPECT_EQ(q[k].specular, 0x00010203u);
    }
}

TEST_F(SpriteDraw, PatternLookupBounds) {
    HN_QUAD q;
    req.patternIndex = -1;  // looks up pattern 0
    EXPECT_TRUE(req.Corners(q));
    EXPECT_EQ(req.pPattern, &sprite.Patterns[0]);
    EXPECT_NEAR(q[0].x, 9, 1e-5);
    for (int32_t bad : {-2, 3, 1 << 30, INT32_MIN}) {
        req.patternIndex = bad;
        EXPECT_FALSE(req.Corners(q)) << bad;
        EXPECT_EQ(req.pPattern, nullptr) << bad;
        req.Draw(*dev);
        req.DrawBatched(*dev);
    }
    dev->EndBatch();
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(rec.blendSets, 0);
    HN_SPRITE_DRAW none;  // no sprite at all
    EXPECT_FALSE(none.Corners(q));
    none.Draw(*dev);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(SpriteDraw, PatternMinusOneSetsTheStateButDrawsNothing) {
    req.patternIndex = -1;
    req.blend = 2;
    req.filter = 1;
    req.address = 1;
    req.Draw(*dev);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(dev->nBlend, 2);
    EXPECT_EQ(dev->nFilter, 1);
    EXPECT_EQ(dev->nAddress, 1);
    EXPECT_EQ(dev->pTexture.image, sprite.Banks[0].Image());
    EXPECT_EQ(rec.blend.dstColor, plat::BlendState::Additive().dstColor);
}

TEST_F(SpriteDraw, AlphaTestOnlyForBlendKindZero) {
    req.color = 0x00FFFFFFu;
    req.blend = 0;
    req.Draw(*dev);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(rec.blendSets, 0);  // no state changed either
    req.blend = 1;
    req.Draw(*dev);
    ASSERT_EQ(rec.calls.size(), 1u);  // drawn, transparent
    EXPECT_EQ(rec.calls[0].vertices[0].color >> 24, 0u);
}

TEST_F(SpriteDraw, DrawIsOneStripWithTheBankTexture) {
    req.patternIndex = 1;
    req.blend = 1;
    req.Draw(*dev);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].texture, drawtest::TextureOf(sprite.Banks[1]));
    ASSERT_EQ(rec.calls[0].vertices.size(), 4u);
    EXPECT_EQ(rec.calls[0].indices, (std::vector<uint16_t>{0, 1, 2, 1, 2, 3}));
    EXPECT_FLOAT_EQ(V(0, 0).x, 6);   // top-left
    EXPECT_FLOAT_EQ(V(0, 1).y, 24);  // bottom-left
    EXPECT_FLOAT_EQ(V(0, 3).x, 14);  // bottom-right
    EXPECT_TRUE(rec.calls[0].blend.enable);

    // A bank without a built image draws nothing.
    rec.calls.clear();
    req.patternIndex = 2;
    req.Draw(*dev);
    req.DrawBatched(*dev);
    dev->EndBatch();
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(SpriteDraw, BatchTakesTheFirstQuadsStateAndFlushesAt256Quads) {
    dev->BeginBatch();
    req.blend = 2;
    req.DrawBatched(*dev);
    req.blend = 1;  // later quads do not change the batch's state
    req.patternIndex = 1;
    req.DrawBatched(*dev);
    req.patternIndex = -1;  // nothing for -1
    req.DrawBatched(*dev);
    EXPECT_EQ(dev->nVertex, 12);
    dev->EndBatch();
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].texture, drawtest::TextureOf(sprite.Banks[0]));
    EXPECT_EQ(rec.calls[0].blend.dstColor, plat::BlendState::Additive().dstColor);
    ASSERT_EQ(rec.calls[0].vertices.size(), 12u);
    // Two triangles per quad: top-left, bottom-left, top-right, then bottom-left, top-right, bottom-right.
    const float xs[6] = {9, 9, 13, 9, 13, 13};
    const float ys[6] = {19, 21, 19, 21, 19, 21};
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(V(0, k).x, xs[k]);
        EXPECT_FLOAT_EQ(V(0, k).y, ys[k]);
    }

    rec.calls.clear();
    req.patternIndex = 0;
    dev->BeginBatch();
    for (int i = 0; i < 256; ++i) req.DrawBatched(*dev);
    ASSERT_EQ(rec.calls.size(), 1u);  // 1,536 vertices went out by themselves
    EXPECT_EQ(rec.calls[0].vertices.size(), 1536u);
    EXPECT_FALSE(dev->BatchIsOpen());
    req.patternIndex = 1;  // the next quad opens a new batch with its own image
    req.DrawBatched(*dev);
    dev->EndBatch();
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[1].texture, drawtest::TextureOf(sprite.Banks[1]));
}

// A plain grid of columns x rows vertices with x = 10 j, y = 10 i, u = j.
std::vector<KT_VERTEX> Grid(int columns, int rows, float dx = 0, float dy = 0, float du = 0) {
    std::vector<KT_VERTEX> g(static_cast<size_t>(columns * rows));
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            KT_VERTEX& v = g[static_cast<size_t>(i * columns + j)];
            v.x = 10.0f * static_cast<float>(j) + dx;
            v.y = 10.0f * static_cast<float>(i) + dy;
            v.u = static_cast<float>(j) + du;
            v.diffuse = 0xFFFFFFFFu;
        }
    }
    return g;
}

TEST_F(SpriteDraw, MeshCombinesAspectPositionsThenOffsets) {
    const auto plain = Grid(3, 3);
    const auto aspect1 = Grid(3, 3, 1000, 1000);
    const auto aspect2 = Grid(3, 3, 500, 0);  // the last aspect wins
    std::vector<KT_VERTEX> raster(9);
    for (auto& v : raster) {
        v.x = 1;
        v.u = 0.5f;
    }
    const auto wrongSize = Grid(4, 3, 9999);    // another grid size: left out
    const std::vector<KT_VERTEX> shortGrid(2);  // too few vertices: left out
    const HN_MESH_GRID grids[] = {
        {3, 2, 2, plain},  // effect 0 is the plain mesh whatever its type
        {0, 2, 2, raster}, {3, 2, 2, aspect1}, {3, 2, 2, aspect2}, {1, 3, 2, wrongSize}, {2, 2, 2, shortGrid},
    };
    req.blend = 1;
    ASSERT_TRUE(req.DrawMesh(*dev, grids));
    ASSERT_EQ(rec.calls.size(), 2u);  // one strip per pair of rows
    for (size_t c = 0; c < 2; ++c) {
        ASSERT_EQ(rec.calls[c].vertices.size(), 6u);
        for (size_t k = 0; k < 6; ++k) {
            const int j = static_cast<int>(k / 2), i = static_cast<int>(c + k % 2);
            EXPECT_FLOAT_EQ(V(c, k).x, 10.0f * static_cast<float>(j) + 500 + 1) << c << "," << k;
            EXPECT_FLOAT_EQ(V(c, k).y, 10.0f * static_cast<float>(i)) << c << "," << k;
            EXPECT_FLOAT_EQ(V(c, k).u, static_cast<float>(j) + 0.5f) << c << "," << k;
        }
    }
    EXPECT_EQ(rec.calls[0].texture, drawtest::TextureOf(sprite.Banks[0]));
}

TEST_F(SpriteDraw, MeshRefusesWhatItCannotDraw) {
    const auto plain = Grid(3, 2);
    const HN_MESH_GRID good[] = {{0, 2, 1, plain}};
    req.patternIndex = -1;  // no -1 rule for the mesh
    EXPECT_FALSE(req.DrawMesh(*dev, good));
    req.patternIndex = 3;
    EXPECT_FALSE(req.DrawMesh(*dev, good));
    req.patternIndex = 0;
    EXPECT_FALSE(req.DrawMesh(*dev, {}));
    const HN_MESH_GRID tooFew[] = {{0, 4, 4, plain}};
    EXPECT_FALSE(req.DrawMesh(*dev, tooFew));
    const HN_MESH_GRID negative[] = {{0, -1, 1, plain}};
    EXPECT_FALSE(req.DrawMesh(*dev, negative));
    const HN_MESH_GRID huge[] = {{0, INT32_MAX, INT32_MAX, plain}};
    EXPECT_FALSE(req.DrawMesh(*dev, huge));
    EXPECT_TRUE(rec.calls.empty());
    // A single column (DIVX 0) is a grid with nothing between its columns: no triangles.
    const auto column = Grid(1, 2);
    const HN_MESH_GRID single[] = {{0, 0, 1, column}};
    EXPECT_TRUE(req.DrawMesh(*dev, single));
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_TRUE(req.DrawMesh(*dev, good));
    EXPECT_EQ(rec.calls.size(), 1u);
}

}  // namespace
