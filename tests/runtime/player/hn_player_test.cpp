// Players at run time: creation from the project's player list, the ship's respawn, movement with speed
// levels and direction slots inside the play area, button functions, the loss of the ship with lives,
// the game-over start and the continue, and the release hooks the world calls.
#include "runtime/player/hn_player.h"

#include <gtest/gtest.h>

#include "project/kt_player.h"
#include "runtime/player/hn_hud_player.h"
#include "runtime/runtime_test_util.h"
#include "runtime/world/hn_world.h"

namespace {

using tess::test::kDown;
using tess::test::kLeft;
using tess::test::kRight;
using tess::test::kUp;
// Pad codes 1..10 are mask bits 0x1..0x200.
constexpr uint32_t PadBit(int32_t padCode) {
    return 1u << (padCode - 1);
}

using tess::test::RefTo;

// Builds one player record around a ship template with player control, defence and life 7. The
// speed, pattern and ratio tables get distinct values, so each test can tell from one step which
// level, slot or pattern was used.
struct PlayerFixture : tess::test::RuntimeFixture {
    KT_OBJECT* shipTemplate = nullptr;
    KT_PLAYER* record = nullptr;

    // Uses the base fixture's default sizes, unlike the option and weapon fixtures, which pass
    // their own.
    PlayerFixture() {
        shipTemplate = Template(MF_CONTROL_PLAYER | MF_CAN_DEFEND, 1, 4);
        shipTemplate->PARAM[1] = 7;  // the ship's life
        record = static_cast<KT_PLAYER*>(project->NewRecord(KT_KIND_PLAYER));
        record->OBJGUID = RefTo(shipTemplate);
        record->MAXSPEED = 3;
        // For level i the speeds are 100+i, 200+100i and 400+i. At level 2 with ratio 100, SPDNOR
        // gives 400 × 100 × 0.0001 = 4.0 pixels a step, SPDMIN 102 gives 1.02 and SPDMAX 402 gives
        // 4.02, the values the slow and fast test expects.
        for (int32_t i = 0; i < KT_PLAYER::SPEED_LEVELS; ++i) {
            record->SPDMIN[i] = 100 + i;
            record->SPDNOR[i] = 200 + 100 * i;
            record->SPDMAX[i] = 400 + i;
        }
        // Button functions 0..14 on pad codes 1..10 (main, sub, bomb, slow, fast, speed up, speed down,
        // option weapon, options, next main); 10..14 unbound.
        for (int32_t i = 0; i < 10; ++i) record->BUTTON[static_cast<size_t>(i)] = i + 1;
        // Pattern 10+s makes the requested pattern name the direction slot. Ratio 100 leaves the
        // level's speed unscaled, so a level-0 step is 200 × 100 × 0.0001 = 2 pixels.
        for (int32_t s = 0; s < KT_PLAYER::DIR_SLOTS; ++s) {
            record->PATTERN[static_cast<size_t>(s)] = 10 + s;
            record->SPDRATIO[static_cast<size_t>(s)] = 100;
        }
        // The loss test reads DEADMUTEK back as the revived ship's invincibility, 120.
        record->DEADMUTEK = 120;
        project->Players = {RefTo(record)};
        // Read as the start values: 2 lives, 3 bombs and 1 continue, as the first test checks and
        // as a continue restores them.
        project->PARAM = {2, 3, 1};
    }

    // A player with its ship in a running stage (the game modes leave the stage alone).
    HN_PLAYER* StartGame(int32_t stageDir = KT_STAGE::DIR_VERTICAL) {
        // The direction must be set before the stage starts, since the respawn in StartStage takes
        // the turn and the signal value from it.
        stage->STAGEDIR = stageDir;
        world->AddPlayer(0);
        // AddPlayer refuses entries outside the project's player list, and then there is no player
        // to return.
        if (world->Players.Count == 0) return nullptr;
        world->StartStage(stage, 0);
        // Mode and SubState are set after StartStage so that a world tick runs the players'
        // update.
        world->Mode = MODE_GAME;
        world->SubState = 1;
        return world->Players[0];
    }

    // One player step with `mask` held, the ship placed at (x, y) first.
    static void Step(HN_PLAYER& p, uint32_t mask) {
        // Input comes first, so Update sees this step's held, pressed and released masks. No world
        // tick runs, so no other object moves.
        p.TakeInput(mask);
        p.Update();
    }
};

TEST(HnPlayer, AddPlayerTakesTheProjectsStartValuesAndRespawnPutsTheShipBelowTheField) {
    PlayerFixture f;
    HN_PLAYER* p = f.StartGame();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Record, f.record);
    EXPECT_EQ(p->Lives, 2);
    EXPECT_EQ(p->Bombs, 3);
    EXPECT_EQ(p->Continues, 1);
    EXPECT_EQ(p->Score, 0);
    EXPECT_EQ(p->PowCursor, -1);
    EXPECT_EQ(p->MaxLife, 7);
    HN_OBJECT* ship = p->Ship;
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(f.world->FirstShip(), ship);
    ASSERT_NE(f.world->PlayerView, nullptr);
    EXPECT_EQ(f.world->PlayerView->PlayerOfShip(ship), 0);
    // The respawn puts the ship at half the 384-pixel width, 192, and at 1.2 × 480 = 576, below
    // the field's bottom edge.
    EXPECT_FLOAT_EQ(ship->Local.x, 384 * 0.5f);
    EXPECT_FLOAT_EQ(ship->Local.y, 480 * 1.2f);
    EXPECT_FLOAT_EQ(ship->World.y, ship->Local.y);
    EXPECT_TRUE(ship->HasState(ST_PLAYER_SHIP));
    EXPECT_TRUE(ship->HasState(ST_BODY_NO_PRESYNC));
    // Signal 7 carries 9000 on a vertical stage and 9001 on a horizontal one, as the turn test
    // checks.
    EXPECT_EQ(ship->Signals[7].Received, 1);
    EXPECT_EQ(ship->Signals[7].Value, 9000);
    EXPECT_EQ(ship->pPlayer, p);
    EXPECT_EQ(ship->Life, 7);
    EXPECT_EQ(ship->PatternRequest, 10);
    // The trail starts filled with {-9999, 9999}, the point every test reads as an empty entry.
    EXPECT_EQ(p->TrailAll[0], (HN_TRAIL_POINT{-9999, 9999}));

    // The first step under control brings it up to 8 pixels inside the bottom edge.
    f.world->Tick();
    // 472 = 480 − 8: the eight-pixel margin pulls the ship in from 576 in a single step.
    EXPECT_FLOAT_EQ(ship->Local.x, 192.0f);
    EXPECT_FLOAT_EQ(ship->Local.y, 472.0f);
}

TEST(HnPlayer, BadEntriesAddNoPlayerAndARecordWithoutShipGetsNoShip) {
    PlayerFixture f;
    // The project lists one player, so only index 0 is accepted.
    f.world->AddPlayer(1);
    f.world->AddPlayer(-1);
    EXPECT_EQ(f.world->Players.Count, 0);
    EXPECT_EQ(f.world->PlayerView, nullptr);
    // An empty ship reference still adds a player, but its Record reads null and StartStage makes
    // no ship for it.
    f.record->OBJGUID = KT_REF();
    f.world->AddPlayer(0);
    ASSERT_EQ(f.world->Players.Count, 1);
    EXPECT_EQ(f.world->Players[0]->Record, nullptr);
    f.world->StartStage(f.stage, 0);
    EXPECT_EQ(f.world->Players[0]->Ship, nullptr);
    f.world->Mode = MODE_GAME;
    f.world->SubState = 1;
    f.world->Hold = 0;
    f.device->Hold = kUp | PadBit(1);
    f.world->Tick();  // nothing to move, nothing breaks
    EXPECT_EQ(f.world->FirstShip(), nullptr);
}

TEST(HnPlayer, HorizontalStagesTurnTheShipUnlessDisable90) {
    for (const bool disable90 : {false, true}) {
        PlayerFixture f;
        f.record->DISABLE90 = disable90;
        HN_PLAYER* p = f.StartGame(KT_STAGE::DIR_HORIZONTAL);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->Ship, nullptr);
        EXPECT_EQ(p->StageDir, 1);
        EXPECT_EQ(p->Turned, disable90 ? 0 : 1);
        EXPECT_EQ(f.world->PlayerView->IsHorizontal(p), !disable90);
        EXPECT_EQ(p->Ship->Signals[7].Value, 9001);
        // The turn is a quarter of the 65536 angle units, 16384, and DISABLE90 leaves the angle at
        // 0.
        EXPECT_EQ(p->Ship->Local.angle, disable90 ? 0 : 16384);
    }
}

TEST(HnPlayer, DirectionsMoveByTheSlotsSpeedRatio) {
    PlayerFixture f;
    // Distinct ratios per slot so that the slot used shows in the step.
    for (int32_t s = 0; s < KT_PLAYER::DIR_SLOTS; ++s)
        f.record->SPDRATIO[static_cast<size_t>(s)] = 50 + 10 * s;
    HN_PLAYER* p = f.StartGame();
    ASSERT_NE(p, nullptr);
    struct Case {
        uint32_t mask;
        int32_t slot;
        float sx, sy;  // sign of the step
        int32_t dir;
    };
    // Angles are in 65536 units: down 0, left 16384, up 32768, right 49152, and the diagonals lie
    // half-way between. When opposite directions are held together, down and right win.
    const Case cases[] = {
        {kUp, 3, 0, -1, 32768},          {kDown, 4, 0, 1, 0},
        {kLeft, 1, -1, 0, 16384},        {kRight, 2, 1, 0, 49152},
        {kUp | kLeft, 5, -1, -1, 24576}, {kUp | kRight, 6, 1, -1, 40960},
        {kDown | kLeft, 7, -1, 1, 8192}, {kDown | kRight, 8, 1, 1, 57344},
        {kUp | kDown, 0, 0, 1, 0},     // down wins, at the standing slot's ratio
        {kLeft | kRight, 0, 1, 0, 0},  // right wins
    };
    for (const Case& c : cases) {
        p->Ship->Local.x = 100;
        p->Ship->Local.y = 100;
        // A nonsense direction set beforehand shows that each step writes MoveDir afresh.
        p->MoveDir = 12345;
        PlayerFixture::Step(*p, c.mask);
        // The step length is ratio × SPDNOR[0] × 0.0001. Up uses slot 3, so the step is 80 × 200 ×
        // 0.0001 = 1.6 pixels.
        const float s = static_cast<float>(50 + 10 * c.slot) * 200 * 0.0001f;
        EXPECT_FLOAT_EQ(p->MoveStep[0], c.sx * s) << c.mask;
        EXPECT_FLOAT_EQ(p->MoveStep[1], c.sy * s) << c.mask;
        EXPECT_FLOAT_EQ(p->Ship->Local.x, 100 + c.sx * s) << c.mask;
        EXPECT_FLOAT_EQ(p->Ship->Local.y, 100 + c.sy * s) << c.mask;
        EXPECT_FLOAT_EQ(p->PrevPos[0], 100.0f);
        EXPECT_EQ(p->MoveDir, c.dir) << c.mask;
        // The direction bits sit at mask bits 12..15, and kSlot maps those four bits to the slot
        // whose pattern 10+slot is shown.
        EXPECT_EQ(p->Ship->PatternRequest, 10 + hn_player_dir::kSlot[(c.mask >> 12) & 15]) << c.mask;
    }
    // Standing keeps the last direction and the ship's place.
    PlayerFixture::Step(*p, 0);
    EXPECT_EQ(p->MoveDir, 0);  // the last case held left and right: d = 12 gives 0
    EXPECT_FLOAT_EQ(p->MoveStep[0], 0.0f);
    EXPECT_EQ(p->Ship->PatternRequest, 10);
}

TEST(HnPlayer, SlowAndFastButtonsPickTheLevelsSpeedsFromTheirHoldSettings) {
    PlayerFixture f;
    f.record->BTNSLOW = 3;  // slow from the third step the button is held
    HN_PLAYER* p = f.StartGame();
    ASSERT_NE(p, nullptr);
    p->SpeedLevel = 2;
    const uint32_t slow = PadBit(4), fast = PadBit(5);
    // Each sample restarts from y = 200 with down held, so MoveStep[1] is that step's speed at
    // level 2.
    auto dy = [&](uint32_t mask) {
        p->Ship->Local.y = 200;
        PlayerFixture::Step(*p, mask | kDown);
        return p->MoveStep[1];
    };
    EXPECT_FLOAT_EQ(dy(0), 4.0f);      // SPDNOR[2] = 400
    EXPECT_FLOAT_EQ(dy(slow), 4.0f);   // held 1 step
    EXPECT_FLOAT_EQ(dy(slow), 4.0f);   // held 2 steps
    EXPECT_FLOAT_EQ(dy(slow), 1.02f);  // third step: SPDMIN[2]
    // SlowHoldCount reads 0 once slow has taken effect. FastHoldCount below reads -1 when fast
    // took effect at once.
    EXPECT_EQ(p->SlowHoldCount, 0);
    EXPECT_FLOAT_EQ(dy(fast), 4.02f);  // BTNBURST 0: at once, SPDMAX[2]
    EXPECT_EQ(p->FastHoldCount, -1);
    EXPECT_FLOAT_EQ(dy(fast | slow), 4.02f);  // fast wins over slow
    EXPECT_EQ(p->SlowHoldCount, 2);           // released in between: counting again
}

TEST(HnPlayer, SpeedLevelsLoopOrStopAtTheEnds) {
    struct Case {
        bool loop;
        int32_t maxSpeed, from;
        int32_t button;  // 6 up, 7 down (pad codes)
        int32_t expected;
    };
    // With MAXSPEED 3 the levels are 0..3: SPEEDLOOP wraps 3→0 going up and 0→3 going down, and
    // otherwise the level stops at the end. A MAXSPEED of 12 acts as 7, so level 7 going up stays
    // 7 or wraps to 0. A level of 9 going down ends at 2.
    const Case cases[] = {
        {true, 3, 3, 6, 0},
        {true, 3, 0, 7, 3},
        {false, 3, 3, 6, 3},
        {false, 3, 0, 7, 0},
        {false, 3, 1, 6, 2},
        {true, 3, 2, 7, 1},
        {false, 12, 7, 6, 7},  // a MAXSPEED past the eight levels
                               // never selects a ninth
        {true, 12, 7, 6, 0},
        {false, 3, 9, 7, 2},  // a level written from outside comes back in
    };
    for (const Case& c : cases) {
        PlayerFixture f;
        f.record->SPEEDLOOP = c.loop;
        f.record->MAXSPEED = c.maxSpeed;
        HN_PLAYER* p = f.StartGame();
        ASSERT_NE(p, nullptr);
        p->SpeedLevel = c.from;
        // PrevHold 0 makes the button count as newly pressed in this step.
        p->PrevHold = 0;
        PlayerFixture::Step(*p, PadBit(c.button));
        EXPECT_EQ(p->SpeedLevel, c.expected) << c.loop << " " << c.maxSpeed << " " << c.from;
        // The button stays down, so the level must not change a second time. kRight shows that the
        // ship still moves at the new level.
        PlayerFixture::Step(*p, PadBit(c.button) | kRight);  // still held: no second change
        EXPECT_EQ(p->SpeedLevel, c.expected);
        EXPECT_GT(p->MoveStep[0], 0.0f);
    }
}

TEST(HnPlayer, TheShipStaysEightPixelsInsideThePlayArea) {
    PlayerFixture f;
    HN_PLAYER* p = f.StartGame();
    ASSERT_NE(p, nullptr);
    p->Ship->Local.x = 9;
    p->Ship->Local.y = 10;
    // From (9, 10) a 2-pixel level-0 step would reach 7 and 8. The clamp holds both at 8.
    for (int i = 0; i < 5; ++i) PlayerFixture::Step(*p, kLeft | kUp);
    EXPECT_FLOAT_EQ(p->Ship->Local.x, 8.0f);
    EXPECT_FLOAT_EQ(p->Ship->Local.y, 8.0f);
    // 400 steps of 2 pixels more than cross the 384 × 480 field, so the ship ends at 376, 472.
    for (int i = 0; i < 400; ++i) PlayerFixture::Step(*p, kRight | kDown);
    EXPECT_FLOAT_EQ(p->Ship->Local.x, 384.0f - 8);
    EXPECT_FLOAT_EQ(p->Ship->Local.y, 480.0f - 8);
}

TEST(HnPlayer, HorizontalStagesShowTheTurnedSlotsPatternEvenWithDisable90) {
    PlayerFixture f;
    f.record->DISABLE90 = true;
    HN_PLAYER* p = f.StartGame(KT_STAGE::DIR_HORIZONTAL);
    ASSERT_NE(p, nullptr);
    p->Ship->Local.y = 200;
    // With DISABLE90 the ship still moves up on screen, but its pattern comes from the turned
    // slot.
    PlayerFixture::Step(*p, kUp);
    EXPECT_EQ(p->Ship->PatternRequest, 11);  // slot 1 (left)
    EXPECT_LT(p->MoveStep[1], 0.0f);         // while moving up
    // 'Disable player animations' leaves the pattern to the script.
    p->Ship->MainFlag |= MF_NO_PLAYER_ANIM;
    p->Ship->PatternRequest = 99;
    PlayerFixture::Step(*p, kDown);
    EXPECT_EQ(p->Ship->PatternRequest, 99);
}

TEST(HnPlayer, WithoutPlayerControlTheShipIsLeftToItsScript) {
    PlayerFixture f;
    HN_PLAYER* p = f.StartGame();
    ASSERT_NE(p, nullptr);
    // Without MF_CONTROL_PLAYER, Update skips movement, clamping and the pattern, so the pattern
    // stays at the respawn's 10. It still zeroes MoveDir, records the trail and counts an idle
    // step.
    p->Ship->MainFlag &= ~MF_CONTROL_PLAYER;
    p->Ship->Local.x = 50;
    p->Ship->Local.y = -30;  // outside the field: nothing pulls it in
    p->Ship->Local.vx = 2;
    p->MoveDir = 777;
    PlayerFixture::Step(*p, kRight);
    EXPECT_FLOAT_EQ(p->Ship->Local.x, 50.0f);
    EXPECT_FLOAT_EQ(p->Ship->Local.y, -30.0f);
    EXPECT_FLOAT_EQ(p->Ship->Local.vx, 2.0f);
    EXPECT_EQ(p->MoveDir, 0);
    EXPECT_EQ(p->Ship->PatternRequest, 10);
    EXPECT_EQ(p->TrailAll[0], (HN_TRAIL_POINT{50, -30}));
    EXPECT_EQ(p->IdleSteps, 1);
}

TEST(HnPlayer, HoldCountersCountTheMainButtonDown) {
    PlayerFixture f;
    f.record->BTNPRESS = 30;
    HN_PLAYER* p = f.StartGame();
    ASSERT_NE(p, nullptr);
    const uint32_t main = PadBit(1);
    // A respawn leaves the counters at 0: a button held through the stage start counts as held long.
    PlayerFixture::Step(*p, main);
    EXPECT_EQ(p->MainHoldCount, 0);
    PlayerFixture::Step(*p, 0);
    // On release the counter is set to BTNPRESS.
    EXPECT_EQ(p->MainHoldCount, 30);
    int32_t stepsWithMain = 0;
    // While held, it counts down from 30 one step at a time: 29 steps read non-zero before it
    // reaches 0 and stays there.
    for (int i = 0; i < 40; ++i) {
        PlayerFixture::Step(*p, main);
        if (p->MainHoldCount != 0) ++stepsWithMain;  // the main weapon may fire in these
    }
    EXPECT_EQ(stepsWithMain, 29);
    EXPECT_EQ(p->MainHoldCount, 0);
    PlayerFixture::Step(*p, 0);
    EXPECT_EQ(p->MainHoldCount, 30);
    f.record->BTNPRESS = 0;
    PlayerFixture::Step(*p, main);
    // With BTNPRESS 0 a held button reads -1 at once.
    EXPECT_EQ(p->MainHoldCount, -1);
}

TEST(HnPlayer, TrailsRecordEveryStepAndMovedStepsOnly) {
    PlayerFixture f;
    HN_PLAYER* p = f.StartGame();
    ASSERT_NE(p, nullptr);
    p->Ship->Local.x = 100;
    p->Ship->Local.y = 100;
    PlayerFixture::Step(*p, 0);
    PlayerFixture::Step(*p, 0);
    PlayerFixture::Step(*p, kRight);
    // Index 0 is the newest point, the position after the step: 100 + 2 after the level-0 step to
    // the right.
    EXPECT_EQ(p->TrailAll[0], (HN_TRAIL_POINT{102, 100}));
    EXPECT_EQ(p->TrailAll[1], (HN_TRAIL_POINT{100, 100}));
    EXPECT_EQ(p->TrailAll[2], (HN_TRAIL_POINT{100, 100}));
    EXPECT_EQ(p->TrailAll[3], (HN_TRAIL_POINT{-9999, 9999}));
    // TrailMoved skips the two standing steps, so its third entry is still empty.
    EXPECT_EQ(p->TrailMoved[0], (HN_TRAIL_POINT{102, 100}));
    EXPECT_EQ(p->TrailMoved[1], (HN_TRAIL_POINT{100, 100}));
    EXPECT_EQ(p->TrailMoved[2], (HN_TRAIL_POINT{-9999, 9999}));
    // Held against the edge: no movement, but a direction was held.
    p->Ship->Local.x = 8;
    PlayerFixture::Step(*p, kLeft);
    PlayerFixture::Step(*p, kLeft);
    // A direction held against the left edge counts for TrailMoved even though x stays at 8.
    EXPECT_EQ(p->TrailMoved[0], (HN_TRAIL_POINT{8, 100}));
    EXPECT_EQ(p->TrailMoved[1], (HN_TRAIL_POINT{8, 100}));
}

TEST(HnPlayer, InputComesFromTheWorldsMaskAsHeldPressedAndReleased) {
    PlayerFixture f;
    HN_PLAYER* p = f.StartGame();
    ASSERT_NE(p, nullptr);
    // Each tick the world hands the device's mask to the player.
    f.device->Hold = 0x3;
    f.world->Tick();
    EXPECT_EQ(p->Hold, 0x3u);
    EXPECT_EQ(p->Pressed, 0x3u);
    EXPECT_EQ(p->Released, 0u);
    f.device->Hold = 0x6;
    f.world->Tick();
    // Pressed is Hold without PrevHold (0x6 & ~0x3 = 0x4), and Released is PrevHold without Hold
    // (0x3 & ~0x6 = 0x1).
    EXPECT_EQ(p->Pressed, 0x4u);
    EXPECT_EQ(p->Released, 0x1u);
    EXPECT_EQ(p->PrevHold, 0x6u);
    EXPECT_EQ(f.world->PlayerPressed(0), 0x4u);
    EXPECT_EQ(f.world->PlayerPressed(5), 0u);
    // Held takes a button function and looks up its pad code in BUTTON: function 1 is pad code 2,
    // which is bit 0x2.
    EXPECT_TRUE(p->Held(1));   // pad code 2
    EXPECT_FALSE(p->Held(0));  // pad code 1 was released
    EXPECT_TRUE(p->NewlyReleased(0));
    EXPECT_FALSE(p->Held(14));  // unbound
    // Function indices outside the table give no bit.
    EXPECT_EQ(p->ButtonBit(15), 0u);
    EXPECT_EQ(p->ButtonBit(-1), 0u);
}

TEST(HnPlayer, LosingTheShipUsesALifeAndKeepsTheShipInPlay) {
    PlayerFixture f;
    f.record->Gauges[0].ENABLED = true;
    HN_PLAYER* p = f.StartGame();
    ASSERT_NE(p, nullptr);
    HN_OBJECT* ship = p->Ship;
    ship->State |= ST_DESTROYED;
    ship->Life = 0;
    p->Combo = 5;
    p->HitTimer = 4;
    p->Graze = 1;
    p->PowCursor = 3;
    p->TrailAll[0] = {1, 2};
    // With lives left, the same ship object is revived where it is. Its destroyed state is
    // cleared, invincibility comes from DEADMUTEK, life returns to MaxLife 7, and the combo, hit
    // timer, graze and trail are reset.
    p->OnShipLost();
    EXPECT_EQ(p->Lives, 1);
    EXPECT_EQ(p->Ship, ship);
    EXPECT_FALSE(ship->HasState(ST_DESTROYED));
    EXPECT_EQ(ship->Invincible, 120);
    EXPECT_EQ(ship->Life, 7);
    // A set power-up cursor returns to 0, while the -1 of the second loss stays -1.
    EXPECT_EQ(p->PowCursor, 0);
    EXPECT_EQ(p->Combo, 0);
    EXPECT_EQ(p->HitTimer, 0);
    EXPECT_EQ(p->Graze, 0);
    EXPECT_EQ(p->TrailAll[0], (HN_TRAIL_POINT{-9999, 9999}));
    EXPECT_EQ(f.world->GameOverActive, 0);
    p->PowCursor = -1;
    // This loss uses the last life without a game over; only a loss at 0 lives starts one.
    p->OnShipLost();
    EXPECT_EQ(p->Lives, 0);
    EXPECT_EQ(p->PowCursor, -1);
    EXPECT_EQ(f.world->GameOverActive, 0);
}

TEST(HnPlayer, TheLastShipLostStartsTheGameOverExceptInTheTestMode) {
    for (const int32_t mode : {MODE_GAME, MODE_TEST}) {
        PlayerFixture f;
        HN_PLAYER* p = f.StartGame();
        ASSERT_NE(p, nullptr);
        f.world->Mode = mode;
        p->Lives = 0;
        f.world->GameOverTimer = 5;
        f.world->GameOverState = 2;
        // In the game mode a loss at 0 lives starts the game over with state 0 and a 60-step
        // timer, replacing the preset 5 and 2. The test mode leaves all three values as they were.
        p->OnShipLost();
        EXPECT_EQ(p->Lives, 0);
        if (mode == MODE_TEST) {
            EXPECT_EQ(f.world->GameOverActive, 0);
            EXPECT_EQ(f.world->GameOverState, 2);
        } else {
            EXPECT_EQ(f.world->GameOverActive, 1);
            EXPECT_EQ(f.world->GameOverState, 0);
            EXPECT_EQ(f.world->GameOverTimer, 60);
        }
        EXPECT_NE(p->Ship, nullptr);
    }
    // Without a ship nothing happens.
    PlayerFixture f;
    HN_PLAYER* p = f.StartGame();
    ASSERT_NE(p, nullptr);
    p->Ship = nullptr;
    p->Lives = 0;
    p->OnShipLost();
    EXPECT_EQ(f.world->GameOverActive, 0);
}

TEST(HnPlayer, AContinueTakenAtThePromptGivesTheStartValuesBack) {
    PlayerFixture f;  // the project's continue buttons are pad codes 1 (yes) and 2 (no)
    HN_PLAYER* p = f.StartGame();
    ASSERT_NE(p, nullptr);
    p->Score = 1234;
    p->Lives = 0;
    p->Bombs = 0;
    p->OnShipLost();
    ASSERT_EQ(f.world->GameOverActive, 1);
    // 60 ticks use up the timer set on the loss, which brings up the prompt.
    for (int i = 0; i < 60; ++i) f.world->Tick();
    EXPECT_EQ(f.world->GameOverState, 1);  // one continue left: the prompt
    EXPECT_EQ(f.world->Frozen, 1);
    // Pad code 1, bit 0x1, answers yes.
    f.device->Hold = 0x1;
    f.world->Tick();
    EXPECT_EQ(f.world->GameOverActive, 0);
    EXPECT_EQ(f.world->Frozen, 0);
    EXPECT_EQ(p->Continues, 0);
    // Taking a continue adds 1 to the score and restores lives and bombs from the project's start
    // values.
    EXPECT_EQ(p->Score, 1235);
    EXPECT_EQ(p->Lives, 2);
    EXPECT_EQ(p->Bombs, 3);
    // None left: the count stays 0; the score still grows, and never past the int range.
    p->Score = INT32_MAX;
    f.world->TakeContinue(0);
    EXPECT_EQ(p->Continues, 0);
    EXPECT_EQ(p->Score, INT32_MAX);
    f.world->TakeContinue(3);  // no such player: nothing
    EXPECT_EQ(f.world->PlayerContinues(3), 0);
}

TEST(HnPlayer, StageEndKeepsTheShipsLifeForTheNextStage) {
    PlayerFixture f;
    HN_PLAYER* p = f.StartGame();
    ASSERT_NE(p, nullptr);
    p->Ship->Life = 3;
    // EndStage drops the ship and keeps its life in CarriedLife. The next StartStage gives the new
    // ship that life, not MaxLife 7.
    f.world->EndStage();
    EXPECT_EQ(p->Ship, nullptr);
    EXPECT_EQ(p->CarriedLife, 3);
    EXPECT_EQ(f.world->FirstShip(), nullptr);
    f.world->StartStage(f.stage, 0);
    ASSERT_NE(p->Ship, nullptr);
    EXPECT_EQ(p->Ship->Life, 3);
    EXPECT_EQ(p->Ship->Serial, 1);
}

TEST(HnPlayer, ReleasedCharactersLeaveThePlayer) {
    PlayerFixture f;
    HN_PLAYER* p = f.StartGame();
    ASSERT_NE(p, nullptr);
    // The shot is a plain object made from the ship template, pushed into the lists by hand.
    HN_OBJECT* shot = f.Spawn(f.shipTemplate, 10, 10);
    ASSERT_NE(shot, nullptr);
    p->Shots[0].Push(shot);
    p->Options[1].Shots[2].Push(shot);
    p->Options[1].Character = shot;
    // Freeing an object removes it from the player's shot lists, from its option's shot lists and
    // from the option's character slot.
    f.world->FreeObject(shot);
    EXPECT_EQ(p->Shots[0].Count, 0);
    EXPECT_EQ(p->Options[1].Shots[2].Count, 0);
    EXPECT_EQ(p->Options[1].Character, nullptr);
    HN_OBJECT* ship = p->Ship;
    // Freeing the ship clears both the player's Ship and the world's first ship.
    f.world->FreeObject(ship);
    EXPECT_EQ(p->Ship, nullptr);
    EXPECT_EQ(f.world->FirstShip(), nullptr);
    f.device->Hold = kLeft;
    f.world->Tick();  // no ship: the update does nothing
}

TEST(HnPlayer, ChangingThePlayerKeepsTheGameValues) {
    PlayerFixture f;
    auto* other = static_cast<KT_PLAYER*>(f.project->NewRecord(KT_KIND_PLAYER));
    other->OBJGUID = RefTo(f.shipTemplate);
    f.world->ChangeFirstPlayer(other);  // without a player: a new game's values
    ASSERT_EQ(f.world->Players.Count, 1);
    EXPECT_EQ(f.world->Players[0]->Record, other);
    EXPECT_EQ(f.world->Players[0]->Lives, 2);
    HN_PLAYER* first = f.world->Players[0];
    first->Score = 500;
    first->Lives = 1;
    first->Bombs = 0;
    first->Money = 9;
    first->Continues = 0;
    // Swapping the record keeps the Score, Lives, Bombs, Money and Continues of the player it
    // replaces.
    f.world->ChangeFirstPlayer(f.record);
    ASSERT_EQ(f.world->Players.Count, 1);
    HN_PLAYER* p = f.world->Players[0];
    EXPECT_EQ(p->Record, f.record);
    EXPECT_EQ(p->Score, 500);
    EXPECT_EQ(p->Lives, 1);
    EXPECT_EQ(p->Bombs, 0);
    EXPECT_EQ(p->Money, 9);
    EXPECT_EQ(p->Continues, 0);
    int32_t score = 0;
    EXPECT_TRUE(f.world->FirstPlayerScore(score));
    EXPECT_EQ(score, 500);
    f.world->ChangeFirstPlayer(f.shipTemplate);  // not a player record: nothing
    EXPECT_EQ(f.world->Players[0], p);
    // DeletePlayers removes every player and the player view, so no first-player score is left.
    f.world->DeletePlayers();
    EXPECT_FALSE(f.world->FirstPlayerScore(score));
    EXPECT_EQ(f.world->PlayerView, nullptr);
}

TEST(HnPlayer, DeletedPlayersLeaveNoPointerInLiveCharacters) {
    PlayerFixture f;
    HN_PLAYER* p = f.StartGame();
    ASSERT_NE(p, nullptr);
    HN_OBJECT* ship = p->Ship;
    f.world->DeletePlayers();
    // The ship outlives the player. Its back pointer is cleared, so the following tick does not
    // reach the deleted player.
    EXPECT_EQ(ship->pPlayer, nullptr);
    EXPECT_EQ(f.world->PlayerView, nullptr);
    f.world->Tick();
}

TEST(HnPlayer, WeaponRowsFollowTheRecordsKindsAndSwitchingSkipsUnusableWeapons) {
    PlayerFixture f;
    // SUPALL 12 comes back as MainWait after a weapon switch.
    f.record->SUPALL = 12;
    KT_PLAYER_WEAPON a, b, c, sub, bad;
    a.KIND = b.KIND = c.KIND = KT_PLAYER_WEAPON::KIND_MAIN;
    b.SKIP = true;  // level 0: not usable
    sub.KIND = KT_PLAYER_WEAPON::KIND_SUB;
    bad.KIND = 9;
    KT_PLAYER_BULLET b0, b1;
    b0.LEVEL = 0;
    b0.SWINGTIME = 0;  // a sweep of no steps
    b1.LEVEL = 1;
    b1.GAUGE = 50;
    b1.GAUGESEL = 2;
    a.Bullets = {b0, b0, b1};
    // Rows follow KIND: a, b and c go to the main row 0 and sub goes to row 1. Row 2 stays empty,
    // and kind 9 goes nowhere.
    f.record->Weapons = {a, b, sub, c, bad};
    HN_PLAYER* p = f.StartGame();
    ASSERT_NE(p, nullptr);
    const HN_PLAYER_WEAPON& main = p->Weapons[0];
    EXPECT_EQ(main.Count, 3);
    EXPECT_EQ(p->Weapons[1].Count, 1);
    EXPECT_EQ(p->Weapons[2].Count, 0);
    EXPECT_EQ(main.Weapon, &f.record->Weapons[0]);
    // Only the bullets of the current level, 0, get states: the two b0 entries.
    EXPECT_EQ(main.States.Count, 2);  // the level-0 bullets
    // Need holds one gauge need per level, eight in all, and level 1 takes b1's 50.
    EXPECT_EQ(main.Need.Count, 8);
    EXPECT_EQ(main.Need[1], 50);
    // SWINGTIME 0 gives a sweep step of 1.0 rather than a division by zero.
    EXPECT_FLOAT_EQ(main.States[0].SweepStep, 1.0f);
    // Button function 9 (pad code 10): next main weapon, passing over the skipped one.
    PlayerFixture::Step(*p, PadBit(10));
    EXPECT_EQ(main.Current, 2);
    EXPECT_EQ(main.Weapon, &f.record->Weapons[3]);
    EXPECT_EQ(main.States.Count, 0);
    EXPECT_EQ(p->MainWait, 12);
    // This release step lets the next press count as new.
    PlayerFixture::Step(*p, 0);
    PlayerFixture::Step(*p, PadBit(10));
    EXPECT_EQ(main.Current, 0);               // wraps around
    EXPECT_EQ(p->NextWeapon(2, 0, true), 0);  // an empty row selects nothing
    EXPECT_EQ(p->NextWeapon(7, 0, true), 0);
}

}  // namespace

namespace {

TEST(HnPlayer, TheHudSeesTheFirstPlayersValues) {
    PlayerFixture f;
    HN_HUD_PLAYER hud;
    hud.Score = -5;
    // Without a player the HUD copy fails and leaves its target unchanged.
    EXPECT_FALSE(f.world->FirstPlayerHud(hud));
    EXPECT_EQ(hud.Score, -5);  // untouched without a player
    KT_PLAYER_WEAPON a, b;
    b.SKIP = true;
    f.record->Weapons = {a, b};
    HN_PLAYER* p = f.StartGame();
    ASSERT_NE(p, nullptr);
    p->Score = 42;
    p->Lives = 4;
    p->Gauge[2] = 9;
    p->Weapons[0].Levels[1] = 3;
    // The copy takes the first player's values, including each weapon's skip flag and level. The
    // sub row has no weapon and counts 0.
    ASSERT_TRUE(f.world->FirstPlayerHud(hud));
    EXPECT_EQ(hud.Score, 42);
    EXPECT_EQ(hud.Lives, 4);
    EXPECT_EQ(hud.Bombs, 3);
    EXPECT_EQ(hud.Record, f.record);
    EXPECT_EQ(hud.Ship, p->Ship);
    EXPECT_EQ(hud.MaxLife, 7);
    EXPECT_EQ(hud.Gauge[2], 9);
    EXPECT_EQ(hud.PowCursor, -1);
    EXPECT_EQ(hud.Weapons[0].Count, 2);
    EXPECT_FALSE(hud.Weapons[0].Skip[0]);
    EXPECT_TRUE(hud.Weapons[0].Skip[1]);
    EXPECT_EQ(hud.Weapons[0].Level[1], 3);
    EXPECT_EQ(hud.Weapons[1].Count, 0);
}

}  // namespace
