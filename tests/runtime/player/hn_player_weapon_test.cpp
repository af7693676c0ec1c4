// Player weapons: repeat and delay timing of a held button, the live-shot limit, the gauge a level
// needs, the placing of shots on vertical and turned stages, shots from options (turned with the option
// and freed with it), direction sweeps, the charged sub weapon, weapon experience and bad values.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "project/kt_player.h"
#include "runtime/player/hn_player.h"
#include "runtime/runtime_test_util.h"
#include "runtime/world/hn_world.h"

namespace {

using tess::test::RefTo;

// Adds a shot template for the bullets. No speed tables are set, because the tests call the firing
// methods directly.
struct WeaponFixture : tess::test::RuntimeFixture {
    KT_OBJECT* shipTemplate = nullptr;
    KT_OBJECT* shotTemplate = nullptr;
    KT_PLAYER* record = nullptr;
    HN_PLAYER* player = nullptr;

    WeaponFixture() : RuntimeFixture(64, 8) {
        shipTemplate = Template(MF_CONTROL_PLAYER | MF_CAN_DEFEND, 1, 4);
        shotTemplate = Template(0, 1, 3);
        record = static_cast<KT_PLAYER*>(project->NewRecord(KT_KIND_PLAYER));
        record->OBJGUID = RefTo(shipTemplate);
        for (int32_t i = 0; i < 10; ++i) record->BUTTON[static_cast<size_t>(i)] = i + 1;
        project->Players = {RefTo(record)};
        project->PARAM = {2, 3, 1};
    }

    // Offsets are pixels from the firer and speeds are hundredths of a pixel per step. From a ship
    // at (100, 200) this bullet starts at (108, 184) with velocity (0.6, −12).
    KT_PLAYER_BULLET Bullet(int32_t level = 0) const {
        KT_PLAYER_BULLET b;
        b.OBJGUID = RefTo(shotTemplate);
        b.LEVEL = level;
        b.OFFSETX = 8;
        b.OFFSETY = -16;
        b.SPEEDX = 60;
        b.SPEEDY = -1200;
        b.POWER = 3;
        b.PTNNO = 2;
        return b;
    }
    // MAXPOWER 7 lets the level rise to the highest of the eight levels.
    static KT_PLAYER_WEAPON Weapon(int32_t kind, std::vector<KT_PLAYER_BULLET> bullets) {
        KT_PLAYER_WEAPON w;
        w.KIND = kind;
        w.MAXPOWER = 7;
        w.Bullets = std::move(bullets);
        return w;
    }

    // A player of the record's weapons with its ship placed at (100, 200), in a running stage.
    HN_PLAYER* Start(std::vector<KT_PLAYER_WEAPON> weapons, int32_t stageDir = KT_STAGE::DIR_VERTICAL) {
        record->Weapons = std::move(weapons);
        stage->STAGEDIR = stageDir;
        world->AddPlayer(0);
        if (world->Players.Count == 0) return nullptr;
        world->StartStage(stage, 0);
        world->Mode = MODE_GAME;
        world->SubState = 1;
        player = world->Players[0];
        if (player->Ship != nullptr) {
            player->Ship->Local.x = player->Ship->World.x = 100;
            player->Ship->Local.y = player->Ship->World.y = 200;
        }
        return player;
    }

    // Fires row `row` for `steps` steps with the button held from the first; the steps that made a shot.
    std::vector<int> FiringSteps(int32_t row, int steps) {
        std::vector<int> fired;
        for (int i = 0; i < steps; ++i)
            if (player->FireWeapon(row, player->Ship, false, i == 0, true) != 0) fired.push_back(i);
        return fired;
    }

    // Sets up an option slot by hand: the record's option, marked active, with a character made
    // from the ship template at (x, y). COMMON decides which weapons it fires.
    HN_OBJECT* OptionAt(int32_t slot, float x, float y, bool common) {
        record->Options[static_cast<size_t>(slot)].COMMON = common;
        HN_PLAYER_OPTION& o = player->Options[static_cast<size_t>(slot)];
        o.Option = &record->Options[static_cast<size_t>(slot)];
        o.Active = true;
        o.Character = Spawn(shipTemplate, x, y);
        return o.Character;
    }
};

TEST(HnPlayerWeapon, HeldButtonFiresOnDelayAndRepeatTimers) {
    struct Case {
        int32_t delay, repeat;
        std::vector<int> steps;
    };
    // Repeat 0 gives shots 2 steps apart and repeat 4 gives 6, so the gap is REPEAT + 2. Repeat −1
    // fires only on the press, anything below −1 fires every step, and delay 3 holds the first
    // shot to step 3.
    const std::vector<Case> cases = {
        {0, 0, {0, 2, 4, 6, 8}},                          // every second step
        {1, 4, {0, 6}},                                   // REPEAT + 2 steps apart
        {3, 0, {3, 5, 7, 9}},                             // DELAY steps after the press
        {0, -1, {0}},                                     // only in the step of the press
        {0, INT32_MAX, {0}},                              // no overflow of the timer
        {INT32_MIN, -7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // any REPEAT below -1: every step
        {INT32_MAX, 0, {}},                               // never within the test
    };
    for (const Case& c : cases) {
        WeaponFixture f;
        KT_PLAYER_BULLET b = f.Bullet();
        b.DELAY = c.delay;
        b.REPEAT = c.repeat;
        ASSERT_NE(f.Start({WeaponFixture::Weapon(0, {b})}), nullptr);
        EXPECT_EQ(f.FiringSteps(0, 10), c.steps) << c.delay << " " << c.repeat;
        // No world tick frees shots here, so the live list holds every shot made.
        EXPECT_EQ(f.player->Shots[0].Count, static_cast<int32_t>(c.steps.size()));
    }
}

TEST(HnPlayerWeapon, ReleasedButtonStopsAndANewPressDoesNotRestartARunningTimer) {
    WeaponFixture f;
    KT_PLAYER_BULLET b = f.Bullet();
    b.REPEAT = 2;
    HN_PLAYER* p = f.Start({WeaponFixture::Weapon(0, {b})});
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->FireWeapon(0, p->Ship, false, true, true), 0);
    EXPECT_EQ(p->FireWeapon(0, p->Ship, false, false, false), 0);
    // With REPEAT 2 the gap is 4 calls. The second press restarts nothing, and call 4 fires
    // because the timer also ran through the released step.
    EXPECT_EQ(p->FireWeapon(0, p->Ship, false, true, true), 0);  // timer still running
    EXPECT_EQ(p->FireWeapon(0, p->Ship, false, false, true), 0);
    EXPECT_NE(p->FireWeapon(0, p->Ship, false, false, true), 0);
    EXPECT_EQ(p->FireWeapon(0, p->Ship, false, false, false), 0);
}

TEST(HnPlayerWeapon, ShotLimitCountsTheLiveShotsOfTheKind) {
    struct Case {
        int32_t max, min, live;
        bool fires;
    };
    // With SHOTMAX 3 and SHOTMIN 2, firing stops at 2 live shots. A 0 in either field lifts the
    // limit even with 10 live shots.
    for (const Case& c : std::vector<Case>{{3, 2, 0, true},
                                           {3, 2, 1, true},
                                           {3, 2, 2, false},
                                           {3, 2, 3, false},
                                           {3, 0, 10, true},
                                           {0, 2, 10, true}}) {
        WeaponFixture f;
        KT_PLAYER_BULLET b = f.Bullet();
        b.SHOTMAX = c.max;
        b.SHOTMIN = c.min;
        HN_PLAYER* p = f.Start({WeaponFixture::Weapon(0, {b})});
        ASSERT_NE(p, nullptr);
        // Pushing the ship raises the live count of row 0.
        for (int32_t i = 0; i < c.live; ++i) p->Shots[0].Push(p->Ship);
        EXPECT_EQ(p->FireWeapon(0, p->Ship, false, true, true) != 0, c.fires) << c.max << c.min << c.live;
    }
}

TEST(HnPlayerWeapon, GaugeNeedOfTheLevelGatesFiringWithoutLoweringTheGauge) {
    WeaponFixture f;
    KT_PLAYER_BULLET b = f.Bullet();
    // GAUGESEL 1 selects Gauge[0].
    b.GAUGESEL = 1;
    b.GAUGE = 50;
    HN_PLAYER* p = f.Start({WeaponFixture::Weapon(0, {b})});
    ASSERT_NE(p, nullptr);
    p->Gauge[0] = 49;
    EXPECT_EQ(p->FireWeapon(0, p->Ship, false, true, true), 0);
    p->Gauge[0] = 50;
    EXPECT_NE(p->FireWeapon(0, p->Ship, false, true, true), 0);
    // Firing only checks the need, so the gauge stays at 50.
    EXPECT_EQ(p->Gauge[0], 50);
    // A level written from outside the eight levels reads inside them.
    p->Weapons[0].Level = 99;
    // The timer reset keeps the repeat from blocking this shot.
    p->Weapons[0].States[0].Timer = 0;
    EXPECT_NE(p->FireWeapon(0, p->Ship, false, true, true), 0);
}

TEST(HnPlayerWeapon, RowWithoutBulletsOfTheCurrentLevelNeverFires) {
    WeaponFixture f;
    HN_PLAYER* p = f.Start({WeaponFixture::Weapon(0, {f.Bullet(1)}), WeaponFixture::Weapon(1, {})});
    ASSERT_NE(p, nullptr);
    // The only bullet is for level 1 and the row starts at level 0, so the row has no states.
    EXPECT_EQ(p->Weapons[0].States.Count, 0);
    EXPECT_EQ(f.FiringSteps(0, 5), std::vector<int>{});
    EXPECT_EQ(f.FiringSteps(1, 5), std::vector<int>{});
    EXPECT_EQ(f.FiringSteps(2, 5), std::vector<int>{});  // no weapon of the kind
    // Rows -1 and 5 lie outside the weapon rows and return 0.
    EXPECT_EQ(p->FireWeapon(-1, p->Ship, true, true, true), 0);
    EXPECT_EQ(p->FireWeapon(5, p->Ship, true, true, true), 0);
}

TEST(HnPlayerWeapon, ShotIsPlacedFromTheShipAndOwnedByThePlayer) {
    WeaponFixture f;
    KT_PLAYER_BULLET b = f.Bullet();
    // WINDER 1 makes the shot follow the ship through pFollow, FollowBits 1 and ST_FOLLOWS.
    b.WINDER = 1;
    HN_PLAYER* p = f.Start({WeaponFixture::Weapon(0, {b})});
    ASSERT_NE(p, nullptr);
    // FireWeapon returns the shot's serial, which the world can look up again.
    const int32_t serial = p->FireWeapon(0, p->Ship, false, true, true);
    HN_OBJECT* shot = f.world->FindBySerial(serial);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->pTemplate, f.shotTemplate);
    EXPECT_FLOAT_EQ(shot->Local.x, 108);
    EXPECT_FLOAT_EQ(shot->Local.y, 184);
    EXPECT_FLOAT_EQ(shot->Local.vx, 0.6f);
    EXPECT_FLOAT_EQ(shot->Local.vy, -12);
    EXPECT_FLOAT_EQ(shot->World.x, 108);
    EXPECT_FLOAT_EQ(shot->World.vy, -12);
    EXPECT_EQ(shot->Attack, 3);
    EXPECT_EQ(shot->PatternRequest, 2);
    EXPECT_EQ(shot->pPlayer, p);
    EXPECT_EQ(shot->pFollow, p->Ship);
    EXPECT_EQ(shot->FollowBits, 1u);
    EXPECT_TRUE(shot->HasState(ST_FOLLOWS));
    EXPECT_EQ(shot->ParentSerial, p->Ship->Serial);
    ASSERT_EQ(p->Shots[0].Count, 1);
    EXPECT_EQ(p->Shots[0][0], shot);
    // Released, it leaves the player's list.
    f.world->FreeObject(shot);
    EXPECT_EQ(p->Shots[0].Count, 0);
}

TEST(HnPlayerWeapon, TurnedStageTurnsOffsetAndSpeed) {
    WeaponFixture f;
    KT_PLAYER_BULLET b = f.Bullet();
    b.OFFSETX = 0;
    b.OFFSETY = -16;
    b.SPEEDX = 0;
    b.SPEEDY = -800;
    f.record->DISABLE90 = false;
    HN_PLAYER* p = f.Start({WeaponFixture::Weapon(0, {b})}, KT_STAGE::DIR_HORIZONTAL);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->IsTurned());
    HN_OBJECT* shot = f.world->FindBySerial(p->FireWeapon(0, p->Ship, false, true, true));
    ASSERT_NE(shot, nullptr);
    // On the turned stage the offset (0, −16) becomes (16, 0), so x = 100 + 16 = 116. The speed of
    // 8 upward becomes 8 to the right.
    EXPECT_FLOAT_EQ(shot->Local.x, 116);
    EXPECT_FLOAT_EQ(shot->Local.y, 200);
    EXPECT_FLOAT_EQ(shot->Local.vx, 8);
    EXPECT_FLOAT_EQ(shot->Local.vy, 0);
}

TEST(HnPlayerWeapon, CommonOptionsFireTurnedWithTheOptionAndFreeTheirShots) {
    WeaponFixture f;
    KT_PLAYER_BULLET b = f.Bullet();
    b.OFFSETX = 0;
    b.SPEEDX = 0;
    f.record->MAXOPTION = 2;
    HN_PLAYER* p = f.Start({WeaponFixture::Weapon(0, {b})});
    ASSERT_NE(p, nullptr);
    HN_OBJECT* straight = f.OptionAt(0, 150, 250, true);
    HN_OBJECT* turned = f.OptionAt(1, 50, 250, true);
    ASSERT_NE(straight, nullptr);
    ASSERT_NE(turned, nullptr);
    turned->Local.angle = 16384;  // a quarter turn clockwise
    // Without options asked for, only the ship fires.
    EXPECT_NE(p->FireWeapon(0, p->Ship, false, true, true), 0);
    EXPECT_EQ(p->Options[0].Shots[0].Count, 0);
    // The timer reset keeps the repeat from holding back the second call.
    p->Weapons[0].States[0].Timer = 0;
    EXPECT_NE(p->FireWeapon(0, p->Ship, true, true, true), 0);
    // The ship's list holds the ship's shot from each call. Option shots go to the options' own
    // lists.
    EXPECT_EQ(p->Shots[0].Count, 2);
    ASSERT_EQ(p->Options[0].Shots[0].Count, 1);
    ASSERT_EQ(p->Options[1].Shots[0].Count, 1);
    const HN_OBJECT* s0 = p->Options[0].Shots[0][0];
    EXPECT_NEAR(s0->Local.x, 150, 1e-3);
    // The straight option fires from its own place: 250 − 16 = 234.
    EXPECT_NEAR(s0->Local.y, 234, 1e-3);
    EXPECT_NEAR(s0->Local.vx, 0, 1e-4);
    EXPECT_NEAR(s0->Local.vy, -12, 1e-4);
    EXPECT_EQ(s0->ParentSerial, straight->Serial);
    const HN_OBJECT* s1 = p->Options[1].Shots[0][0];
    // The quarter turn carries the offset to the right, 50 + 16 = 66, and the velocity to (12, 0).
    EXPECT_NEAR(s1->Local.x, 66, 1e-3);
    EXPECT_NEAR(s1->Local.y, 250, 1e-3);
    EXPECT_NEAR(s1->Local.vx, 12, 1e-4);
    EXPECT_NEAR(s1->Local.vy, 0, 1e-4);
    EXPECT_FLOAT_EQ(s1->World.x, s1->Local.x);
    // The option's shot goes with the option.
    const int32_t s1Serial = s1->Serial;
    f.world->FreeObject(turned);
    EXPECT_EQ(f.world->FindBySerial(s1Serial), nullptr);
    EXPECT_EQ(p->Options[1].Shots[0].Count, 0);
    EXPECT_EQ(p->Options[1].Character, nullptr);
    EXPECT_EQ(p->Options[0].Shots[0].Count, 1);
}

TEST(HnPlayerWeapon, OptionWeaponFiresOnlyFromOptionsWithoutCommonAndKeepsTheirLimit) {
    WeaponFixture f;
    KT_PLAYER_BULLET b = f.Bullet();
    b.SHOTMAX = 1;
    b.SHOTMIN = 1;
    f.record->MAXOPTION = 3;
    HN_PLAYER* p = f.Start({WeaponFixture::Weapon(KT_PLAYER_WEAPON::KIND_OPTION, {b})});
    ASSERT_NE(p, nullptr);
    f.OptionAt(0, 150, 250, false);
    f.OptionAt(1, 50, 250, true);
    f.OptionAt(2, 70, 250, false);
    p->Options[2].Active = false;
    // Row 3 is the option row: only active options without COMMON fire, and the ship's own list
    // stays empty. The call still returns non-zero.
    EXPECT_NE(p->FireWeapon(3, p->Ship, false, true, true), 0);
    EXPECT_EQ(p->Shots[3].Count, 0);
    EXPECT_EQ(p->Options[0].Shots[3].Count, 1);
    EXPECT_EQ(p->Options[1].Shots[3].Count, 0);
    EXPECT_EQ(p->Options[2].Shots[3].Count, 0);
    // The option's own live shots keep it from firing again.
    p->Weapons[3].States[0].Timer = 0;
    EXPECT_EQ(p->FireWeapon(3, p->Ship, false, true, true), 0);
    EXPECT_EQ(p->Options[0].Shots[3].Count, 1);
}

TEST(HnPlayerWeapon, SweepsMoveTheShotDirection) {
    struct Case {
        int32_t swing;
        std::vector<float> degrees;  // the sweep angle after each advance
    };
    // SWINGS 0 to SWINGE 90 over SWINGTIME 2 moves 45 degrees per advance. SWING 1 stops at 90,
    // and the other modes give the listed angles.
    for (const Case& c : std::vector<Case>{
             {1, {45, 90, 90, 90}}, {2, {90, 0, 0, 0}}, {3, {45, 0, 45, 0}}, {4, {90, 0, 90, 0}}}) {
        WeaponFixture f;
        KT_PLAYER_BULLET b = f.Bullet();
        b.SWING = c.swing;
        b.SWINGS = 0;
        b.SWINGE = 90;
        b.SWINGTIME = 2;
        HN_PLAYER* p = f.Start({WeaponFixture::Weapon(0, {b})});
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->FireWeapon(0, p->Ship, false, true, true), 0);
        for (float d : c.degrees) {
            p->AdvanceSweeps();
            // SweepAngle is in radians, so it is converted to degrees for the comparison.
            EXPECT_NEAR(p->Weapons[0].States[0].SweepAngle * 180 / 3.14159265f, d, 1e-3) << c.swing;
        }
    }
    // A sweep of a quarter turn turns an upward shot to the right.
    WeaponFixture f;
    KT_PLAYER_BULLET b = f.Bullet();
    b.SPEEDX = 0;
    b.SWING = 1;
    b.SWINGS = 90;
    b.SWINGE = 90;
    b.SWINGTIME = 0;  // no division by zero
    HN_PLAYER* p = f.Start({WeaponFixture::Weapon(0, {b})});
    ASSERT_NE(p, nullptr);
    HN_OBJECT* shot = f.world->FindBySerial(p->FireWeapon(0, p->Ship, false, true, true));
    ASSERT_NE(shot, nullptr);
    // A fixed 90-degree sweep turns the upward speed −12 into 12 to the right. MoveDirection 49152
    // is the same right direction that the player's moves use.
    EXPECT_NEAR(shot->Local.vx, 12, 1e-4);
    EXPECT_NEAR(shot->Local.vy, 0, 1e-4);
    EXPECT_EQ(shot->MoveDirection, 49152);
    p->AdvanceSweeps();
    EXPECT_TRUE(std::isfinite(p->Weapons[0].States[0].SweepAngle));
}

TEST(HnPlayerWeapon, ChargedSubFiresTheReachedLevelOnItsButton) {
    struct Case {
        int32_t subtype, gauge;
        bool onRelease;
        int32_t level;  // the level fired, -1 none
    };
    // SUBTYPE 1 fires when the button is released, 2 while it is down, and 3 never. The level
    // fired is the highest whose need (0, 30, 60) the gauge meets, so 40 fires level 1 and 60
    // fires level 2, while 10 fires nothing.
    for (const Case& c : std::vector<Case>{{1, 40, true, 1},
                                           {1, 40, false, -1},
                                           {1, 60, true, 2},
                                           {1, 10, true, -1},
                                           {2, 40, false, 1},
                                           {2, 40, true, -1},
                                           {3, 99, true, -1},
                                           {3, 99, false, -1}}) {
        WeaponFixture f;
        // SUPMAIN 12 comes back as MainWait after a charged shot.
        f.record->SUPMAIN = 12;
        std::vector<KT_PLAYER_BULLET> bullets;
        for (int32_t level = 0; level < 3; ++level) {
            KT_PLAYER_BULLET b = f.Bullet(level);
            b.GAUGESEL = 1;
            b.GAUGE = 30 * level;
            b.POWER = 10 + level;
            bullets.push_back(b);
        }
        KT_PLAYER_WEAPON sub = WeaponFixture::Weapon(KT_PLAYER_WEAPON::KIND_SUB, bullets);
        sub.SUBTYPE = c.subtype;
        HN_PLAYER* p = f.Start({sub});
        ASSERT_NE(p, nullptr);
        p->Gauge[0] = c.gauge;
        // ButtonBit(1) is the mask bit of the sub button function.
        const uint32_t subBit = p->ButtonBit(1);
        p->TakeInput(subBit);
        // A second input of 0 turns the hold into a release.
        if (c.onRelease) p->TakeInput(0);
        p->FireChargedSub();
        if (c.level < 0) {
            EXPECT_EQ(p->Shots[1].Count, 0) << c.subtype << " " << c.gauge;
            EXPECT_EQ(p->MainWait, 0);
            continue;
        }
        ASSERT_EQ(p->Shots[1].Count, 1) << c.subtype << " " << c.gauge;
        EXPECT_EQ(p->Shots[1][0]->Attack, 10 + c.level);
        // The fired level becomes the weapon's level.
        EXPECT_EQ(p->Weapons[1].Levels[0], c.level);
        EXPECT_EQ(p->Weapons[1].Level, c.level);
        EXPECT_EQ(p->MainWait, 12);
    }
}

TEST(HnPlayerWeapon, SelectWeaponsRaisesLevelsWithinMaxPower) {
    WeaponFixture f;
    KT_PLAYER_WEAPON a = WeaponFixture::Weapon(0, {f.Bullet(0), f.Bullet(2)});
    a.MAXPOWER = 2;
    KT_PLAYER_WEAPON skip = WeaponFixture::Weapon(0, {f.Bullet(1)});
    skip.SKIP = true;
    skip.MAXPOWER = 99;  // read as 7
    KT_PLAYER_WEAPON sub = WeaponFixture::Weapon(1, {f.Bullet(0)});
    sub.MAXPOWER = 3;
    KT_PLAYER_WEAPON counter = WeaponFixture::Weapon(4, {f.Bullet(0)});
    f.record->POWERUPTYPE = 1;
    HN_PLAYER* p = f.Start({a, skip, sub, counter});
    ASSERT_NE(p, nullptr);
    // Only the current weapon of the rows named by the bits.
    p->SelectWeapons(5, 1u << 1);
    EXPECT_EQ(p->Weapons[0].Levels[0], 0);
    EXPECT_EQ(p->Weapons[1].Levels[0], 3);
    // INT32_MAX is capped at MAXPOWER 2 without overflow, which leaves one state, the level-2
    // bullet's.
    p->SelectWeapons(INT32_MAX, 0);
    EXPECT_EQ(p->Weapons[0].Levels[0], 2);
    EXPECT_EQ(p->Weapons[0].States.Count, 1);  // the level-2 bullet
    EXPECT_EQ(p->Weapons[4].Levels[0], 0);     // the counter never gains
    // A skipped weapon falling to level 0 gives way to the first.
    p->NextWeapon(0, 1, false);
    // Level 1 makes the skipped weapon one the second call can select.
    p->Weapons[0].Levels[1] = 1;
    p->NextWeapon(0, 1, false);
    // Lowering the skipped weapon to level 0 moves the row back to weapon 0.
    p->SelectWeapons(INT32_MIN, 1u);
    EXPECT_EQ(p->Weapons[0].Levels[1], 0);
    EXPECT_EQ(p->Weapons[0].Current, 0);
    // Every weapon of rows 0..3 at once.
    f.record->POWERUPTYPE = 0;
    p->SelectWeapons(10, 0);
    EXPECT_EQ(p->Weapons[0].Levels[0], 2);
    EXPECT_EQ(p->Weapons[0].Levels[1], 7);
    EXPECT_EQ(p->Weapons[1].Levels[0], 3);
    EXPECT_EQ(p->Weapons[4].Levels[0], 0);
}

TEST(HnPlayerWeapon, BadValuesFireNothingAndBreakNothing) {
    WeaponFixture f;
    KT_PLAYER_BULLET none = f.Bullet();
    none.OBJGUID = KT_REF();  // no template
    KT_PLAYER_BULLET ok = f.Bullet();
    HN_PLAYER* p = f.Start({WeaponFixture::Weapon(0, {none}), WeaponFixture::Weapon(1, {ok})});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(f.FiringSteps(0, 3), std::vector<int>{});
    // A null firer makes no shot and returns 0.
    EXPECT_EQ(p->FireWeapon(1, nullptr, true, true, true), 0);  // no firer
    EXPECT_EQ(p->Shots[1].Count, 0);
    // Out-of-range option slots and a null shot return without effect.
    p->TurnOptionShot(-1, p->Ship);
    p->TurnOptionShot(HN_PLAYER::OPTION_SLOTS, p->Ship);
    p->TurnOptionShot(0, nullptr);
    // A full pool ends the shots without harm.
    p->Weapons[1].States[0].Timer = 0;
    int made = 0;
    // 200 calls run the world's object pool dry, so some calls make nothing. The list counts
    // exactly the shots that were made.
    for (int i = 0; i < 200; ++i)
        if (p->FireWeapon(1, p->Ship, true, true, true) != 0) ++made;
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 200);
    EXPECT_EQ(p->Shots[1].Count, made);
}

}  // namespace
