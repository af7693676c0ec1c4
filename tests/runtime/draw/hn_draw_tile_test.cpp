// The tile-layer primitive: visible range and wrap, the block-ordered tile index, texture coordinates,
// bank changes and queue flushes, and scroll maps or positions that would read outside the map or never
// finish.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "project/kt_scroll.h"
#include "runtime/draw/hn_draw_test_util.h"
#include "runtime/draw/hn_tile_draw.h"

namespace {

using drawtest::DrawTest;

// A tile word: present, in `bank`, cut from source column `col` and row `row` of the bank image.
uint32_t Tip(int32_t bank, int32_t col, int32_t row = 0) {
    return 1u | (uint32_t(bank) << 9) | (uint32_t(col) << 13) | (uint32_t(row) << 19);
}

struct Quad {
    float x, y;    // top-left on the screen
    int32_t tile;  // source column of the tile image (read back from the left texture edge)
    const plat::Texture* texture;
};

class TileDraw : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        if (HasFatalFailure()) return;
        map = KT_SCROLL::CreateNew();  // 256 x 256 tiles of 32 x 32 pixels
        map->SIZEX = 10;
        map->SIZEY = 1;
        for (int b = 0; b < 2; ++b) {
            map->Banks[static_cast<size_t>(b)] = std::make_unique<KT_TEXTURE>();
            drawtest::BuildBank(*map->Banks[static_cast<size_t>(b)], 2048, 64);  // 64 x 2 tile images
        }
        // Map column c shows source column c, so every quad says which map column it is.
        for (int c = 0; c < 10; ++c) map->SetTile(c, 0, Tip(0, c));
        req.pScroll = map.get();
    }

    // Every quad drawn, in order, across all calls (triangle lists: TL, BL, TR, TR, BL, BR).
    std::vector<Quad> Quads() const {
        std::vector<Quad> out;
        for (const auto& call : rec.calls) {
            EXPECT_EQ(call.vertices.size() % 6, 0u);
            for (size_t k = 0; k + 5 < call.vertices.size(); k += 6) {
                const plat::Vertex2D& tl = call.vertices[k];
                out.push_back(
                    {tl.x, tl.y, static_cast<int32_t>(std::lround(tl.u * 2048 / 32)), call.texture});
            }
        }
        return out;
    }

    std::unique_ptr<KT_SCROLL> map;
    HN_TILE_DRAW req;
};

TEST_F(TileDraw, WithoutWrapColumnZeroStartsAt40) {
    req.x = -40;
    req.Draw(*dev, 64, 32);
    const auto q = Quads();
    ASSERT_EQ(q.size(), 3u);  // columns -1 (skipped) to 2
    const float xs[3] = {40, 72, 104};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(q[i].x, xs[i]);
        EXPECT_FLOAT_EQ(q[i].y, 0);
        EXPECT_EQ(q[i].tile, i);
    }
}

TEST_F(TileDraw, WrapMovesTheScrollUpByWholeMapsAndRepeatsTheMap) {
    req.x = -40;
    req.wrap = true;
    req.Draw(*dev, 64, 32);
    std::vector<Quad> row0;
    for (const Quad& q : Quads())
        if (q.y == 0) row0.push_back(q);
    // x becomes 280: column 8 at -24, column 9 at 8, map column 0 again at 40, then column 1.
    ASSERT_EQ(row0.size(), 4u);
    const float xs[4] = {-24, 8, 40, 72};
    const int tiles[4] = {8, 9, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(row0[i].x, xs[i]);
        EXPECT_EQ(row0[i].tile, tiles[i]);
    }
    // The one-row map repeats downwards too: rows 0..2 are all map row 0.
    EXPECT_EQ(Quads().size(), 12u);
}

TEST_F(TileDraw, TileIndexFollowsTheEightByEightBlocks) {
    map->SIZEX = 20;
    map->SIZEY = 20;
    std::fill(map->TIPDATA.begin(), map->TIPDATA.end(), 0u);
    // Column 9, row 10 of a map 256 tiles wide: block (1, 1), 32 blocks per block row, inside (1, 2).
    const size_t index = (1 * 32 + 1) * 64 + 2 * 8 + 1;
    map->TIPDATA[index] = Tip(0, 5, 1);
    map->TIPDATA[index + 1] = Tip(0, 6) & ~1u;  // bit 0 clear: not drawn
    req.x = 0;
    req.y = 0;
    req.Draw(*dev, 640, 480);
    const auto q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].x, 9 * 32);
    EXPECT_FLOAT_EQ(q[0].y, 10 * 32);
    // Texture rectangle: source column 5, row 1 of a 2048 x 64 image.
    const auto& v = rec.calls[0].vertices;
    EXPECT_FLOAT_EQ(v[0].u, 5 * 32 / 2048.0f);
    EXPECT_FLOAT_EQ(v[0].v, 0.5f);
    EXPECT_FLOAT_EQ(v[5].u, 6 * 32 / 2048.0f);  // bottom-right
    EXPECT_FLOAT_EQ(v[5].v, 1.0f);
    EXPECT_FLOAT_EQ(v[5].x, 10 * 32);
    EXPECT_FLOAT_EQ(v[5].y, 11 * 32);
}

TEST_F(TileDraw, BankChangeDrawsWhatWasQueued) {
    // Banks by column: 0 0 1 1 0 2(no image) 0 ...
    const int banks[10] = {0, 0, 1, 1, 0, 2, 0, 0, 0, 0};
    for (int c = 0; c < 10; ++c) map->SetTile(c, 0, Tip(banks[c], c));
    req.Draw(*dev, 320, 32);
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[0].vertices.size(), 12u);
    EXPECT_EQ(rec.calls[0].texture, drawtest::TextureOf(*map->Banks[0]));
    EXPECT_EQ(rec.calls[1].texture, drawtest::TextureOf(*map->Banks[1]));
    EXPECT_EQ(rec.calls[1].vertices.size(), 12u);
    EXPECT_EQ(rec.calls[2].texture, drawtest::TextureOf(*map->Banks[0]));
    EXPECT_EQ(rec.calls[2].vertices.size(), 5u * 6u);  // column 5's bank has no image: skipped
}

TEST_F(TileDraw, QueueGoesOutAt1018VerticesAndAtTheEnd) {
    map->SIZEX = 200;
    for (int c = 0; c < 200; ++c) map->SetTile(c, 0, Tip(0, c % 64));
    req.Draw(*dev, 200 * 32 - 64, 32);  // columns 0..199 (and 200, outside)
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0].vertices.size(), 170u * 6u);  // 1,020: the first count of 1,018 or more
    EXPECT_EQ(rec.calls[1].vertices.size(), 30u * 6u);
}

TEST_F(TileDraw, BlendKindZeroDrawsOpaqueColour) {
    req.color = 0x00112233u;
    req.addColor = 0x00040506u;
    req.blend = 0;
    req.Draw(*dev, 32, 32);
    ASSERT_FALSE(rec.calls.empty());
    EXPECT_EQ(V(0, 0).color, plat::PackRGBA(0x11, 0x22, 0x33, 0xFF));
    EXPECT_EQ(V(0, 0).addColor, plat::PackRGBA(0x04, 0x05, 0x06, 0x00));
    EXPECT_FALSE(rec.calls[0].blend.enable);
    rec.calls.clear();
    req.blend = 1;  // other kinds keep the request's alpha
    req.Draw(*dev, 32, 32);
    ASSERT_FALSE(rec.calls.empty());
    EXPECT_EQ(V(0, 0).color >> 24, 0u);
}

TEST_F(TileDraw, UnsafeMapsAndPositionsDrawNothingOrStayInside) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float x, y;
        bool wrap;
    };
    const Case bad[] = {{"nan x", nan, 0, false},
                        {"nan y wrap", 0, nan, true},
                        {"inf x wrap", -inf, 0, true},
                        {"inf y", 0, inf, false}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        req.x = c.x;
        req.y = c.y;
        req.wrap = c.wrap;
        req.Draw(*dev, 640, 480);
        EXPECT_TRUE(rec.calls.empty());
    }
    // Huge positions are not truncated into undefined integers: far off the map without wrap, and some
    // place inside it with wrap.
    for (float big : {3e9f, -3e9f, 1e30f, -1e30f}) {
        SCOPED_TRACE(big);
        req.x = big;
        req.y = 0;
        req.wrap = false;
        req.Draw(*dev, 640, 480);
        EXPECT_TRUE(rec.calls.empty());
        req.wrap = true;
        req.Draw(*dev, 640, 480);
        for (const Quad& q : Quads()) EXPECT_TRUE(std::isfinite(q.x));
        rec.calls.clear();
    }
    req.x = 0;
    req.y = 0;

    // A map of size 0 with wrap would add 0 forever; tile size 0 would divide by zero.
    map->SIZEX = 0;
    req.wrap = true;
    req.x = -5;
    req.Draw(*dev, 640, 480);
    map->SIZEX = 10;
    map->TIPSIZEX = 0;
    req.Draw(*dev, 640, 480);
    map->TIPSIZEX = -32;
    req.Draw(*dev, 640, 480);
    map->TIPSIZEX = 32;
    EXPECT_TRUE(rec.calls.empty());
    req.Draw(*dev, -640, -480);  // a negative play rectangle counts as empty: the range's two extra tiles
    EXPECT_EQ(Quads().size(), 4u);
    rec.calls.clear();

    // Sizes that disagree with the tile array (fields set by hand, or the array cut short) never read
    // past it.
    map->SIZEX = 100000;
    map->SIZEY = 100000;
    req.wrap = false;
    req.Draw(*dev, 640, 480);
    map->TIPDATA.resize(10);
    req.Draw(*dev, 640, 480);
    map->TIPDATA.clear();
    req.wrap = true;
    req.Draw(*dev, 640, 480);
    HN_TILE_DRAW none;
    none.Draw(*dev, 640, 480);
}

TEST_F(TileDraw, HugePlayRectangleIsBounded) {
    map->TIPSIZEX = 1;
    map->TIPSIZEY = 1;
    req.Draw(*dev, INT32_MAX, 1);  // at most 8,194 columns are visited
    EXPECT_EQ(Quads().size(), 10u);
}

}  // namespace
