// The sample game's screens: started as Main starts it, the world runs its title stage from boot, and a
// press of button 0 leads through the player select and the opening into the game's first stage.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "project/kt_project.h"
#include "project/kt_project_load.h"
#include "project/kt_sound_players.h"
#include "project/kt_stage.h"
#include "runtime/hn_runtime.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/world/hn_world.h"
#include "sample_game.h"
#include "support/headless_assets.h"
#include "support/temp_dir.h"

namespace {

using SampleGame = tess::test::SampleGameFixture;

}  // namespace

TEST(SampleGameModes, BootRunsTheTitleAndButtonZeroStartsTheFirstStage) {
    SampleGame game;
    ASSERT_TRUE(game.project);
    HN_WORLD* w = StartRuntime(*game.project, *game.device);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Mode, MODE_BOOT);
    KT_STAGE* title = game.project->STAGETITLE.As<KT_STAGE>();
    KT_STAGE* first = game.project->Stages.at(0).As<KT_STAGE>();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(first, nullptr);

    for (int i = 0; i < 30; ++i) w->Tick();
    EXPECT_EQ(w->Mode, MODE_TITLE);
    EXPECT_EQ(w->Stage, title);
    EXPECT_EQ(w->FrameCount, 30);

    game.device->Trigger = 0x1;
    w->Tick();
    game.device->Trigger = 0;
    EXPECT_EQ(w->Mode, MODE_SELECT);
    EXPECT_EQ(w->Recording, 1);

    // The select screen waits for its menu: button 0 decides.
    for (int i = 0; i < 30; ++i) w->Tick();
    EXPECT_EQ(w->Mode, MODE_SELECT);
    ASSERT_TRUE(tess::test::StartGameFromTitle(*w, *game.device, [&] { w->Tick(); }));
    EXPECT_EQ(w->Stage, first);
    EXPECT_EQ(w->StageIndex, 0);
    for (int i = 0; i < 10; ++i) w->Tick();
    EXPECT_EQ(w->Stage, first);
    EXPECT_EQ(w->FrameCount, 11);
    w->EndStage();
}
