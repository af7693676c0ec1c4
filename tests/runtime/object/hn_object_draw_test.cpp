// Drawing characters: colour bytes, the sprite and pattern choice with its placeholders, the scroll
// offset, shadows, texts, the child tree order and deep or looping child trees.
#include "runtime/object/hn_object_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "project/kt_font.h"
#include "runtime/draw/hn_draw_test_util.h"
#include "runtime/draw/hn_fade_draw.h"
#include "runtime/runtime_test_util.h"

namespace {

using drawtest::DrawTest;
using tess::test::RuntimeFixture;

// Axis-aligned box around the vertices of one recorded draw call. BoundsOf starts it inverted at
// ±1e9, so a call with no vertices gives x0 > x1.
struct Bounds {
    float x0, y0, x1, y1;
};

// Fixture for drawing a character through DrawTest's recording device, so each test can check the
// calls in rec. fx owns the world, project and stage the characters live in.
class ObjectDraw : public DrawTest {
protected:
    // Stops early on a fatal failure in the base setup, so no world is built against a device that
    // never came up. Make(20) gives room for 20 characters.
    void SetUp() override {
        DrawTest::SetUp();
        if (HasFatalFailure()) return;
        Make(20);
    }
    // Stage is cleared before the fixture is reset, because the shadow test points it at the
    // fixture's own stage.
    void TearDown() override {
        if (fx) fx->world->Stage = nullptr;
        fx.reset();
        DrawTest::TearDown();
    }
    // Replaces the fixture with one of capacity maxNormal. Bank 0 gets 16 x 16 patterns, which the
    // bounds checks rely on: at (100, 50) a pattern spans 92..108 by 42..58.
    void Make(int32_t maxNormal) {
        if (fx) fx->world->Stage = nullptr;
        fx = std::make_unique<RuntimeFixture>(maxNormal, 4);
        drawtest::BuildBank(fx->sprite->Banks[0], 16, 16);
    }
    HN_WORLD& W() { return *fx->world; }

    // A spawned character at (x, y), scale 1, white.
    HN_OBJECT* Obj(const KT_OBJECT* t, float x, float y) {
        // Spawn gives nullptr when the pool is full. Scale 65536 is size 1; the placeholder test
        // uses 131072 for double size.
        HN_OBJECT* o = fx->Spawn(t, x, y);
        if (o == nullptr) return nullptr;
        o->World.scale = 65536;
        o->World.color = {1, 1, 1, 1};
        return o;
    }
    // A template with an empty sprite list draws a placeholder square. The tree tests use it so
    // that each character makes exactly one call centred on its own x.
    KT_OBJECT* NoSprites() {
        KT_OBJECT* t = fx->Template();
        t->Sprites.clear();
        return t;
    }

    // at() throws if call c was never recorded, so a missing draw fails loudly instead of reading
    // past the list.
    Bounds BoundsOf(size_t c) const {
        Bounds b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const auto& v : rec.calls.at(c).vertices) {
            b.x0 = std::min(b.x0, v.x);
            b.y0 = std::min(b.y0, v.y);
            b.x1 = std::max(b.x1, v.x);
            b.y1 = std::max(b.y1, v.y);
        }
        return b;
    }
    float CentreX(size_t c) const {
        const Bounds b = BoundsOf(c);
        return (b.x0 + b.x1) / 2;
    }
    // The vertex colour the device produces for an untextured ARGB colour.
    uint32_t FlatColour(uint32_t argb) {
        RECORDING_DRAW_BACKEND other;
        KT_DEVICE d;
        d.SetDrawBackend(&other);
        HnDrawFade(d, 0, 0, 4, 4, static_cast<int32_t>(argb >> 24), argb & 0xFFFFFFu);
        return other.calls.at(0).vertices.at(0).color;
    }

    std::unique_ptr<RuntimeFixture> fx;
};

// Each channel is scaled by 255 and truncated after clamping. For example, 0.5 gives 127.5 → 127,
// 0.999 gives 254.7 → 254, and NaN gives 0. HnColorArgb packs A, R, G, B, so {0.5, 2, -1, 1}
// becomes FF 7F FF 00.
TEST(ObjectColour, ChannelsAreClampedScaledAndTruncated) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float c;
        uint8_t byte;
    } cases[] = {{-1.0f, 0}, {0.0f, 0}, {0.5f, 127}, {0.999f, 254}, {1.0f, 255}, {7.0f, 255}, {nan, 0}};
    for (const auto& k : cases) EXPECT_EQ(HnColorByte(k.c), k.byte) << k.c;
    EXPECT_EQ(HnColorArgb(HN_RGBA{0.5f, 2.0f, -1.0f, 1.0f}), 0xFF7FFF00u);
}

// Request n selects pattern index n - 1, and request 0 gives -1 (nothing drawn). Request -1 falls
// back to the current animation pattern, so 3 becomes index 2. A sprite index outside the list
// gives no sprite and placeholder 1.
TEST_F(ObjectDraw, SpriteAndPatternChoice) {
    KT_OBJECT* t = fx->Template();
    HN_OBJECT* o = Obj(t, 0, 0);
    ASSERT_NE(o, nullptr);
    const struct {
        const char* name;
        int32_t spriteIndex, request, current;
        bool sprite;
        int32_t pattern, placeholder;
    } cases[] = {
        {"request 2", 0, 2, 0, true, 1, -1},        {"request 0", 0, 0, 5, true, -1, -1},
        {"animation", 0, -1, 3, true, 2, -1},       {"index past end", 1, 1, 0, false, -1, 1},
        {"negative index", -1, 1, 0, false, -1, 1},
    };
    for (const auto& k : cases) {
        o->SpriteIndex = k.spriteIndex;
        o->PatternRequest = k.request;
        o->CurrentPattern = k.current;
        const HN_DRAW_CHOICE c = HnChooseSprite(*o);
        EXPECT_EQ(c.sprite != nullptr, k.sprite) << k.name;
        EXPECT_EQ(c.patternIndex, k.pattern) << k.name;
        EXPECT_EQ(c.placeholder, k.placeholder) << k.name;
    }
    o->SpriteIndex = 0;
    // An unresolved record and an empty list both give placeholder 0.
    t->Sprites[0].pRecord = nullptr;  // unresolved sprite record
    EXPECT_EQ(HnChooseSprite(*o).placeholder, 0);
    t->Sprites.clear();
    EXPECT_EQ(HnChooseSprite(*o).placeholder, 0);
}

// The second Template argument is the pattern request; 0 draws nothing. Setting MF_NO_RENDER adds
// no call, so the count stays at 1.
TEST_F(ObjectDraw, PatternRequestZeroDrawsNothingAndOthersDrawTheQuad) {
    HN_OBJECT* o = Obj(fx->Template(0, 0), 100, 50);
    HnDrawObject(*dev, W(), *o);
    EXPECT_TRUE(rec.calls.empty());
    o->PatternRequest = 1;
    HnDrawObject(*dev, W(), *o);
    ASSERT_EQ(rec.calls.size(), 1u);
    const Bounds b = BoundsOf(0);
    EXPECT_FLOAT_EQ(b.x0, 92);
    EXPECT_FLOAT_EQ(b.y1, 58);
    o->MainFlag |= MF_NO_RENDER;
    HnDrawObject(*dev, W(), *o);
    EXPECT_EQ(rec.calls.size(), 1u);
}

// Angles use 65536 units a turn, so 16384 is a quarter turn and 8192 an eighth. The placeholder's
// half side is 16. At double size that becomes 32, and turned by 45 degrees its corners reach 16√2
// from the centre. The two kinds of placeholder have different flat colours and no texture.
TEST_F(ObjectDraw, PlaceholderSquaresTurnAndScaleWithTheCharacter) {
    const float r45 = 16.0f * std::sqrt(2.0f);
    const struct {
        const char* name;
        bool noSprites;
        int32_t angle, scale;
        float half;
        uint32_t argb;
    } cases[] = {
        {"no sprite list, quarter turn, double size", true, 16384, 131072, 32, 0xFFFF0000u},
        {"index past the list, eighth turn", false, 8192, 65536, r45, 0xFF00FF00u},
    };
    for (const auto& k : cases) {
        rec.calls.clear();
        HN_OBJECT* o = Obj(k.noSprites ? NoSprites() : fx->Template(), 100, 50);
        if (!k.noSprites) o->SpriteIndex = 3;
        o->World.angle = k.angle;
        o->World.scale = k.scale;
        HnDrawObject(*dev, W(), *o);
        ASSERT_EQ(rec.calls.size(), 1u) << k.name;
        const Bounds b = BoundsOf(0);
        EXPECT_NEAR(b.x0, 100 - k.half, 1e-3) << k.name;
        EXPECT_NEAR(b.x1, 100 + k.half, 1e-3) << k.name;
        EXPECT_NEAR(b.y0, 50 - k.half, 1e-3) << k.name;
        EXPECT_EQ(rec.calls[0].texture, nullptr) << k.name;
        EXPECT_EQ(rec.calls[0].vertices[0].color, FlatColour(k.argb)) << k.name;
    }
}

TEST_F(ObjectDraw, FieldScrollMovesCharactersButNotOutsideOfGameOnes) {
    W().ScrollOffsetX = 10.7f;
    W().ScrollOffsetY = -20.2f;
    HN_OBJECT* in = Obj(fx->Template(), 100.9f, 50.5f);
    HN_OBJECT* out = Obj(fx->Template(MF_OUTSIDE_OF_GAME), 100.9f, 50.5f);
    const HN_SPRITE_DRAW a = HnObjectRequest(W(), *in, HnChooseSprite(*in));
    const HN_SPRITE_DRAW b = HnObjectRequest(W(), *out, HnChooseSprite(*out));
    EXPECT_EQ(a.x, 90);
    EXPECT_EQ(a.y, 70);
    EXPECT_EQ(b.x, 100);
    EXPECT_EQ(b.y, 50);
    // Positions that are not numbers or far out of range give defined values.
    in->World.x = std::numeric_limits<float>::quiet_NaN();
    in->World.y = 1e30f;
    const HN_SPRITE_DRAW c = HnObjectRequest(W(), *in, HnChooseSprite(*in));
    EXPECT_EQ(c.x, -10);
    EXPECT_EQ(c.y, INT32_MAX);
}

// Template(0, 2) requests pattern 2, which is index 1. The add colour {0, 0, 1, 0.2} packs to
// alpha 0.2 × 255 = 51 = 0x33 and blue 0xFF.
TEST_F(ObjectDraw, RequestCarriesStateAndColourBytes) {
    HN_OBJECT* o = Obj(fx->Template(0, 2), 0, 0);
    o->Z = 1234;
    o->World.angle = 77;
    o->World.scale = 3000;
    o->Blend = 2;
    o->TexFilter = 1;
    o->TexAddress = 2;
    o->World.color = {0.5f, 2.0f, -1.0f, 1.0f};
    o->World.add = {0.0f, 0.0f, 1.0f, 0.2f};
    const HN_SPRITE_DRAW r = HnObjectRequest(W(), *o, HnChooseSprite(*o));
    EXPECT_EQ(r.patternIndex, 1);
    EXPECT_FLOAT_EQ(r.z, 1234);
    EXPECT_EQ(r.angle, 77);
    EXPECT_EQ(r.scale, 3000);
    EXPECT_EQ(r.blend, 2);
    EXPECT_EQ(r.filter, 1);
    EXPECT_EQ(r.address, 2);
    EXPECT_EQ(r.color, 0xFF7FFF00u);
    EXPECT_EQ(r.addColor, 0x330000FFu);
}

// The shadow is drawn at the shadow position plus the stage offset, which is (140, 80) here. At
// 50% scale it is 8 x 8, spanning 136..144. It needs all three of: a running stage, MF_DRAW_SHADOW
// and SHADOWED. With any one missing the call count stays at 1.
TEST_F(ObjectDraw, ShadowIsOffsetScaledAndNeedsTheStageAndTheFlag) {
    KT_STAGE& stage = *fx->stage;
    stage.SHADOWED = true;
    stage.SHADOWSCALE = 50;
    stage.SHADOWPOSX = 40;
    stage.SHADOWPOSY = 30;
    HN_OBJECT* o = Obj(fx->Template(MF_DRAW_SHADOW), 0, 0);
    o->ShadowX = 100;
    o->ShadowY = 50;

    HnDrawObjectShadow(*dev, W(), *o);  // no stage runs
    EXPECT_TRUE(rec.calls.empty());
    W().Stage = &stage;
    HnDrawObjectShadow(*dev, W(), *o);
    ASSERT_EQ(rec.calls.size(), 1u);
    const Bounds b = BoundsOf(0);  // 16 x 16 at half scale, centred on (140, 80)
    EXPECT_FLOAT_EQ(b.x0, 136);
    EXPECT_FLOAT_EQ(b.x1, 144);
    EXPECT_FLOAT_EQ(b.y0, 76);

    o->MainFlag &= ~MF_DRAW_SHADOW;
    HnDrawObjectShadow(*dev, W(), *o);
    o->MainFlag |= MF_DRAW_SHADOW;
    stage.SHADOWED = false;
    HnDrawObjectShadow(*dev, W(), *o);
    EXPECT_EQ(rec.calls.size(), 1u);
}

// Source 64 reads Work[option] and 65 reads GlobalFlag[option]. A small source reads
// Locals[source], so 2 shows Locals[2] = 4. Option 999 and source 200 both print 0. The first
// glyph is identified by its u coordinate: u × 128 equals its character code minus 32.
TEST_F(ObjectDraw, TextArgumentsComeFromWorkVariablesGlobalFlagsOrLocals) {
    KT_FONT* font = drawtest::NewGlyphFont(*fx->project);

    KT_OBJECT* t = fx->Template(0, 0);  // pattern request 0: the sprite draws nothing, the text still does
    t->STRENABLED = true;
    t->STRING = "%d";
    t->FONTGUID.pRecord = font;
    HN_OBJECT* o = Obj(t, 100, 50);
    W().Work[3] = 5;
    W().GlobalFlag[3] = 7;
    o->Locals[2] = 4;
    const struct {
        int32_t source, option;
        char shown;
    } cases[] = {{64, 3, '5'}, {65, 3, '7'}, {2, 0, '4'}, {64, 999, '0'}, {200, 0, '0'}};
    for (const auto& k : cases) {
        rec.calls.clear();
        t->STRWORK[0] = k.source;
        t->STROPT[0] = k.option;
        HnDrawObject(*dev, W(), *o);
        ASSERT_EQ(rec.calls.size(), 1u) << k.source;
        ASSERT_GE(rec.calls[0].vertices.size(), 6u);
        EXPECT_EQ(std::lround(rec.calls[0].vertices[0].u * 128), k.shown - 32) << k.source;
    }
    // A format asking for a string is printed as it stands.
    rec.calls.clear();
    t->STRING = "%s";
    HnDrawObject(*dev, W(), *o);
    ASSERT_EQ(rec.calls.size(), 1u);
    // Each glyph is six vertices, so twelve vertices mean "%s" printed as its two characters.
    EXPECT_EQ(rec.calls[0].vertices.size(), 12u);  // two glyphs: '%' and 's'
}

// Children with negative priority are drawn before the parent in ascending order, and priority 0
// is drawn on both sides. The expected x order is -3 (300), -1 (100), 0 (500), parent (0), 0
// (500), 1 (400) with its grandchild (900), then 2 (200). Every descendant takes the root's Z and
// ShadowZ.
TEST_F(ObjectDraw, TreeDrawsNegativeChildrenFirstAndCopiesDepth) {
    KT_OBJECT* t = NoSprites();
    HN_OBJECT* parent = Obj(t, 0, 0);
    parent->Z = 500;
    parent->ShadowZ = 600;
    // Priority 0 is drawn in both passes.
    const int32_t priorities[] = {-1, 2, -3, 1, 0};
    std::vector<HN_OBJECT*> kids;
    for (int i = 0; i < 5; ++i) {
        HN_OBJECT* c = Obj(t, 100.0f * static_cast<float>(i + 1), 0);
        c->ChildPriority = priorities[i];
        parent->Children.Insert(c, priorities[i]);
        kids.push_back(c);
    }
    HN_OBJECT* grandchild = Obj(t, 900, 0);
    grandchild->ChildPriority = 1;
    kids[3]->Children.Insert(grandchild, 1);

    HnDrawTree(*dev, W(), *parent);
    const std::vector<float> expected = {300, 100, 500, 0, 500, 400, 900, 200};
    ASSERT_EQ(rec.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(CentreX(i), expected[i]) << i;
    for (HN_OBJECT* c : kids) {
        EXPECT_FLOAT_EQ(c->Z, 500);
        EXPECT_FLOAT_EQ(c->ShadowZ, 600);
    }
    EXPECT_FLOAT_EQ(grandchild->Z, 500);

    // An inactive child is skipped with its own children; an inactive root draws nothing.
    rec.calls.clear();
    // Skipping kids[3] also skips its grandchild, so 8 - 2 = 6 calls remain.
    kids[3]->State |= ST_INACTIVE;
    HnDrawTree(*dev, W(), *parent);
    EXPECT_EQ(rec.calls.size(), 6u);
    rec.calls.clear();
    parent->State |= ST_INACTIVE;
    HnDrawTree(*dev, W(), *parent);
    EXPECT_TRUE(rec.calls.empty());
}

// A single line of 20001 characters, each the only child of the previous one. The pool holds
// kDepth + 2 so every spawn succeeds.
TEST_F(ObjectDraw, DeepChainsAreWalkedWithoutRecursionAndLoopsStop) {
    constexpr int kDepth = 20000;
    Make(kDepth + 2);
    KT_OBJECT* t = NoSprites();
    std::vector<HN_OBJECT*> chain;
    for (int i = 0; i <= kDepth; ++i) {
        HN_OBJECT* o = Obj(t, static_cast<float>(i), 0);
        ASSERT_NE(o, nullptr);
        o->ChildPriority = 1;
        if (!chain.empty()) {
            chain.back()->Children.Insert(o, 1);
            o->ParentSerial = chain.back()->Serial;
        }
        chain.push_back(o);
    }
    HnDrawTree(*dev, W(), *chain.front());
    ASSERT_EQ(rec.calls.size(), size_t(kDepth) + 1);
    EXPECT_FLOAT_EQ(CentreX(0), 0);
    EXPECT_FLOAT_EQ(CentreX(kDepth), kDepth);

    // A child list that leads back to the root ends after a bounded number of draws.
    rec.calls.clear();
    // Linking the last character back to the root makes a loop. The walk must still draw the whole
    // line once, and stop within 4 × (kDepth + 1) + 64 calls.
    chain.back()->Children.Insert(chain.front(), 1);
    HnDrawTree(*dev, W(), *chain.front());
    EXPECT_GT(rec.calls.size(), size_t(kDepth));
    EXPECT_LE(rec.calls.size(), size_t(4) * (kDepth + 1) + 64);
    // The child lists are emptied to remove the loop link before the root is released.
    for (HN_OBJECT* o : chain) o->Children.Clear();
    W().FreeObject(chain.front());  // the whole chain in one release
    EXPECT_EQ(W().LiveCount(), 0);
}

}  // namespace
