// Draw effects at run time: which effects a spawned character gets, how they step, the grids they build
// for a sprite request (hand-computed vertex positions and texture offsets), the guards on degenerate
// records, and a waved sprite drawn through the real field pass (pixels, and a screenshot for a person).
#include "runtime/object/hn_object_eff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "platform/image/image.h"
#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "project/kt_object_eff.h"
#include "runtime/object/hn_video.h"
#include "runtime/runtime_test_util.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/step/hn_draw_pass.h"
#include "support/embedded_bank.h"
#include "support/gl_fixture.h"

namespace {

using tess::test::RuntimeFixture;

constexpr float kPi = 3.1415927f;

template <typename T>
T* AddEffect(KT_OBJECT& t, int32_t index, bool enabled) {
    auto e = KT_OBJECT_EFF::Create(index);
    e->ENABLED = enabled;
    e->DIVX = t.EFFDIVX;
    e->DIVY = t.EFFDIVY;
    T* raw = static_cast<T*>(e.get());
    t.Effects.push_back(std::move(e));
    return raw;
}

// A request for the fixture's 16 x 16 pattern (centre 8, 8) at (100, 50), texture (0, 0)-(0.5, 0.25).
HN_SPRITE_DRAW Request(RuntimeFixture& fx) {
    KT_SPRITE_PTN& p = fx.sprite->Patterns[0];
    p.U = 0;
    p.V = 0;
    p.UW = 0.5f;
    p.VH = 0.25f;
    HN_SPRITE_DRAW req;
    req.pSprite = fx.sprite;
    req.x = 100;
    req.y = 50;
    req.patternIndex = 0;
    return req;
}

const KT_VERTEX& At(const HN_OBJECT_EFF& e, int i, int j) {
    return e.Vtx.at(static_cast<size_t>(i * e.Columns + j));
}

TEST(HnObjectEff, SpawnMakesThePlainMeshThenOneEffectPerEnabledRecord) {
    RuntimeFixture fx;
    KT_OBJECT* t = fx.Template();
    t->EFFDIVX = 4;
    t->EFFDIVY = 2;
    AddEffect<KT_OBJECT_UVSCR>(*t, KT_OBJECT_EFF::UVSCR, false);
    auto* ras = AddEffect<KT_OBJECT_RAS>(*t, KT_OBJECT_EFF::RASX, true);
    AddEffect<KT_OBJECT_ASPECT>(*t, KT_OBJECT_EFF::ASPECT, true);
    t->ENABLEMOV = true;
    t->MOVLOOP = true;
    HN_OBJECT* o = fx.Spawn(t, 0, 0);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->Effects.size(), 3u);
    const HN_OBJECT_EFF& plain = *o->Effects[0];
    EXPECT_EQ(typeid(plain), typeid(HN_OBJECT_EFF));
    EXPECT_EQ(plain.pRecord, ras);  // made from the first enabled record
    EXPECT_EQ(typeid(*o->Effects[1]), typeid(HN_OBJECT_RAS));
    EXPECT_EQ(typeid(*o->Effects[2]), typeid(HN_OBJECT_ASPECT));
    for (const auto& e : o->Effects) {
        EXPECT_EQ(e->Marker, HN_OBJECT_EFF::MARKER);
        EXPECT_TRUE(e->Enabled);
        EXPECT_EQ(e->Columns, 5);
        EXPECT_EQ(e->Rows, 3);
        EXPECT_EQ(e->Vtx.size(), 15u);
    }
    ASSERT_TRUE(o->pVideo);
    EXPECT_TRUE(o->pVideo->Loop);

    // The update marks the character as drawn by its mesh.
    EXPECT_TRUE(o->Update());
    EXPECT_TRUE(o->HasState(ST_EFFECT_ENABLED));

    // A template without enabled effects or video gets none.
    KT_OBJECT* plainTemplate = fx.Template();
    AddEffect<KT_OBJECT_RAS>(*plainTemplate, KT_OBJECT_EFF::RASY, false);
    HN_OBJECT* q = fx.Spawn(plainTemplate, 0, 0);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->Effects.empty());
    EXPECT_FALSE(q->pVideo);
    EXPECT_TRUE(q->Update());
    EXPECT_FALSE(q->HasState(ST_EFFECT_ENABLED));
    fx.world->FreeObject(o);  // effects and video go with the character (the sanitizer run checks)
}

TEST(HnObjectEff, RasterPhaseAdvancesByTheAngularVelocityAndStaysWithinOneTurn) {
    KT_OBJECT_RASX rec;
    rec.PARAM = {100, 100, 100};
    rec.DIVX = rec.DIVY = 2;
    auto e = CreateObjectEff(&rec, false);
    auto& ras = static_cast<HN_OBJECT_RAS&>(*e);
    ras.Update();
    EXPECT_FLOAT_EQ(ras.Phase, 0.017453292f);
    EXPECT_FLOAT_EQ(ras.Current[0], 100);
    EXPECT_FLOAT_EQ(ras.Current[1], 100);
    ras.Param[2] = 99.9f;  // the angular velocity is truncated
    ras.Phase = 0;
    ras.Update();
    EXPECT_FLOAT_EQ(ras.Phase, 99 * 0.017453292f * 0.01f);
    ras.Param[2] = 1e9f;  // any speed: the phase stays a fraction of a turn
    for (int i = 0; i < 100; ++i) {
        ras.Update();
        EXPECT_GE(ras.Phase, 0.0f);
        EXPECT_LT(ras.Phase, 1.0f);
    }
    ras.Param[2] = -250;
    ras.Update();
    EXPECT_GE(ras.Phase, 0.0f);
    EXPECT_LT(ras.Phase, 1.0f);
}

TEST(HnObjectEff, PlainMeshInterpolatesTheQuadAndItsTexture) {
    RuntimeFixture fx;
    KT_OBJECT_RASX rec;
    rec.DIVX = 2;
    rec.DIVY = 4;
    auto plain = CreateObjectEff(&rec, true);
    HN_SPRITE_DRAW req = Request(fx);
    req.color = 0x80FF0000u;
    plain->Draw(req);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 2; ++j) {
            const KT_VERTEX& v = At(*plain, i, j);
            EXPECT_FLOAT_EQ(v.x, 92 + 8.0f * static_cast<float>(j)) << i << "," << j;
            EXPECT_FLOAT_EQ(v.y, 42 + 4.0f * static_cast<float>(i)) << i << "," << j;
            EXPECT_FLOAT_EQ(v.u, 0.25f * static_cast<float>(j));
            EXPECT_FLOAT_EQ(v.v, 0.0625f * static_cast<float>(i));
            EXPECT_EQ(v.diffuse, 0x80FF0000u);
        }
    // Turned a quarter: the grid turns with the quad (top-left corner (-8, -8) goes to (108, 42)).
    req.angle = 16384;
    plain->Draw(req);
    EXPECT_NEAR(At(*plain, 0, 0).x, 108, 1e-3);
    EXPECT_NEAR(At(*plain, 0, 0).y, 42, 1e-3);
    EXPECT_NEAR(At(*plain, 4, 2).x, 92, 1e-3);
    EXPECT_NEAR(At(*plain, 4, 2).y, 58, 1e-3);
}

TEST(HnObjectEff, RasterWaveOffsetsAtTwoPhases) {
    RuntimeFixture fx;
    HN_SPRITE_DRAW req = Request(fx);
    req.angle = 12345;  // the wave is measured on the unturned, unscaled quad
    req.scale = 3 * 65536;
    struct Case {
        int32_t index, dir, mode;
    };
    // Amplitude 4, cycle 32: 8 pixels between rows (and columns) is a quarter wave.
    for (const Case c : {Case{KT_OBJECT_EFF::RASX, 0, 0}, Case{KT_OBJECT_EFF::RASY, 1, 0},
                         Case{KT_OBJECT_EFF::RASX, 0, 1}, Case{KT_OBJECT_EFF::RASY, 1, 1}}) {
        auto rec = KT_OBJECT_EFF::Create(c.index);
        auto& r = static_cast<KT_OBJECT_RAS&>(*rec);
        r.PARAM = {4, 32, 0};
        r.DIR = c.dir;
        r.MODE = c.mode;
        r.DIVX = r.DIVY = 2;
        auto e = CreateObjectEff(rec.get(), false);
        auto& ras = static_cast<HN_OBJECT_RAS&>(*e);
        ras.Update();
        for (float phase : {0.0f, 0.25f}) {
            ras.Phase = phase;
            ras.Draw(req);
            for (int i = 0; i <= 2; ++i)
                for (int j = 0; j <= 2; ++j) {
                    const int k = c.dir != 0 ? j : i;
                    const float s = std::sin((8.0f * static_cast<float>(k) / 32.0f + phase) * 2 * kPi) * 4;
                    const KT_VERTEX& v = At(ras, i, j);
                    const bool x = c.index == KT_OBJECT_EFF::RASX;
                    // Texture waves: pixels to texture units (0.5 across 16 pixels, 0.25 down 16).
                    EXPECT_NEAR(v.x, x && c.mode == 0 ? s : 0, 1e-4) << phase << " " << i << "," << j;
                    EXPECT_NEAR(v.y, !x && c.mode == 0 ? s : 0, 1e-4) << phase << " " << i << "," << j;
                    EXPECT_NEAR(v.u, x && c.mode != 0 ? s * 0.5f / 16 : 0, 1e-5);
                    EXPECT_NEAR(v.v, !x && c.mode != 0 ? s * 0.25f / 16 : 0, 1e-5);
                }
        }
    }
    // Hand values at phase 0.25 along the rows: sin(pi/2), sin(pi), sin(3 pi/2) times 4.
    KT_OBJECT_RASX rec;
    rec.PARAM = {4, 32, 0};
    rec.DIVX = rec.DIVY = 2;
    auto e = CreateObjectEff(&rec, false);
    e->Update();
    static_cast<HN_OBJECT_RAS&>(*e).Phase = 0.25f;
    e->Draw(req);
    EXPECT_NEAR(At(*e, 0, 1).x, 4, 1e-4);
    EXPECT_NEAR(At(*e, 1, 1).x, 0, 1e-4);
    EXPECT_NEAR(At(*e, 2, 1).x, -4, 1e-4);
}

TEST(HnObjectEff, DegenerateRecordsDrawWithoutDividingByZero) {
    RuntimeFixture fx;
    HN_SPRITE_DRAW req = Request(fx);
    // Divisions of 0 count as 1: a grid of 2 x 2 vertices at the quad's corners.
    KT_OBJECT_RASX rec;
    rec.PARAM = {4, 0, 100};  // a cycle of 0 makes no wave
    rec.DIVX = 0;
    rec.DIVY = -5;
    auto plain = CreateObjectEff(&rec, true);
    EXPECT_EQ(plain->Columns, 2);
    EXPECT_EQ(plain->Rows, 2);
    plain->Draw(req);
    EXPECT_FLOAT_EQ(At(*plain, 1, 1).x, 108);
    EXPECT_FLOAT_EQ(At(*plain, 1, 1).u, 0.5f);
    auto ras = CreateObjectEff(&rec, false);
    ras->Update();
    ras->Draw(req);
    for (const KT_VERTEX& v : ras->Vtx) {
        EXPECT_EQ(v.x, 0);
        EXPECT_FALSE(std::isnan(v.x));
    }
    // A zero-size pattern moves no texture coordinates.
    fx.sprite->Patterns[0].RW = 0;
    fx.sprite->Patterns[0].RH = 0;
    KT_OBJECT_RASY flat;
    flat.PARAM = {4, 32, 0};
    flat.MODE = 1;
    flat.DIVX = flat.DIVY = 2;
    auto wave = CreateObjectEff(&flat, false);
    wave->Update();
    static_cast<HN_OBJECT_RAS&>(*wave).Phase = 0.25f;
    wave->Draw(req);
    for (const KT_VERTEX& v : wave->Vtx) {
        EXPECT_EQ(v.v, 0);
        EXPECT_EQ(v.y, 0);
    }
    // Divisions beyond the template's largest are held there.
    KT_OBJECT_ASPECT big;
    big.DIVX = 1 << 30;
    big.DIVY = 1 << 30;
    auto capped = CreateObjectEff(&big, false);
    EXPECT_EQ(capped->Columns, KT_OBJECT::MAX_EFFDIV + 1);
    EXPECT_EQ(CreateObjectEff(nullptr, true), nullptr);
    // No pattern to draw: the grid is left as it was.
    req.patternIndex = -1;
    plain->Vtx[0].x = 7;
    plain->Draw(req);
    EXPECT_EQ(plain->Vtx[0].x, 7);
}

TEST(HnObjectEff, TextureScrollWrapsItsOffsetByTwoTextureSizes) {
    RuntimeFixture fx;
    HN_SPRITE_DRAW req = Request(fx);
    KT_TEXTURE& bank = fx.sprite->Banks[0];
    bank.SIZEX = 64;
    bank.SIZEY = 32;
    bank.InvSizeX = 1.0f / 64;
    bank.InvSizeY = 1.0f / 32;
    KT_OBJECT_UVSCR rec;
    rec.PARAM = {16, 8, 100, -300};
    rec.DIVX = rec.DIVY = 1;
    auto e = CreateObjectEff(&rec, false);
    auto& uv = static_cast<HN_OBJECT_UVSCR&>(*e);
    for (int step = 1; step <= 129; ++step) {
        uv.Update();
        const float offsetU = uv.OffsetU, offsetV = uv.OffsetV;
        uv.Draw(req);
        for (const KT_VERTEX& v : uv.Vtx) {
            EXPECT_FLOAT_EQ(v.u, (offsetU + 16) / 64) << step;
            EXPECT_FLOAT_EQ(v.v, (offsetV + 8) / 32) << step;
            EXPECT_EQ(v.x, 0);
        }
        if (step == 128) {
            EXPECT_FLOAT_EQ(uv.OffsetU, 128);  // not past two widths yet
        }
    }
    EXPECT_FLOAT_EQ(uv.OffsetU, 1);  // 129 passed 128 and fell back by 128
    EXPECT_GE(uv.OffsetV, -64);
    EXPECT_LE(uv.OffsetV, 0);
    // A huge speed is brought back within range in one draw.
    uv.Param[2] = 1e8f;
    uv.Update();
    uv.Draw(req);
    EXPECT_LE(std::fabs(uv.OffsetU), 128);
    // A pattern past the sprite's list draws nothing.
    req.patternIndex = 99;
    uv.Vtx[0].u = 5;
    uv.Draw(req);
    EXPECT_EQ(uv.Vtx[0].u, 5);
}

TEST(HnObjectEff, AspectPlacesTheGridScaled) {
    RuntimeFixture fx;
    HN_SPRITE_DRAW req = Request(fx);
    KT_OBJECT_ASPECT rec;
    rec.PARAM = {200, 50};
    rec.DIVX = rec.DIVY = 2;
    auto e = CreateObjectEff(&rec, false);
    e->Update();
    EXPECT_FLOAT_EQ(e->Current[0], 2);
    EXPECT_FLOAT_EQ(e->Current[1], 0.5f);
    e->Draw(req);
    EXPECT_FLOAT_EQ(At(*e, 0, 0).x, 84);
    EXPECT_FLOAT_EQ(At(*e, 0, 0).y, 46);
    EXPECT_FLOAT_EQ(At(*e, 2, 2).x, 116);
    EXPECT_FLOAT_EQ(At(*e, 2, 2).y, 54);
    EXPECT_FLOAT_EQ(At(*e, 1, 1).x, 100);
}

// A sprite waved along x, drawn by the field pass into a render target: the rows of a solid square move
// sideways by the wave, so its left edge differs from row to row as the hand values say.
class WavedSprite : public tess::test::GlFixture {};

TEST_F(WavedSprite, FieldPassDrawsTheRowsDisplacedByTheWave) {
    RuntimeFixture fx(20, 4);
    testsupport::BuildEmbeddedBank(fx.sprite->Banks[0], 16, 16);
    KT_SPRITE_PTN& p = fx.sprite->Patterns[0];
    p.RW = p.RH = 64;
    p.CX = p.CY = 32;
    p.U = p.V = 0;
    p.UW = p.VH = 1;
    KT_OBJECT* t = fx.Template();
    t->EFFDIVX = 1;
    t->EFFDIVY = 16;
    auto* rec = AddEffect<KT_OBJECT_RAS>(*t, KT_OBJECT_EFF::RASX, true);
    rec->PARAM = {12, 64, 0};  // 12 pixels, one wave over the square's height
    HN_OBJECT* o = fx.Spawn(t, 48, 48);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->Update());
    o->Blend = 1;
    HN_WORLD& world = *fx.world;
    world.Stage = fx.stage;
    world.FieldList.assign(1, o);

    plat::RenderTexture target(96, 96, plat::ColorF(0, 0, 0, 1));
    Renderer().SetRenderTarget(&target);
    Renderer().Clear(plat::ColorF(0, 0, 0, 1));
    HnDrawField(world, *fx.device);
    const plat::Image image = Read();
    Renderer().SetRenderTarget(nullptr);
    std::filesystem::create_directories(tess::test::BuildDir() / "screenshots");
    image.SavePNG((tess::test::BuildDir() / "screenshots" / "waved_sprite.png").string());

    // Left edge of the square in row y: the first lit pixel.
    auto leftEdge = [&](int y) {
        for (int x = 0; x < 96; ++x)
            if (tess::test::Channel(image.GetPixel(x, y), 0) > 128) return x;
        return -1;
    };
    // Rows 16 pixels apart: the quarter points of the wave (x offsets 0, +12, 0, -12 at y 16, 32, 48, 64
    // ... relative to the square's top at 16).
    const int top = 16;
    const float expected[4] = {0, 12, 0, -12};
    for (int k = 0; k < 4; ++k) {
        const int y = top + 16 * k + 1;  // one row inside each band
        const float s = std::sin((float(y - top) / 64.0f) * 2 * kPi) * 12;
        EXPECT_NEAR(leftEdge(y), 16 + s, 1.6) << "row " << y << " quarter " << expected[k];
    }
    world.FieldList.clear();
    world.Stage = nullptr;
    fx.sprite->Banks[0].Clear();
}

}  // namespace
