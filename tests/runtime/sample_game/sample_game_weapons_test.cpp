// The sample game's weapons: started from boot as Main starts it, holding the shot button in the first
// stage makes the ship fire shots that travel up the screen; held long enough the sub weapon takes over,
// and released nothing more is fired.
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
#include "runtime/sample_game_fixture.h"
#include "runtime/world/hn_world.h"
#include "sample_game.h"
#include "support/headless_assets.h"
#include "support/temp_dir.h"

namespace {

constexpr uint32_t kShotButton = 0x1;

using SampleWeaponGame = tess::test::SampleGameFixture;

}  // namespace

TEST(SampleGameWeapons, HoldingTheShotButtonFiresShotsThatTravelUp) {
    SampleWeaponGame game;
    ASSERT_TRUE(game.project);
    HN_WORLD* w = StartRuntime(*game.project, *game.device);
    ASSERT_NE(w, nullptr);
    w->TickSource = [] { return 0u; };
    for (int i = 0; i < 30; ++i) w->Tick();
    ASSERT_EQ(w->Mode, MODE_TITLE);
    ASSERT_TRUE(tess::test::StartGameFromTitle(*w, *game.device, [&] { w->Tick(); }));
    ASSERT_EQ(w->Players.Count, 1);
    HN_PLAYER* p = w->Players[0];
    HN_OBJECT* ship = p->Ship;
    ASSERT_NE(ship, nullptr);
    // Let the ship fly in and take the controls.
    for (int i = 0; i < 120 && !(ship->MainFlag & MF_CONTROL_PLAYER); ++i) w->Tick();
    ASSERT_TRUE(ship->MainFlag & MF_CONTROL_PLAYER);
    w->Tick();
    EXPECT_EQ(p->Shots[0].Count, 0);

    // The press fires the vulcan at once: one shot 16 pixels above the ship, flying up 12 pixels a step
    // (its first step is taken in the same tick).
    game.device->Hold = kShotButton;
    w->Tick();
    ASSERT_EQ(p->Shots[0].Count, 1);
    HN_OBJECT* shot = p->Shots[0][0];
    EXPECT_EQ(shot->pPlayer, p);
    EXPECT_EQ(shot->ParentSerial, ship->Serial);
    EXPECT_FLOAT_EQ(shot->Local.x, ship->Local.x);
    EXPECT_FLOAT_EQ(shot->Local.y, ship->Local.y - 16 - 12);
    EXPECT_FLOAT_EQ(shot->Local.vy, -12);
    const int32_t serial = shot->Serial;
    const float y0 = shot->World.y;
    // Held: REPEAT 4 gives the next shot six steps later, while the first one climbs.
    for (int i = 0; i < 6; ++i) w->Tick();
    EXPECT_EQ(p->Shots[0].Count, 2);
    ASSERT_EQ(w->FindBySerial(serial), shot);
    EXPECT_LT(shot->World.y, y0 - 50);
    EXPECT_FLOAT_EQ(shot->World.x, ship->World.x);

    // Held past BTNPRESS the main weapon stops and the sub weapon (the laser) fires on the same button.
    for (int i = 0; i < 40; ++i) w->Tick();
    EXPECT_GT(p->Shots[1].Count, 0);
    for (int32_t i = 0; i < p->Shots[1].Count; ++i) EXPECT_LT(p->Shots[1][i]->Local.vy, 0);

    // Released: the shots fly off the top and are gone, and no new ones come.
    game.device->Hold = 0;
    for (int i = 0; i < 120; ++i) w->Tick();
    EXPECT_EQ(p->Shots[0].Count, 0);
    EXPECT_EQ(p->Shots[1].Count, 0);
    EXPECT_EQ(w->FindBySerial(serial), nullptr);
}
