// The sample game's player: started from boot as Main starts it, the title's button 0 leads into the
// first stage with the ship spawned, and the direction buttons held on the device move it inside the
// play area.
#include <gtest/gtest.h>

#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "project/kt_player.h"
#include "project/kt_project.h"
#include "project/kt_project_load.h"
#include "project/kt_sound_players.h"
#include "project/kt_stage.h"
#include "runtime/hn_runtime.h"
#include "runtime/player/hn_player.h"
#include "runtime/runtime_test_util.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/world/hn_world.h"
#include "sample_game.h"
#include "support/headless_assets.h"
#include "support/temp_dir.h"

namespace {

using tess::test::kLeft;
using tess::test::kRight;
using tess::test::kUp;

using SamplePlayerGame = tess::test::SampleGameFixture;

}  // namespace

TEST(SampleGamePlayers, TheFirstStagesShipSpawnsAndMovesWithTheHeldDirections) {
    SamplePlayerGame game;
    ASSERT_TRUE(game.project);
    HN_WORLD* w = StartRuntime(*game.project, *game.device);
    ASSERT_NE(w, nullptr);
    w->TickSource = [] { return 0u; };
    KT_STAGE* first = game.project->Stages.at(0).As<KT_STAGE>();
    ASSERT_NE(first, nullptr);

    for (int i = 0; i < 30; ++i) w->Tick();
    ASSERT_EQ(w->Mode, MODE_TITLE);
    EXPECT_EQ(w->Players.Count, 0);
    ASSERT_TRUE(tess::test::StartGameFromTitle(*w, *game.device, [&] { w->Tick(); }));
    ASSERT_EQ(w->Stage, first);

    // One player of the sample's ship record, with the project's lives and bombs.
    ASSERT_EQ(w->Players.Count, 1);
    HN_PLAYER* p = w->Players[0];
    ASSERT_NE(p->Record, nullptr);
    EXPECT_EQ(p->Record->TITLE, "Fighter");
    EXPECT_EQ(p->Lives, game.project->PARAM[0]);
    EXPECT_EQ(p->Bombs, game.project->PARAM[1]);
    HN_OBJECT* ship = w->FirstShip();
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship, p->Ship);
    EXPECT_TRUE(ship->HasState(ST_PLAYER_SHIP));
    EXPECT_EQ(ship->Signals[7].Value, 9000);
    // Respawned centred below the field, out of the player's control; once the field has faded in, its
    // script flies it in to 64 pixels above the bottom edge and then hands it the controls.
    const float fieldW = static_cast<float>(w->FieldRect.w), fieldH = static_cast<float>(w->FieldRect.h);
    EXPECT_FLOAT_EQ(ship->Local.x, fieldW * 0.5f);
    EXPECT_GT(ship->Local.y, fieldH);
    EXPECT_FALSE(ship->MainFlag & MF_CONTROL_PLAYER);
    int flight = 0;
    for (; flight < 120 && !(ship->MainFlag & MF_CONTROL_PLAYER); ++flight) w->Tick();
    EXPECT_LT(flight, 90);
    ASSERT_TRUE(ship->MainFlag & MF_CONTROL_PLAYER);
    EXPECT_FLOAT_EQ(ship->Local.x, fieldW * 0.5f);
    EXPECT_NEAR(ship->Local.y, fieldH - 64, 0.01f);

    // Normal speed of level 0: 3 pixels a step.
    const float x0 = ship->Local.x, y0 = ship->Local.y;
    game.device->Hold = kLeft;
    for (int i = 0; i < 10; ++i) w->Tick();
    EXPECT_FLOAT_EQ(ship->Local.x, x0 - 30);
    EXPECT_FLOAT_EQ(ship->World.x, ship->Local.x);
    EXPECT_FLOAT_EQ(ship->Local.y, y0);
    EXPECT_EQ(p->MoveDir, 16384);
    game.device->Hold = kUp | kRight;
    for (int i = 0; i < 5; ++i) w->Tick();
    EXPECT_FLOAT_EQ(ship->Local.x, x0 - 15);
    EXPECT_FLOAT_EQ(ship->Local.y, y0 - 15);
    // Held long enough, it stops 8 pixels inside the corner.
    game.device->Hold = kUp | kLeft;
    for (int i = 0; i < 300; ++i) w->Tick();
    EXPECT_FLOAT_EQ(ship->Local.x, 8.0f);
    EXPECT_FLOAT_EQ(ship->Local.y, 8.0f);
    game.device->Hold = kRight;
    for (int i = 0; i < 300; ++i) w->Tick();
    EXPECT_FLOAT_EQ(ship->Local.x, fieldW - 8);
    game.device->Hold = 0;
    ASSERT_EQ(w->Stage, first);
    EXPECT_EQ(w->FirstShip(), ship);
    w->EndStage();
    EXPECT_EQ(p->Ship, nullptr);
    EXPECT_EQ(w->FirstShip(), nullptr);
}
