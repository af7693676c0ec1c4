/*
 * Tests for the world's stage start and end: per-layer depths, state reset on start, the play
 * rectangle from the layout's MAIN part, release of everything on end, null stages, restarting a
 * running stage, and choosing the main layer. Each test builds its own RuntimeFixture and calls
 * StartStage on the fixture stage or on null.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "project/kt_layout.h"
#include "project/kt_layout_parts.h"
#include "runtime/runtime_test_util.h"

using tess::test::RuntimeFixture;

// Layer i gets TileZ 1200 + 300i, CharaZ 1000 + 300i and ShadowZ 1100 + 300i.
TEST(HnWorldStage, LayerZTable) {
    RuntimeFixture f;
    f.world->StartStage(f.stage, 0);
    ASSERT_EQ(f.world->Stage, f.stage);
    const float tile[] = {1200, 1500, 1800}, chara[] = {1000, 1300, 1600}, shadow[] = {1100, 1400, 1700};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.stage->Layers[i]->TileZ, tile[i]);
        EXPECT_EQ(f.stage->Layers[i]->CharaZ, chara[i]);
        EXPECT_EQ(f.stage->Layers[i]->ShadowZ, shadow[i]);
    }
}

// With 223 layers the last has index 222. TileZ would be 1200 + 66600 = 67800 and CharaZ 67600;
// both are held at 65535. ShadowZ keeps its unclamped value of 67700.
TEST(HnWorldStage, ZValuesOfDeepLayersAreClampedButShadowIsNot) {
    RuntimeFixture f;
    for (int i = 0; i < 220; ++i) f.stage->Layers.push_back(std::make_unique<KT_STAGE_PRIO>());
    f.world->StartStage(f.stage, 0);
    const KT_STAGE_PRIO& last = *f.stage->Layers.back();
    EXPECT_EQ(last.TileZ, 65535.0f);
    EXPECT_EQ(last.CharaZ, 65535.0f);
    EXPECT_EQ(last.ShadowZ, 1100.0f + 300.0f * 222);
}

// Starting a stage resets game speed and frame step to 1, NextStage to -1 and the serial counter
// to 1, and sizes the field and its fade to 384 x 480. Start frame 0 marks FirstStep; a start
// frame of 120 does not, and sets FrameCount to 120.
TEST(HnWorldStage, StartValuesAndStartFrame) {
    RuntimeFixture f;
    f.device->GameSpeed = 4;
    f.device->FrameAdd = 0.25;
    f.world->NextStage = 3;
    f.world->SerialCounter = 77;
    f.world->StartStage(f.stage, 0);
    EXPECT_EQ(f.world->FirstStep, 1);
    EXPECT_EQ(f.world->FrameCount, 0);
    EXPECT_EQ(f.device->GameSpeed, 1);
    EXPECT_EQ(f.device->FrameAdd, 1.0);
    EXPECT_EQ(f.world->NextStage, -1);
    EXPECT_EQ(f.world->SerialCounter, 1);
    EXPECT_EQ(f.world->FieldRect.w, 384);
    EXPECT_EQ(f.world->FieldRect.h, 480);
    EXPECT_EQ(f.world->FieldFade.w, 384);
    f.world->EndStage();
    f.world->StartStage(f.stage, 120);
    EXPECT_EQ(f.world->FirstStep, 0);
    EXPECT_EQ(f.world->FrameCount, 120);
}

// The MAIN part's rectangle becomes PlayRect and sets the project's play size. FieldRect starts at
// x 0 with that same 320 x 448 size.
TEST(HnWorldStage, PlayRectangleComesFromTheLayoutMainPart) {
    RuntimeFixture f;
    auto* layout = static_cast<KT_LAYOUT*>(f.project->NewRecord(KT_KIND_LAYOUT));
    layout->Parts.clear();
    layout->Parts.push_back(KT_LAYOUT_PARTS::Create(KT_LAYOUT_PARTS::SCREEN));
    auto main = KT_LAYOUT_PARTS::Create(KT_LAYOUT_PARTS::MAIN);
    main->RECTX = 16;
    main->RECTY = 8;
    main->RECTW = 320;
    main->RECTH = 448;
    layout->Parts.push_back(std::move(main));
    f.stage->LAYOUT.GUID = layout->GUID;
    f.stage->LAYOUT.pRecord = layout;
    f.world->StartStage(f.stage, 0);
    EXPECT_EQ(f.world->PlayRect.x, 16);
    EXPECT_EQ(f.world->PlayRect.w, 320);
    EXPECT_EQ(f.project->PLAYW, 320);
    EXPECT_EQ(f.project->PLAYH, 448);
    EXPECT_EQ(f.world->FieldRect.x, 0);
    EXPECT_EQ(f.world->FieldRect.w, 320);
    EXPECT_EQ(f.world->FieldRect.h, 448);
}

// Ending a stage frees the physics world, every character, the kill and defender lists, pool 0 and
// the layer lists. A second EndStage with no stage running is accepted. The restart afterwards
// begins serials at 1 again.
TEST(HnWorldStage, EndStageReleasesEverythingAndMayBeCalledTwice) {
    RuntimeFixture f;
    f.project->BOX2DUSE = true;
    f.world->StartStage(f.stage, 0);
    ASSERT_TRUE(f.world->PhysicsWorld);
    EXPECT_FALSE(f.world->PhysicsWorld->B2->GetContinuousPhysics());
    EXPECT_FLOAT_EQ(f.world->PhysicsWorld->GravityY, 9.8f / 32.0f);
    const KT_OBJECT* t = f.Template(MF_NO_SELF_DESTRUCT | MF_CAN_DEFEND);
    for (int i = 0; i < 6; ++i) f.Spawn(t, 10, 10);
    f.world->Tick();
    f.world->Kill(f.world->Objects[0]);
    f.world->EndStage();
    EXPECT_EQ(f.world->Stage, nullptr);
    EXPECT_EQ(f.world->MainLayer, nullptr);
    EXPECT_FALSE(f.world->PhysicsWorld);
    EXPECT_EQ(f.world->LiveCount(), 0);
    EXPECT_EQ(f.world->Objects.Count, 0);
    EXPECT_EQ(f.world->KillList.Count, 0);
    EXPECT_EQ(f.world->Defenders.Count, 0);
    EXPECT_EQ(f.world->Pool(0).Used(), 0);
    EXPECT_EQ(f.stage->Layers[2]->NormalList.Count, 0);
    f.world->EndStage();
    EXPECT_EQ(f.world->Stage, nullptr);
    // The next stage starts with fresh pools and serials.
    f.world->StartStage(f.stage, 0);
    HN_OBJECT* o = f.Spawn(t, 0, 0);
    EXPECT_EQ(o->Serial, 1);
    EXPECT_EQ(f.world->Pool(0).IndexOf(o), 1);
}

// A null stage runs no stage unless the project holds a stage with KT_GUID_SYSTEM_STAGE, which is
// then used.
TEST(HnWorldStage, NullStageUsesBuiltInStageOrRunsNone) {
    RuntimeFixture f;
    f.world->StartStage(nullptr, 0);
    EXPECT_EQ(f.world->Stage, nullptr);
    f.world->Tick();  // without a stage the step ends at step 9
    f.stage->GUID = KT_GUID_SYSTEM_STAGE;
    f.world->StartStage(nullptr, 0);
    EXPECT_EQ(f.world->Stage, f.stage);
}

// StartStage on a running stage ends it first, so the four characters are gone.
TEST(HnWorldStage, StartingOverARunningStageEndsItFirst) {
    RuntimeFixture f;
    f.world->StartStage(f.stage, 0);
    const KT_OBJECT* t = f.Template(MF_NO_SELF_DESTRUCT);
    for (int i = 0; i < 4; ++i) f.Spawn(t, 0, 0);
    f.world->StartStage(f.stage, 0);
    EXPECT_EQ(f.world->LiveCount(), 0);
    EXPECT_EQ(f.world->Objects.Count, 0);
}

// MAINPRIO picks the layer by index; 7 is past the three layers, so there is no main layer.
TEST(HnWorldStage, MainLayerStartPosition) {
    RuntimeFixture f;
    f.stage->MAINPRIO = 1;
    f.world->StartStage(f.stage, 0);
    EXPECT_EQ(f.world->MainLayer, f.stage->Layers[1].get());
    f.world->EndStage();
    f.stage->MAINPRIO = 7;
    f.world->StartStage(f.stage, 0);
    EXPECT_EQ(f.world->MainLayer, nullptr);
}
