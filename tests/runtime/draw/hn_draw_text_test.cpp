// The text and fade primitives: glyph patterns from STARTPTN, skipped characters, pen placement with
// spacing, centring and rotation, bank changes, the formatted texts from game data, and the fade
// rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "project/kt_font.h"
#include "project/kt_sprite.h"
#include "runtime/draw/hn_draw_test_util.h"
#include "runtime/draw/hn_fade_draw.h"
#include "runtime/draw/hn_text_draw.h"
#include "runtime/world/hn_world.h"

namespace {

using drawtest::DrawTest;

class TextDraw : public DrawTest {
protected:
    static constexpr int kPatterns = 100;

    void SetUp() override {
        DrawTest::SetUp();
        if (HasFatalFailure()) return;
        // Pattern i is 8 x 10 with its centre point at the top-left; its left texture edge is i / 128.
        for (int i = 0; i < kPatterns; ++i) {
            KT_SPRITE_PTN p;
            p.RW = 8;
            p.RH = 10;
            p.U = static_cast<float>(i) / 128.0f;
            p.UW = 1.0f / 128.0f;
            p.VH = 1.0f;
            sprite.Patterns.push_back(p);
        }
        drawtest::BuildBank(sprite.Banks[0], 128, 16);
        drawtest::BuildBank(sprite.Banks[1], 128, 16);
        font.SPRITEGUID.pRecord = &sprite;
        font.STARTPTN = 1;
        req.pFont = &font;
        req.x = 100;
        req.y = 50;
        req.spacing = 2;
        req.lineHeight = 4;
    }

    // The pattern index and top-left corner of every glyph drawn, in order.
    struct Glyph {
        int32_t pattern;
        float x, y;
    };
    std::vector<Glyph> Glyphs() const {
        std::vector<Glyph> out;
        for (const auto& call : rec.calls) {
            for (size_t k = 0; k + 5 < call.vertices.size(); k += 6) {
                const plat::Vertex2D& tl = call.vertices[k];
                out.push_back({static_cast<int32_t>(std::lround(tl.u * 128)), tl.x, tl.y});
            }
        }
        return out;
    }

    KT_SPRITE sprite;
    KT_FONT font;
    HN_TEXT_DRAW req;
};

TEST_F(TextDraw, GlyphsComeFromStartPatternAndTheLineStartsHalfAHeightDown) {
    EXPECT_EQ(req.Draw(*dev, "AB"), 0);
    ASSERT_EQ(rec.calls.size(), 1u);  // one bank: one call
    const auto g = Glyphs();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].pattern, 33);
    EXPECT_EQ(g[1].pattern, 34);
    // Height = line height 4 + 10: the pen starts at y + 7; each glyph advances by spacing 2 + width 8.
    EXPECT_FLOAT_EQ(g[0].x, 100);
    EXPECT_FLOAT_EQ(g[0].y, 57);
    EXPECT_FLOAT_EQ(g[1].x, 110);
    EXPECT_EQ(rec.calls[0].texture, drawtest::TextureOf(sprite.Banks[0]));
}

TEST_F(TextDraw, CharactersWithoutAPatternAreSkippedWithoutAdvancing) {
    // With STARTPTN 1, codes below 32 have no pattern, nor have negative (high-bit) bytes; code 32 + 99
    // is past the list.
    req.Draw(*dev, std::string("\x01"
                               "A\x1F"
                               "\xC0"
                               "B\x83",
                               6));
    auto g = Glyphs();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].pattern, 33);
    EXPECT_FLOAT_EQ(g[0].x, 100);
    EXPECT_EQ(g[1].pattern, 34);
    EXPECT_FLOAT_EQ(g[1].x, 110);
    // A STARTPTN that moves every code outside the list draws nothing, and is no overflow.
    rec.calls.clear();
    font.STARTPTN = INT32_MAX;
    EXPECT_EQ(req.Draw(*dev, "AB"), 0);
    EXPECT_TRUE(Glyphs().empty());
}

TEST_F(TextDraw, CentredAndRotatedPlacement) {
    req.centred = true;
    req.Draw(*dev, "AB");
    auto g = Glyphs();
    ASSERT_EQ(g.size(), 2u);
    // Width 20, height 14: centred on (100, 50).
    EXPECT_FLOAT_EQ(g[0].x, 90);
    EXPECT_FLOAT_EQ(g[0].y, 50);
    EXPECT_FLOAT_EQ(g[1].x, 100);

    rec.calls.clear();
    req.centred = false;
    req.angle = 16384;  // a quarter turn: the pen walks down the screen
    req.scale = 32768;  // at half size
    req.Draw(*dev, "AB");
    g = Glyphs();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_NEAR(g[0].x, 100, 1e-4);
    EXPECT_NEAR(g[0].y, 57, 1e-4);
    EXPECT_NEAR(g[1].x, 100, 1e-4);
    EXPECT_NEAR(g[1].y, 62, 1e-4);
}

TEST_F(TextDraw, BankChangeDrawsTheGlyphsQueuedSoFar) {
    sprite.Patterns[34].BANK = 1;  // 'B'
    sprite.Patterns[35].BANK = 6;  // 'C': a bank without an image is not drawn but keeps its place
    req.Draw(*dev, "ABCA");
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[0].texture, drawtest::TextureOf(sprite.Banks[0]));
    EXPECT_EQ(rec.calls[1].texture, drawtest::TextureOf(sprite.Banks[1]));
    EXPECT_EQ(rec.calls[2].texture, drawtest::TextureOf(sprite.Banks[0]));
    const auto g = Glyphs();
    ASSERT_EQ(g.size(), 3u);
    EXPECT_FLOAT_EQ(g[2].x, 130);
}

TEST_F(TextDraw, LongTextIsCutAndQueuedInCallsOfAtMost1018Vertices) {
    req.Draw(*dev, std::string(5000, 'A'));
    size_t glyphs = 0;
    for (const auto& call : rec.calls) {
        EXPECT_LE(call.vertices.size(), 1020u);
        glyphs += call.vertices.size() / 6;
    }
    EXPECT_EQ(glyphs, 1023u);
    EXPECT_EQ(rec.calls.size(), 7u);  // 6 x 170 + 3
}

TEST_F(TextDraw, NoFontOrNoSpriteReturnsTheTextLength) {
    HN_TEXT_DRAW none;
    EXPECT_EQ(none.Draw(*dev, "HELLO"), 5);
    EXPECT_EQ(none.DrawFormat(*dev, "CONTINUE? %d", {3}), 11);
    font.SPRITEGUID.pRecord = nullptr;
    EXPECT_EQ(req.Draw(*dev, "AB"), 2);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(rec.blendSets, 0);
}

TEST_F(TextDraw, FormatsFromDataGoThroughTheSafeFormatter) {
    // "%s" is printed as it stands; the integer conversion takes the argument.
    req.DrawFormat(*dev, "%s%02d", {7});
    auto g = Glyphs();
    ASSERT_EQ(g.size(), 4u);
    const int32_t want[4] = {'%' - 32, 's' - 32, '0' - 32, '7' - 32};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g[i].pattern, want[i]);
}

class FadeDraw : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        if (HasFatalFailure()) return;
        drawtest::BuildBank(bank, 8, 8);
    }
    KT_TEXTURE bank;
};

TEST_F(FadeDraw, AlphaIsCappedAt255AndNothingAtZero) {
    HN_FADE fade;
    fade.Reset(10, 20, 300, 200);
    fade.color = 0x00336699u;
    fade.current = 0;
    HnDrawFade(*dev, fade);
    fade.current = -4;
    HnDrawFade(*dev, fade);
    EXPECT_TRUE(rec.calls.empty());

    dev->pTexture = drawtest::TextureOf(bank);  // a texture left over from an earlier draw
    fade.current = 300;
    HnDrawFade(*dev, fade);
    fade.current = 128;
    HnDrawFade(*dev, fade);
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0].texture, nullptr);
    EXPECT_TRUE(rec.calls[0].blend.enable);
    EXPECT_EQ(rec.calls[0].blend.dstColor, plat::BlendState::Alpha().dstColor);
    for (const plat::Vertex2D& v : rec.calls[0].vertices) {
        EXPECT_EQ(v.color, plat::PackRGBA(0x33, 0x66, 0x99, 255));
        EXPECT_EQ(v.addColor, 0u);
    }
    EXPECT_EQ(V(1, 0).color >> 24, 128u);
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const plat::Vertex2D& v : rec.calls[0].vertices) {
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        top = std::min(top, v.y);
        bottom = std::max(bottom, v.y);
    }
    EXPECT_EQ(left, 10);
    EXPECT_EQ(right, 310);
    EXPECT_EQ(top, 20);
    EXPECT_EQ(bottom, 220);
}

}  // namespace
