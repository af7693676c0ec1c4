// Background scroll controllers: creation from a layer, the step (speed change, colour change, eased and
// forced moves, time stop), the easing curves, and the controllers a stage start makes and its end deletes.
#include "runtime/stage/hn_scroll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "project/kt_scroll.h"
#include "runtime/draw/hn_draw_test_util.h"
#include "runtime/runtime_test_util.h"
#include "runtime/step/hn_draw_pass.h"
#include "runtime/world/hn_ramp.h"

using tess::test::RuntimeFixture;

namespace {

// A runtime fixture whose stage has tile-map layers in front of its three character layers.
struct ScrollFixture : RuntimeFixture {
    KT_SCROLL* map = nullptr;

    ScrollFixture() {
        map = static_cast<KT_SCROLL*>(project->NewRecord(KT_KIND_SCROLL));
        map->SIZEX = 10;
        map->SIZEY = 20;
        map->TIPSIZEX = 32;
        map->TIPSIZEY = 16;
    }
    // Appends a KIND 0 layer naming the map (or no map).
    KT_STAGE_PRIO& AddTileLayer(bool withMap = true) {
        auto layer = std::make_unique<KT_STAGE_PRIO>();
        layer->KIND = 0;
        if (withMap) {
            layer->SCROLLGUID = KT_REF(map->GUID);
            layer->SCROLLGUID.pRecord = map;
        }
        stage->Layers.push_back(std::move(layer));
        return *stage->Layers.back();
    }
    void Start(int32_t startFrame = 0) {
        world->StartStage(stage, startFrame);
        // A game stage that is running (the mode handling leaves it alone until its time is over).
        world->Mode = MODE_GAME;
        world->SubState = 1;
    }
};

// A controller on its own, with a layer for its time-stop switch.
struct Lone {
    KT_STAGE_PRIO layer;
    HN_SCROLL s;
    Lone() { s.Layer = &layer; }
};

}  // namespace

TEST(HnScroll, CreationFromTheLayerAndTheStartFrame) {
    KT_STAGE_PRIO layer;
    layer.INITPOSX = 100;
    layer.INITPOSY = -7;
    layer.SCROLLSPDX = 200;
    layer.SCROLLSPDY = -50;
    layer.DRAWCOLOR = 0x80112233u;
    layer.TileZ = 1500;
    layer.HITMY = 3;
    HN_SCROLL s(nullptr, &layer, nullptr, 30);
    EXPECT_FLOAT_EQ(s.StartX, 100);
    EXPECT_FLOAT_EQ(s.StartY, -7);
    EXPECT_FLOAT_EQ(s.SpeedX, 2.0f);
    EXPECT_FLOAT_EQ(s.SpeedY, -0.5f);
    EXPECT_FLOAT_EQ(s.X, 100 - 30 * 2.0f);  // moved back by startFrame x speed
    EXPECT_FLOAT_EQ(s.Y, -7 + 30 * 0.5f);
    EXPECT_EQ(s.Color, 0x80112233u);
    EXPECT_FLOAT_EQ(s.Z, 1500);
    EXPECT_EQ(s.Visible, 1);
    EXPECT_EQ(s.HitSwitch, 3);
    EXPECT_EQ(s.SpeedActive + s.ColorActive + s.MoveActive + s.MoveStopAtEnd, 0);
}

TEST(HnScroll, HalfAPixelPerStepDecreasesThePosition) {
    KT_STAGE_PRIO layer;
    layer.SCROLLSPDY = 50;
    HN_SCROLL s(nullptr, &layer, nullptr, 0);
    std::vector<float> ys;
    for (int i = 0; i < 4; ++i) {
        s.Update();
        ys.push_back(s.Y);
    }
    EXPECT_EQ(ys, (std::vector<float>{-0.5f, -1.0f, -1.5f, -2.0f}));
    EXPECT_FLOAT_EQ(s.X, 0);
}

TEST(HnScroll, TimeStopHoldsThePositionUnlessTheLayerIgnoresIt) {
    ScrollFixture f;
    KT_STAGE_PRIO& held = f.AddTileLayer();
    KT_STAGE_PRIO& free = f.AddTileLayer();
    held.SCROLLSPDY = 100;
    free.SCROLLSPDY = 100;
    free.IGNORETIMESTOP = true;
    f.Start();
    ASSERT_NE(held.pScroll, nullptr);
    ASSERT_NE(free.pScroll, nullptr);
    held.pScroll->StartColorChange(0x00000000u, 4);
    f.world->Tick();
    EXPECT_FLOAT_EQ(held.pScroll->Y, -1);
    EXPECT_FLOAT_EQ(free.pScroll->Y, -1);

    // An 'Emergency time stop' character alive: the steps after it hold the layer without IGNORETIMESTOP.
    HN_OBJECT* stopper = f.Spawn(f.Template(MF_TIME_STOP | MF_NO_SELF_DESTRUCT), 10, 10);
    ASSERT_NE(stopper, nullptr);
    f.world->Tick();
    ASSERT_EQ(f.world->TimeStop, 1);
    const float heldY = held.pScroll->Y, freeY = free.pScroll->Y;
    f.world->Tick();
    f.world->Tick();
    EXPECT_FLOAT_EQ(held.pScroll->Y, heldY);
    EXPECT_FLOAT_EQ(free.pScroll->Y, freeY - 2);
    // The colour change went on advancing while the position was held.
    EXPECT_EQ(held.pScroll->ColorActive, 0);
    EXPECT_EQ(held.pScroll->Color, 0u);
    // A character following the background follows only the layer that moves.
    EXPECT_FLOAT_EQ(f.world->LayerScrollY(held), 0);
    EXPECT_FLOAT_EQ(f.world->LayerScrollY(free), 1);

    f.world->Kill(stopper);
    f.world->Tick();  // the stopper is released at the start; this step still sees the stop of the last
    f.world->Tick();
    EXPECT_FLOAT_EQ(held.pScroll->Y, heldY - 1);
    f.world->EndStage();
}

TEST(HnScroll, ColourChangeFromWhiteToTransparentBlackOverTwoSteps) {
    Lone l;
    l.s.Color = 0xFFFFFFFFu;
    l.s.StartColorChange(0x00000000u, 2);
    ASSERT_TRUE(l.s.ColorChanging());
    l.s.Update();
    EXPECT_EQ(l.s.Color, 0x7F7F7F7Fu);  // each channel 127.5, truncated
    EXPECT_TRUE(l.s.ColorChanging());
    l.s.Update();
    EXPECT_EQ(l.s.Color, 0x00000000u);
    EXPECT_FALSE(l.s.ColorChanging());
    l.s.Update();
    EXPECT_EQ(l.s.Color, 0x00000000u);

    // Channels keep their byte: blue in the low byte, alpha in the top one.
    l.s.Color = 0x00000000u;
    l.s.StartColorChange(0xFF0000FFu, 1);
    l.s.Update();
    EXPECT_EQ(l.s.Color, 0xFF0000FFu);
}

TEST(HnScroll, EasedSlowEndMoveLandsExactlyOnTheTarget) {
    Lone l;
    l.s.SpeedX = 3;  // the move sets the speed to 0
    l.s.StartEasedMove(EASE_SLOW_END, 100, 0, 60, false);
    EXPECT_FLOAT_EQ(l.s.SpeedX, 0);
    l.s.Update();
    EXPECT_NEAR(l.s.X, 2.6178f, 1e-3f);  // 100 x sin(pi / 120)
    float previous = l.s.X;
    for (int i = 2; i <= 60; ++i) {
        ASSERT_TRUE(l.s.Moving()) << i;
        l.s.Update();
        EXPECT_GT(l.s.X, previous) << i;
        previous = l.s.X;
    }
    EXPECT_EQ(l.s.X, 100.0f);
    EXPECT_EQ(l.s.Y, 0.0f);
    EXPECT_FALSE(l.s.Moving());
    // Without stop-at-end the last step's speed stays (here the final step's remainder).
    const float lastSpeed = l.s.SpeedX;
    l.s.Update();
    EXPECT_FLOAT_EQ(l.s.X, 100.0f - lastSpeed);
}

TEST(HnScroll, EasedMoveWithStopAtEndStandsStill) {
    Lone l;
    l.s.X = 10;
    l.s.Y = 20;
    l.s.StartEasedMove(EASE_SLOW_BOTH, -10, 40, 8, true);
    for (int i = 0; i < 8; ++i) l.s.Update();
    EXPECT_FLOAT_EQ(l.s.X, -10);
    EXPECT_FLOAT_EQ(l.s.Y, 40);
    for (int i = 0; i < 3; ++i) l.s.Update();
    EXPECT_FLOAT_EQ(l.s.X, -10);
    EXPECT_FLOAT_EQ(l.s.Y, 40);
    EXPECT_EQ(l.s.SpeedX, 0.0f);
    EXPECT_EQ(l.s.MoveStopAtEnd, 0);
}

TEST(HnScroll, EasingCurves) {
    const double pi = 3.14159265358979323846;
    auto slowBoth = [&](double t) { return t - std::sin(2 * pi * t) / (2 * pi); };
    auto expected = [&](int type, double t) -> double {
        switch (type) {
            case 1:
                return 1 - std::sin((1 - t) * pi / 2);
            case 2:
                return std::pow(1 - std::sin((1 - t) * pi / 2), 2);
            case 3:
                return std::sin(t * pi / 2);
            case 4:
                return 1 - std::pow(1 - std::sin(t * pi / 2), 2);
            case 5:
                return slowBoth(t);
            case 6: {
                const double u = 2 * slowBoth(t) - 1;
                return (1 - std::pow(1 - std::fabs(u), 2)) * (u > 0 ? 1 : -1) * 0.5 + 0.5;
            }
            default:
                return t;
        }
    };
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, -1})
        for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f})
            EXPECT_NEAR(HnEase(type, t), expected(type, t), 2e-6) << type << " at " << t;
    // Every curve starts at 0 and ends at 1.
    for (int type = 0; type <= 6; ++type) {
        EXPECT_NEAR(HnEase(type, 0.0f), 0.0f, 1e-6f) << type;
        EXPECT_NEAR(HnEase(type, 1.0f), 1.0f, 1e-6f) << type;
    }
    // Slow start is below linear, slow end above, at a quarter of the way.
    EXPECT_LT(HnEase(1, 0.25f), 0.25f);
    EXPECT_GT(HnEase(3, 0.25f), 0.25f);
}

TEST(HnScroll, SpeedChangeAndMovesEndEachOther) {
    Lone l;
    l.s.StartSpeedChange(1.0f, -2.0f, 4);
    std::vector<float> xs, ys;
    for (int i = 0; i < 5; ++i) {
        l.s.Update();
        xs.push_back(l.s.SpeedX);
        ys.push_back(l.s.SpeedY);
    }
    EXPECT_EQ(xs, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
    EXPECT_EQ(ys, (std::vector<float>{-0.5f, -1.0f, -1.5f, -2.0f, -2.0f}));
    EXPECT_FALSE(l.s.SpeedChanging());

    // A move ends a speed change; a speed change ends a move.
    l.s.StartSpeedChange(5, 5, 10);
    l.s.StartEasedMove(3, 50, 50, 10, true);
    EXPECT_FALSE(l.s.SpeedChanging());
    EXPECT_TRUE(l.s.Moving());
    l.s.StartSpeedChange(0.5f, 0, 2);
    EXPECT_FALSE(l.s.Moving());
    EXPECT_EQ(l.s.MoveStopAtEnd, 0);  // the ended move does not stop the layer afterwards
    l.s.Update();
    l.s.Update();
    l.s.Update();
    EXPECT_FLOAT_EQ(l.s.SpeedX, 0.5f);
}

TEST(HnScroll, ForcedMoveScrollsForItsFramesThenStops) {
    Lone l;
    l.s.StartForcedMove(2, -1, 3, true);
    std::vector<float> xs;
    for (int i = 0; i < 5; ++i) {
        l.s.Update();
        xs.push_back(l.s.X);
    }
    EXPECT_EQ(xs, (std::vector<float>{-2, -4, -6, -6, -6}));
    EXPECT_FLOAT_EQ(l.s.Y, 3);
    EXPECT_FALSE(l.s.Moving());

    // Without stop-at-end the layer keeps the speed after the move.
    l.s.StartForcedMove(1, 0, 1, false);
    l.s.Update();
    l.s.Update();
    EXPECT_FLOAT_EQ(l.s.X, -8);
}

TEST(HnScroll, ZeroFrameChangesJumpToTheirTarget) {
    Lone l;
    l.s.X = 5;
    l.s.StartSpeedChange(3, 4, 0);
    EXPECT_FALSE(l.s.SpeedChanging());
    EXPECT_FLOAT_EQ(l.s.SpeedX, 3);
    EXPECT_FLOAT_EQ(l.s.SpeedY, 4);
    l.s.StartColorChange(0x12345678u, -5);
    EXPECT_FALSE(l.s.ColorChanging());
    EXPECT_EQ(l.s.Color, 0x12345678u);
    l.s.StartEasedMove(2, 70, 80, 0, false);
    EXPECT_FALSE(l.s.Moving());
    EXPECT_FLOAT_EQ(l.s.X, 70);
    EXPECT_FLOAT_EQ(l.s.Y, 80);
    l.s.Update();  // speed 0 after the move: it stays there
    EXPECT_FLOAT_EQ(l.s.X, 70);
    // A forced move of 0 frames with stop-at-end: over at once, the layer stops before it moves.
    l.s.StartForcedMove(9, 9, 0, true);
    l.s.Update();
    EXPECT_FLOAT_EQ(l.s.X, 70);
    // Transitions whose fields were set without frames end in one step and divide by nothing.
    l.s.ColorActive = 1;
    l.s.ColorFrames = 0;
    l.s.ColorTarget = HnScrollColorChannels(0xFF00FF00u);
    l.s.MoveActive = 1;
    l.s.MoveEased = 1;
    l.s.MoveFrames = 0;
    l.s.MoveTargetX = 1;
    l.s.MoveTargetY = 2;
    l.s.Update();
    EXPECT_EQ(l.s.Color, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(l.s.X, 1);
    EXPECT_FLOAT_EQ(l.s.Y, 2);
    EXPECT_FALSE(l.s.ColorChanging());
    EXPECT_FALSE(l.s.Moving());
}

TEST(HnScroll, ColourBytesOfOutOfRangeChannels) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(HnScrollColorArgb({nan, -1.0f, 2.0f, std::numeric_limits<float>::infinity()}), 0xFFFF0000u);
    EXPECT_EQ(HnScrollColorArgb(HnScrollColorChannels(0xA0B0C0D0u)), 0xA0B0C0D0u);
}

TEST(HnScroll, StageStartCreatesControllersAndTheEndDeletesThem) {
    ScrollFixture f;
    KT_STAGE_PRIO& main = f.AddTileLayer();
    KT_STAGE_PRIO& noMap = f.AddTileLayer(false);
    KT_STAGE_PRIO& second = f.AddTileLayer();
    main.INITPOSY = 1000;
    main.SCROLLSPDY = 150;
    main.HITMY = 1;
    main.FREEX = true;
    second.DRAWCOLOR = 0x40FF0000u;
    f.stage->MAINPRIO = 3;  // after the three character layers
    f.Start(20);
    ASSERT_EQ(f.world->MainLayer, &main);
    ASSERT_NE(main.pScroll, nullptr);
    EXPECT_EQ(noMap.pScroll, nullptr);
    ASSERT_NE(second.pScroll, nullptr);
    EXPECT_EQ(f.world->Scrolls.Count, 2);
    EXPECT_EQ(f.world->Scrolls[0], main.pScroll);
    EXPECT_EQ(f.world->Scrolls[1], second.pScroll);
    EXPECT_EQ(f.world->HitMaps.Count, 2);
    // Linked both ways, from the layer's values at the start frame.
    EXPECT_EQ(main.pScroll->Layer, &main);
    EXPECT_EQ(main.pScroll->Map, f.map);
    EXPECT_EQ(main.pScroll->World, f.world.get());
    EXPECT_FLOAT_EQ(main.pScroll->Y, 1000 - 20 * 1.5f);
    EXPECT_FLOAT_EQ(main.pScroll->Z, 1200 + 300 * 3);
    EXPECT_FLOAT_EQ(second.pScroll->Z, 1200 + 300 * 5);
    EXPECT_EQ(main.pScroll->HitSwitch, 1);
    EXPECT_EQ(second.pScroll->Color, 0x40FF0000u);
    // The free-scroll field is as wide as the main map.
    int32_t w = 0, h = 0;
    ASSERT_TRUE(f.world->FreeScrollMapSize(w, h));
    EXPECT_EQ(w, 10 * 32);
    EXPECT_EQ(h, 20 * 16);
    EXPECT_EQ(f.world->FieldRect.w, 320);

    f.world->Tick();
    EXPECT_FLOAT_EQ(main.pScroll->Y, 1000 - 21 * 1.5f);
    EXPECT_FLOAT_EQ(f.world->LayerScrollY(main), 1.5f);
    EXPECT_FLOAT_EQ(f.world->LayerScrollX(noMap), 0);

    f.world->EndStage();  // ASan reports a controller left behind
    EXPECT_EQ(main.pScroll, nullptr);
    EXPECT_EQ(second.pScroll, nullptr);
    EXPECT_EQ(f.world->Scrolls.Count, 0);
    EXPECT_EQ(f.world->HitMaps.Count, 0);
    EXPECT_FALSE(f.world->FreeScrollMapSize(w, h));

    // Started again and left running: the world's destruction deletes the controllers.
    f.Start(0);
    EXPECT_EQ(f.world->Scrolls.Count, 2);
    EXPECT_FLOAT_EQ(main.pScroll->Y, 1000);
    f.world.reset();
    EXPECT_EQ(main.pScroll, nullptr);
    EXPECT_EQ(second.pScroll, nullptr);
}

TEST(HnScroll, DeleteScrollTakesTheControllerOutOfEveryList) {
    ScrollFixture f;
    KT_STAGE_PRIO& layer = f.AddTileLayer();
    f.Start();
    ASSERT_NE(layer.pScroll, nullptr);
    f.world->DeleteScroll(layer);
    EXPECT_EQ(layer.pScroll, nullptr);
    EXPECT_EQ(f.world->Scrolls.Count, 0);
    EXPECT_EQ(f.world->HitMaps.Count, 0);
    f.world->Tick();               // nothing left to update
    f.world->DeleteScroll(layer);  // twice: nothing
    // A layer that is not a tile layer gets no controller, even with a map.
    KT_STAGE_PRIO characters;
    characters.KIND = 3;
    characters.SCROLLGUID = KT_REF(f.map->GUID);
    characters.SCROLLGUID.pRecord = f.map;
    f.world->CreateScroll(characters, 0);
    EXPECT_EQ(characters.pScroll, nullptr);
    f.world->EndStage();
}

// ---- Drawing from the controller ----

namespace {
class ScrollDraw : public drawtest::DrawTest {};
}  // namespace

TEST_F(ScrollDraw, FieldPassDrawsVisibleTileLayersFromTheirController) {
    RuntimeFixture f;
    auto map = KT_SCROLL::CreateNew();
    map->SIZEX = map->SIZEY = 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) map->SetTile(x, y, 1u);
    map->Banks[0] = std::make_unique<KT_TEXTURE>();
    drawtest::BuildBank(*map->Banks[0], 32, 32);
    KT_STAGE_PRIO layer;
    layer.KIND = 0;
    layer.DRAWFUNC = 1;
    layer.TileZ = 1200;
    HN_SCROLL s(f.world.get(), &layer, map.get(), 0);
    s.X = 10.9f;
    s.Y = -3.2f;
    s.Color = 0x80204060u;
    layer.pScroll = &s;
    f.world->Stage = f.stage;  // drawn only while a stage runs
    f.world->ScrollOffsetX = 2.5f;
    f.world->FieldList = {&layer};

    HnDrawField(*f.world, *dev);
    ASSERT_FALSE(rec.calls.empty());
    // x = trunc(10.9) + trunc(2.5) = 12; y = trunc(-3.2) = -3 (no wrap: row 0 starts 3 pixels down).
    EXPECT_FLOAT_EQ(V(0, 0).x, -12);
    EXPECT_FLOAT_EQ(V(0, 0).y, 3);
    EXPECT_EQ(dev->nBlend, 1);
    EXPECT_EQ(rec.calls[0].vertices.at(0).color, 0x80604020u);  // ARGB 80 20 40 60 as bytes R, G, B, A

    // Hidden: nothing drawn.
    rec.calls.clear();
    s.Visible = 0;
    HnDrawField(*f.world, *dev);
    EXPECT_TRUE(rec.calls.empty());

    // Positions that are not numbers or are huge draw at a bounded place, never undefined.
    s.Visible = 1;
    for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity(), 3e38f, -3e38f}) {
        s.X = v;
        s.Y = -v;
        layer.WRAPAROUND = !layer.WRAPAROUND;
        rec.calls.clear();
        HnDrawField(*f.world, *dev);
        for (const auto& call : rec.calls)
            for (const auto& vert : call.vertices) {
                EXPECT_TRUE(std::isfinite(vert.x)) << v;
                EXPECT_TRUE(std::isfinite(vert.y)) << v;
            }
    }
    f.world->Stage = nullptr;
    f.world->FieldList.clear();
    layer.pScroll = nullptr;
    map->Banks[0]->Clear();
}
