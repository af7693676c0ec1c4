// The field and front passes: draw-list sorting, layers with their optimized batches and shadows,
// collision outlines, blur quads, the HUD between the outside-of-game characters, and the system texts.
#include "runtime/step/hn_draw_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/render_texture.h"
#include "project/kt_font.h"
#include "project/kt_scroll.h"
#include "runtime/draw/hn_draw_test_util.h"
#include "runtime/draw/hn_fade_draw.h"
#include "runtime/player/hn_player.h"
#include "runtime/runtime_test_util.h"
#include "runtime/stage/hn_scroll.h"

namespace {

using drawtest::DrawTest;
using tess::test::RuntimeFixture;

// Layers sort by TileZ and characters by Z, together and in descending order, with equal depths
// keeping their list order. Here that gives e (1300), b (1200), then the three entries at 1000 in
// input order with the layer first. The NaN depth is read as 0 by HnEntryZ, so d comes last.
TEST(DrawListSort, StableOnDescendingZWithLayersAndCharacters) {
    KT_STAGE_PRIO layer;
    layer.TileZ = 1000;
    HN_OBJECT a, b, c, d, e;
    a.Z = 1000;
    b.Z = 1200;
    c.Z = 1000;
    d.Z = std::numeric_limits<float>::quiet_NaN();
    e.Z = 1300;
    // Layers are appended before the characters, as the game step does.
    std::vector<void*> list = {&layer, &a, &b, &c, &d, &e};
    HnSortDrawList(list);
    const std::vector<void*> expected = {&e, &b, &layer, &a, &c, &d};
    EXPECT_EQ(list, expected);
    EXPECT_FALSE(HnEntryIsObject(&layer));
    EXPECT_TRUE(HnEntryIsObject(&a));
    EXPECT_FLOAT_EQ(HnEntryZ(&d), 0);
}

// Each test gets a RuntimeFixture(20, 4) whose stage is attached to the world, with sprite bank 0
// built as a 16 x 16 bank. The stage's layers are copied in order into layers.
class DrawPass : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // If the base setup failed fatally, fx stays null, and TearDown checks for that before
        // touching the world.
        if (HasFatalFailure()) return;
        fx = std::make_unique<RuntimeFixture>(20, 4);
        drawtest::BuildBank(fx->sprite->Banks[0], 16, 16);
        W().Stage = fx->stage;
        for (auto& l : fx->stage->Layers) layers.push_back(l.get());
    }
    // The world's stage, layout and layout list are cleared before the fixture is destroyed. Some
    // tests point them at locals cast to HN_LAYOUT, and the world must hold none of these pointers
    // past the test.
    void TearDown() override {
        if (fx) {
            W().Stage = nullptr;
            W().Layout = nullptr;
            W().Layouts.Count = 0;
        }
        fx.reset();
        DrawTest::TearDown();
    }
    HN_WORLD& W() { return *fx->world; }

    // Spawns a character at (x, y) with white colour and the given Z. A scale of 65536 is full
    // size here, as 32768 is half size in the blur tests.
    HN_OBJECT* Obj(const KT_OBJECT* t, float x, float y, float z) {
        HN_OBJECT* o = fx->Spawn(t, x, y);
        o->World.scale = 65536;
        o->World.color = {1, 1, 1, 1};
        o->Z = z;
        return o;
    }
    // A template whose sprite list is emptied. In these tests each such character still produces
    // exactly one draw call centred on its x, so CentreX(i) tells which character call i belongs
    // to.
    KT_OBJECT* NoSprites(uint32_t attrib = 0) {
        KT_OBJECT* t = fx->Template(attrib);
        t->Sprites.clear();
        return t;
    }
    // Returns the midpoint of the smallest and largest vertex x of call c. at() throws if c is
    // past the recorded calls.
    float CentreX(size_t c) const {
        float x0 = 1e9f, x1 = -1e9f;
        for (const auto& v : rec.calls.at(c).vertices) {
            x0 = std::min(x0, v.x);
            x1 = std::max(x1, v.x);
        }
        return (x0 + x1) / 2;
    }
    // Draws a 4 x 4 fade of the given ARGB colour on a separate device and recording backend, and
    // returns its first vertex colour. The top byte becomes the fade's alpha and the low 24 bits
    // its colour. Tests can then compare outline and fade colours in the backend's own vertex
    // format.
    uint32_t FlatColour(uint32_t argb) {
        RECORDING_DRAW_BACKEND other;
        KT_DEVICE d;
        d.SetDrawBackend(&other);
        HnDrawFade(d, 0, 0, 4, 4, static_cast<int32_t>(argb >> 24), argb & 0xFFFFFFu);
        return other.calls.at(0).vertices.at(0).color;
    }

    std::unique_ptr<RuntimeFixture> fx;
    std::vector<KT_STAGE_PRIO*> layers;  // KIND 1, 2, 3
};

// The layers here hold nothing, so only the four characters draw. By descending Z that is c
// (2000), then a and b at 1000 in list order, then d (500), giving centres 30, 10, 20, 40.
TEST_F(DrawPass, FieldDrawsByDescendingZAndEqualZInListOrder) {
    KT_OBJECT* t = NoSprites();
    HN_OBJECT* a = Obj(t, 10, 0, 1000);
    HN_OBJECT* b = Obj(t, 20, 0, 1000);
    HN_OBJECT* c = Obj(t, 30, 0, 2000);
    HN_OBJECT* d = Obj(t, 40, 0, 500);
    W().FieldList = {layers[2], layers[1], layers[0], a, b, c, d};
    HnDrawField(W(), *dev);
    const std::vector<float> expected = {30, 10, 20, 40};
    ASSERT_EQ(rec.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(CentreX(i), expected[i]) << i;

    // The same lists are drawn again when no step ran in between.
    rec.calls.clear();
    // The field lists persist between draws, so a second draw with no step in between repeats all
    // four calls.
    HnDrawField(W(), *dev);
    EXPECT_EQ(rec.calls.size(), expected.size());
}

// Fast-list characters are batched per layer. Layer 1 (TileZ 2000) draws first with one quad of 6
// vertices. Layer 0 (TileZ 1000) follows with both of its quads in one call of 12 vertices. Layer
// 2's character queues nothing, so that layer emits no call. The batch must be closed once the
// pass ends.
TEST_F(DrawPass, OptimizedCharactersGoOutAsOneBatchPerLayer) {
    KT_OBJECT* fast = fx->Template(MF_OPTIMIZE_RENDER);
    KT_OBJECT* none = fx->Template(MF_OPTIMIZE_RENDER, 0);  // pattern request 0: queues nothing
    layers[0]->TileZ = 1000;
    layers[1]->TileZ = 2000;
    layers[2]->TileZ = 3000;
    layers[0]->FastList.Push(Obj(fast, 10, 10, 0));
    layers[0]->FastList.Push(Obj(fast, 50, 10, 0));
    layers[1]->FastList.Push(Obj(fast, 90, 10, 0));
    layers[2]->FastList.Push(Obj(none, 90, 10, 0));
    W().FieldList = {layers[2], layers[1], layers[0]};
    HnDrawField(W(), *dev);
    ASSERT_EQ(rec.calls.size(), 2u);  // layer 3 queued fewer than 6 vertices: nothing
    EXPECT_EQ(rec.calls[0].vertices.size(), 6u);
    EXPECT_EQ(rec.calls[1].vertices.size(), 12u);
    EXPECT_FLOAT_EQ(CentreX(0), 90);
    EXPECT_FALSE(dev->BatchIsOpen());
}

// The character at Z 5000 draws before the layer at TileZ 1000, and its shadow draws with that
// layer. In this fixture a shadow quad centres 40 pixels right of ShadowX, so ShadowX 200 gives
// 240.
TEST_F(DrawPass, ShadowsOfALayerAndCollisionOutlines) {
    fx->stage->SHADOWED = true;
    layers[0]->TileZ = 1000;
    HN_OBJECT* o = Obj(fx->Template(MF_DRAW_SHADOW), 100, 100, 5000);
    o->ShadowX = 200;
    layers[0]->NormalList.Push(o);
    W().FieldList = {layers[0], o};
    HnDrawField(W(), *dev);
    ASSERT_EQ(rec.calls.size(), 2u);  // the character (Z 5000), then its shadow with the layer
    EXPECT_FLOAT_EQ(CentreX(0), 100);
    EXPECT_FLOAT_EQ(CentreX(1), 240);

    rec.calls.clear();
    // With hit display on, each box adds one outline after the character and its shadow: the
    // attack box in opaque red, then the defence box in opaque cyan.
    o->AttackArea.Boxes.Push(HN_BOX{0, 0, 8, 8});
    o->DefenceArea.Boxes.Push(HN_BOX{0, 0, 4, 4});
    fx->project->TestPlay.HitDisplayVar = 1;
    HnDrawField(W(), *dev);
    ASSERT_EQ(rec.calls.size(), 4u);
    EXPECT_EQ(rec.calls[2].vertices.at(0).color, FlatColour(0xFFFF0000u));
    EXPECT_EQ(rec.calls[3].vertices.at(0).color, FlatColour(0xFF00FFFFu));
}

// The tree is drawn root first, then its child, with or without shadows; only the shadow calls
// (240, 190) depend on SHADOWED. Either way the draw copies the root's Z 5000 and ShadowZ 900 onto
// the child.
TEST_F(DrawPass, AStageWithoutShadowsDrawsTheTreesAndCopiesDepthsAsWithShadows) {
    layers[0]->TileZ = 1000;
    KT_OBJECT* t = fx->Template(MF_DRAW_SHADOW);
    HN_OBJECT* root = Obj(t, 100, 100, 5000);
    root->ShadowZ = 900;
    root->ShadowX = 200;
    HN_OBJECT* child = Obj(t, 50, 100, 0);
    child->ChildPriority = 1;
    child->ShadowX = 150;
    root->Children.Insert(child, 1);
    layers[0]->NormalList.Push(root);
    W().FieldList = {layers[0], root};
    const std::vector<float> shadowed = {100, 50, 240, 190};  // the tree, then its shadows with the layer
    const std::vector<float> plain = {100, 50};
    for (bool shadows : {true, false}) {
        fx->stage->SHADOWED = shadows;
        // The child is reinserted and its depths zeroed on each pass, so the checks at the end of
        // the loop can only pass if this draw copied the depths again.
        root->Children.Clear();
        root->Children.Insert(child, 1);
        child->Z = child->ShadowZ = 0;
        rec.calls.clear();
        HnDrawField(W(), *dev);
        const std::vector<float>& expected = shadows ? shadowed : plain;
        ASSERT_EQ(rec.calls.size(), expected.size()) << shadows;
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(CentreX(i), expected[i]) << i;
        EXPECT_FLOAT_EQ(child->Z, 5000) << shadows;
        EXPECT_FLOAT_EQ(child->ShadowZ, 900) << shadows;
    }
}

// The root has no MF_DRAW_SHADOW, yet its child still draws a shadow, at 190 from ShadowX 150. All
// characters draw first, root 100, child 50, alone 10, and the lone shadow comes last.
TEST_F(DrawPass, AChildDrawsItsShadowUnderARootThatDrawsNone) {
    fx->stage->SHADOWED = true;
    layers[0]->TileZ = 1000;
    HN_OBJECT* root = Obj(fx->Template(), 100, 100, 5000);
    HN_OBJECT* child = Obj(fx->Template(MF_DRAW_SHADOW), 50, 100, 0);
    child->ShadowX = 150;
    child->ChildPriority = 1;
    root->Children.Insert(child, 1);
    HN_OBJECT* alone = Obj(fx->Template(), 10, 100, 5000);  // no children, no shadow
    layers[0]->NormalList.Push(root);
    layers[0]->NormalList.Push(alone);
    W().FieldList = {layers[0], root, alone};
    HnDrawField(W(), *dev);
    const std::vector<float> expected = {100, 50, 10, 190};  // the characters, then the child's shadow
    ASSERT_EQ(rec.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(CentreX(i), expected[i]) << i;
}

// A tile layer with DRAWFUNC 2 is drawn through the drawScrollLayer hook, which calls
// HnDrawTileLayer on a 64 x 64 map filled with tile 1.
TEST_F(DrawPass, TileLayerHookAndPosition) {
    auto map = KT_SCROLL::CreateNew();  // 32 x 32 pixel tiles
    map->SIZEX = 64;
    map->SIZEY = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) map->SetTile(x, y, 1u);
    map->Banks[0] = std::make_unique<KT_TEXTURE>();
    drawtest::BuildBank(*map->Banks[0], 64, 64);
    KT_STAGE_PRIO tileLayer;
    tileLayer.KIND = 0;
    tileLayer.DRAWFUNC = 2;
    HN_SCROLL controller;
    tileLayer.pScroll = &controller;
    W().ScrollOffsetX = 5.9f;
    W().ScrollOffsetY = 0;
    int hooked = 0;
    HN_DRAW_HOOKS hooks;
    hooks.drawScrollLayer = [&](KT_DEVICE& d, HN_WORLD& w, KT_STAGE_PRIO& l) {
        ++hooked;
        HnDrawTileLayer(d, w, l, map.get(), 10.7f, std::numeric_limits<float>::quiet_NaN(), 1200,
                        0xFFFFFFFFu);
    };
    W().FieldList = {&tileLayer};
    HnDrawField(W(), *dev, &hooks);
    EXPECT_EQ(hooked, 1);
    ASSERT_FALSE(rec.calls.empty());
    // Scroll x = 10 + 5: the first column starts 15 pixels left of the field; y not a number: 0.
    EXPECT_FLOAT_EQ(rec.calls[0].vertices.at(0).x, -15);
    EXPECT_FLOAT_EQ(rec.calls[0].vertices.at(0).y, 0);
    EXPECT_EQ(dev->nBlend, 2);

    // Without a controller the layer's tiles are not drawn.
    rec.calls.clear();
    // With no scroll controller, the hook is not called and nothing is drawn; hooked stays at 1.
    tileLayer.pScroll = nullptr;
    HnDrawField(W(), *dev, &hooks);
    EXPECT_EQ(hooked, 1);
    EXPECT_TRUE(rec.calls.empty());
    map->Banks[0]->Clear();
}

// The field fade is the only thing drawn when drawing is disabled and when there is no stage: one
// call each, and the character is skipped both times. A fade value of 300 is drawn as opaque
// black.
TEST_F(DrawPass, NothingButTheFadeWithoutDrawingOrStage) {
    W().FieldList = {Obj(NoSprites(), 10, 0, 1000)};
    W().FieldFade.Reset(0, 0, 10, 10);
    W().FieldFade.current = 300;
    W().DrawEnabled = 0;
    HnDrawField(W(), *dev);
    W().DrawEnabled = 1;
    W().Stage = nullptr;
    HnDrawField(W(), *dev);
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0].vertices.at(0).color, FlatColour(0xFF000000u));  // alpha capped at 255
}

// Blur quads use the previous frame's render target as their texture. The quad is 384 x 480 at
// half scale, so 192 wide, and centred on the truncated position (100, 50), giving x from 4 to 196
// and a top y of -70.
TEST_F(DrawPass, BlurQuadsSampleThePreviousField) {
    dev->pRenderTargetPrev = CreateGameRenderTexture(64, 32);
    ASSERT_NE(dev->pRenderTargetPrev, nullptr);
    KT_OBJECT* t = NoSprites();
    t->ENABLEBLUR = true;
    HN_OBJECT* o = Obj(t, 100.7f, 50.2f, 1000);
    o->World.scale = 32768;
    o->World.add = {1, 1, 1, 1};
    o->Blend = 2;
    // MF_NO_RENDER suppresses both the character's placeholder call and its blur quad.
    HN_OBJECT* hidden = Obj(t, 0, 0, 900);
    hidden->MainFlag |= MF_NO_RENDER;
    W().FieldList = {o, hidden};
    HnDrawField(W(), *dev);
    ASSERT_EQ(rec.calls.size(), 2u);  // placeholder, then one blur quad (the hidden one neither)
    const auto& call = rec.calls[1];
    EXPECT_EQ(call.texture, dev->pRenderTargetPrev.get());
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f;
    for (const auto& v : call.vertices) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
    }
    EXPECT_FLOAT_EQ(x0, 100 - 96);  // PLAYW 384 at half scale, centre truncated
    EXPECT_FLOAT_EQ(x1, 100 + 96);
    EXPECT_FLOAT_EQ(y0, 50 - 120);
    // The blurred character's Blend of 2 is left set on the device.
    EXPECT_EQ(dev->nBlend, 2);
}

// This test uses the real renderer. With an 8 x 8 play size at half scale, the blur quad covers
// pixels 0..3 around the truncated centre (2, 2). Pixel (1, 1) must therefore show the red
// previous frame, while (6, 6), outside the quad, keeps the blue of the field being drawn.
TEST_F(DrawPass, BlurPixelsComeFromThePreviousField) {
    // The real renderer: the previous field is red, the field being drawn blue.
    KT_DEVICE& device = *fx->device;
    fx->project->PLAYW = fx->project->PLAYH = 8;
    device.pRenderTargetPrev = std::make_unique<plat::RenderTexture>(8, 8, plat::ColorF(1, 0, 0, 1));
    plat::RenderTexture field(8, 8, plat::ColorF(0, 0, 1, 1));
    KT_OBJECT* t = fx->Template(0, 0);  // its own sprite draws nothing
    t->ENABLEBLUR = true;
    HN_OBJECT* o = Obj(t, 2.9f, 2.9f, 1000);  // centre truncated to (2, 2)
    o->World.scale = 32768;                   // a 4 x 4 quad over pixels 0..3
    W().FieldList = {o};
    Renderer().SetRenderTarget(&field);
    HnDrawField(W(), device);
    // The flush pushes the queued draws into the texture before its pixels are read back.
    Renderer().Flush();
    const plat::Image image = field.ReadPixels();
    Renderer().SetRenderTarget(nullptr);
    EXPECT_TRUE(tess::test::ColorNear(image.GetPixel(1, 1), 0xFF0000FFu))
        << tess::test::ColorText(image.GetPixel(1, 1));
    EXPECT_TRUE(tess::test::ColorNear(image.GetPixel(6, 6), 0xFFFF0000u))
        << tess::test::ColorText(image.GetPixel(6, 6));
    device.pRenderTargetPrev.reset();
}

// FrontBackList characters draw before the HUD hook and FrontList characters after it. Within
// FrontList the order is by descending Z, so front (100) draws before front2 (90) even though
// front2 is listed first.
TEST_F(DrawPass, OutsideOfGameCharactersAroundTheHud) {
    KT_OBJECT* t = NoSprites(MF_OUTSIDE_OF_GAME);
    HN_OBJECT* back = Obj(t, 150, 0, 150);
    HN_OBJECT* front = Obj(t, 100, 0, 100);
    HN_OBJECT* front2 = Obj(t, 90, 0, 90);
    W().FrontBackList = {back};
    W().FrontList = {front2, front};
    int hudLayout = 0;
    W().Layouts.Push(reinterpret_cast<HN_LAYOUT*>(&hudLayout));
    size_t callsAtHud = 0;
    int huds = 0;
    HN_DRAW_HOOKS hooks;
    hooks.drawLayout = [&](KT_DEVICE&, HN_LAYOUT&) {
        callsAtHud = rec.calls.size();
        ++huds;
    };
    HnDrawFront(W(), *dev, &hooks);
    EXPECT_EQ(huds, 1);
    EXPECT_EQ(callsAtHud, 1u);  // Z 150 under the HUD
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_FLOAT_EQ(CentreX(0), 150);
    EXPECT_FLOAT_EQ(CentreX(1), 100);  // Z 100 over it, before Z 90
    EXPECT_FLOAT_EQ(CentreX(2), 90);
}

// The continue prompt's x of 160 is the play rect's centre, 10 + 300 / 2. The countdown is the
// timer divided by 60 in two digits: 600 gives 10, 599 and 540 give 09, 539 gives 08, and 59 and 0
// give 00.
TEST_F(DrawPass, SystemTexts) {
    KT_PROJECT& p = *fx->project;
    W().PlayRect = HN_RECT{10, 20, 300, 400};
    int layout = 0;
    W().Layout = reinterpret_cast<HN_LAYOUT*>(&layout);
    bool hasPlayer = true;
    HN_DRAW_HOOKS hooks;
    hooks.firstPlayerContinues = [&](int32_t& n) {
        n = 3;
        return hasPlayer;
    };
    W().GameOverActive = 1;
    W().GameOverState = 1;
    const struct {
        int32_t timer;
        const char* countdown;
    } countdowns[] = {{600, "10"}, {599, "09"}, {540, "09"}, {539, "08"}, {59, "00"}, {0, "00"}};
    for (const auto& k : countdowns) {
        W().GameOverTimer = k.timer;
        const auto texts = HnSystemTexts(W(), &hooks);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, "CONTINUE? 3");
        EXPECT_FLOAT_EQ(texts[0].x, 160);
        EXPECT_FLOAT_EQ(texts[0].y, 200);
        EXPECT_EQ(texts[1].text, k.countdown) << k.timer;
        EXPECT_FLOAT_EQ(texts[1].y, 240);
    }
    // Game data formats: only integer conversions are filled.
    p.CONTINUE = "%s %n %d";
    EXPECT_EQ(HnSystemTexts(W(), &hooks).at(0).text, "%s %n 3");
    hasPlayer = false;
    // If the hook reports no player, no system text is produced.
    EXPECT_TRUE(HnSystemTexts(W(), &hooks).empty());

    // Game over and pause are shown as they stand, cut after 255 characters, at the screen centre.
    W().GameOverState = 2;
    W().Paused = 1;
    p.GAMEOVER = "OVER %d%s";
    p.PAUSE = std::string(300, 'P');
    // With SCRCENTER the texts sit at (320, 240). PORTRAIT swaps that centre to (240, 320).
    p.SCRCENTER = true;
    auto texts = HnSystemTexts(W(), &hooks);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "OVER %d%s");
    EXPECT_EQ(texts[1].text, std::string(255, 'P'));
    EXPECT_FLOAT_EQ(texts[0].x, 320);
    EXPECT_FLOAT_EQ(texts[0].y, 240);
    p.PORTRAIT = true;
    texts = HnSystemTexts(W(), &hooks);
    EXPECT_FLOAT_EQ(texts[0].x, 240);
    EXPECT_FLOAT_EQ(texts[0].y, 320);

    // Between stages nothing, even while paused.
    W().Layout = nullptr;
    EXPECT_TRUE(HnSystemTexts(W(), &hooks).empty());
}

// Without hooks, the continue count is read from the world's first player. A timer of 300 frames
// shows as 05.
TEST_F(DrawPass, ContinuePromptAsksTheWorldsFirstPlayerWithoutAHook) {
    int layout = 0;
    W().Layout = reinterpret_cast<HN_LAYOUT*>(&layout);
    W().GameOverActive = 1;
    W().GameOverState = 1;
    W().GameOverTimer = 300;
    EXPECT_TRUE(HnSystemTexts(W()).empty());  // no first player
    W().Players.Push(HN_PLAYER::Create(W(), nullptr));
    W().Players[0]->Continues = 2;
    const auto texts = HnSystemTexts(W());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "CONTINUE? 2");
    EXPECT_EQ(texts[1].text, "05");
    // The created player is deleted before teardown.
    W().DeletePlayers();
}

// The pause text is drawn only when the world has a system font. Each glyph is one quad of 6
// vertices. The first vertex's u times 128 must equal the glyph index counted from the space
// character, which is 48 for 'P'.
TEST_F(DrawPass, PauseTextIsDrawnWithTheSystemFont) {
    KT_FONT* font = drawtest::NewGlyphFont(*fx->project);
    int layout = 0;
    W().Layout = reinterpret_cast<HN_LAYOUT*>(&layout);
    W().Paused = 1;
    HnDrawFront(W(), *dev);  // no system font: nothing
    EXPECT_TRUE(rec.calls.empty());
    W().SystemFont = font;
    HnDrawFront(W(), *dev);
    ASSERT_EQ(rec.calls.size(), 1u);
    ASSERT_EQ(rec.calls[0].vertices.size(), 30u);  // five glyphs
    EXPECT_EQ(std::lround(rec.calls[0].vertices[0].u * 128), 'P' - 32);
    W().SystemFont = nullptr;
}

}  // namespace
