// ATTACK commands: shot volleys (counts, angles with spread and aim, timing, the play-area test, the
// packed layout, hostile values), barrage emitters started, waited on and let go of, the Stop command,
// child placement, the flash and formations; the wait rules through the real interpreter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "project/kt_danmak.h"
#include "project/kt_group.h"
#include "project/kt_script.h"
#include "runtime/script/cmd_move_util.h"
#include "runtime/script/cmd_test_util.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/stage/hn_barrage.h"
#include "runtime/stage/hn_spawn.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

namespace {

using tess::test::Halves;

// Group 5 is the attack group. The enum gives each command's INDEX within it, in the order the
// handlers are tested below.
constexpr uint8_t kAttack = 5;
enum : uint8_t { kShot = 0, kBarrage, kAttackStop, kChild, kFlash, kFormation };

// Turns whole degrees into the angle units held in MoveDirection and World.angle. Expected values
// are built with it rather than with hand-rounded numbers.
int32_t Deg(int64_t d) {
    return hn_move::Degrees(d);
}

struct AttackFixture : tess::test::CmdFixture {
    tess::test::OneShipPlayers players;
    KT_OBJECT* bullet = nullptr;
    KT_OBJECT* shooterTemplate = nullptr;

    // The stage starts before any character exists. MODE_GAME, SubState 1 and PlayerView give the
    // handlers a game in play with a ship to aim at.
    explicit AttackFixture(int32_t maxNormal = 60) : CmdFixture(Empty{}, maxNormal, 4) {
        world->StartStage(stage, 0);  // a vertical stage with the project's play area 384 x 480
        world->Mode = MODE_GAME;
        world->SubState = 1;
        world->PlayerView = &players;
        bullet = Template(MF_NO_SELF_DESTRUCT);
        shooterTemplate = Template(MF_NO_SELF_DESTRUCT);
        // World is copied from Local so the handlers, which read the world position and angle, see
        // (100, 100) without a world step.
        o = Spawn(shooterTemplate, 100, 100);
        o->World = o->Local;
    }
    // players is destroyed before the world in the base fixture, so the world must not keep
    // pointing at it.
    ~AttackFixture() { world->PlayerView = nullptr; }

    // A cell of command `index`; GUID parameters in `refs` are linked to their records.
    static KT_SCRIPT_LOGIC Cell(uint8_t index, std::initializer_list<std::pair<int, int32_t>> params,
                                uint8_t wait = WAIT_NONE, int32_t frame = 0) {
        return CmdFixture::Cell(kAttack, index, params, wait, frame);
    }
    // Puts the GUID in the parameter. For the reference slot GuidParams maps to that parameter, it
    // also sets and links the KT_REF, so the handler finds the record through Ref.
    void Link(KT_SCRIPT_LOGIC& c, int32_t param, const KT_MNG* record) {
        c.PARAM[static_cast<size_t>(param)] = record->GUID;
        int32_t params[KT_SCRIPT_LOGIC::MAX_REFS];
        const int32_t n = c.GuidParams(params);
        for (int32_t i = 0; i < n; ++i)
            if (params[i] == param) {
                c.Ref[static_cast<size_t>(i)] = KT_REF(record->GUID);
                c.Ref[static_cast<size_t>(i)].Link(*project);
            }
    }
    // A separate-layout shot: number, spread, interval, volleys, aim, angle, speed 200.
    KT_SCRIPT_LOGIC Shot(int32_t number, int32_t spread, int32_t interval, int32_t volleys, int32_t aim,
                         int32_t angle, uint8_t wait = WAIT_NONE) {
        // PARAM015 stays 0, the separate layout: 1 number, 2 spread, 3 interval, 4 volleys, 5 aim,
        // 6 angle, 7 speed, 8 bullet.
        KT_SCRIPT_LOGIC c = Cell(
            kShot, {{1, number}, {2, spread}, {3, interval}, {4, volleys}, {5, aim}, {6, angle}, {7, 200}},
            wait);
        Link(c, 8, bullet);
        return c;
    }
    // The movers of this file, as the runner steps them after the tasks.
    void Movers() {
        // The shot steps before the flash, the same order the runner uses.
        if (o->Script.Shot.Active) StepShot(o->Script);
        if (o->Script.Flash.Active) StepFlash(o->Script);
    }
    // Characters spawned since `before` live characters (in spawn order).
    std::vector<HN_OBJECT*> Since(int32_t before) const {
        // Null slots (characters already gone) are skipped, so only live new characters are
        // returned.
        std::vector<HN_OBJECT*> out;
        for (int32_t i = before; i < world->Objects.Count; ++i)
            if (world->Objects[i] != nullptr) out.push_back(world->Objects[i]);
        return out;
    }
    int32_t Count() const { return world->Objects.Count; }
};

TEST(HnCmdAttack, ShotVolleyAnglesWithSpreadAndAim) {
    struct Case {
        const char* name;
        int32_t number, spread, aim, angle;
        std::vector<int32_t> directions;
    };
    const Case cases[] = {
        {"one straight down", 1, 0, 2, 0, {0}},
        // The first bullet at angle - spread in whole degrees, each next one a spread (in angle units) on.
        {"three spread around a quarter turn",
         3,
         10,
         2,
         90,
         {Deg(80), Deg(80) + Deg(10), Deg(80) + 2 * Deg(10)}},
        // spread x (number - 1) / 2 is taken in whole degrees first: 15 / 2 = 7.
        {"two with an odd spread", 2, 15, 2, 0, {Deg(-7), Deg(-7) + Deg(15)}},
        {"aimed at the ship to the left", 1, 0, 0, 0, {16384}},
        {"along the movement", 2, 0, 1, 10, {Deg(10) + 500, Deg(10) + 500}},
        {"turned with the character", 1, 0, 3, 0, {1000}},
        {"another mode repeats the previous bullet", 3, 20, 9, 45, {0, 0, 0}},
    };
    // Aim 2 uses the angle as given; 0 aims at the ship; 1 adds the angle to MoveDirection (500);
    // 3 adds it to World.angle (1000). With aim 9, all three bullets get direction 0 here.
    for (const Case& c : cases) {
        AttackFixture f;
        // The ship is at (40, 100), level with the shooter and to its left, so the aimed bullet
        // gets 16384: vx = -sin * 2 = -2, moving left.
        HN_OBJECT* ship = f.Spawn(f.shooterTemplate, 40, 100);
        ship->World = ship->Local;
        f.players.ship = ship;
        f.o->MoveDirection = 500;
        f.o->World.angle = 1000;
        const int32_t before = f.Count();
        // Interval 1 and one volley: the only volley leaves at entry and the cell moves on at
        // once.
        EXPECT_EQ(f.Enter(CmdAttackShot, f.Shot(c.number, c.spread, 1, 1, c.aim, c.angle)), SCRIPT_NEXT);
        const auto made = f.Since(before);
        ASSERT_EQ(made.size(), c.directions.size()) << c.name;
        for (size_t k = 0; k < made.size(); ++k) {
            const HN_OBJECT& b = *made[k];
            EXPECT_EQ(b.MoveDirection, c.directions[k]) << c.name << " bullet " << k;
            const float a = static_cast<float>(c.directions[k]) * kUnitsToRadiansF;
            // Speed 200 gives a velocity of length 2 along (-sin a, cos a), so direction 0 moves
            // straight down.
            EXPECT_NEAR(b.Local.vx, -std::sin(a) * 2.0f, 1e-4) << c.name;
            EXPECT_NEAR(b.Local.vy, std::cos(a) * 2.0f, 1e-4) << c.name;
            EXPECT_EQ(b.World.vx, b.Local.vx);
            EXPECT_FLOAT_EQ(b.Local.x, 100);
            EXPECT_FLOAT_EQ(b.Local.y, 100);
        }
    }
}

TEST(HnCmdAttack, ShotSpawnPointTurnsAndScalesWithTheCharacter) {
    AttackFixture f;
    f.o->World.angle = 16384;      // a quarter turn
    f.o->World.scale = 2 * 65536;  // twice the size
    KT_SCRIPT_LOGIC c = f.Shot(1, 0, 1, 1, 2, 0);
    // PARAM012 and PARAM013 are the spawn offset (10, 0), which is turned and scaled with the
    // character.
    c.PARAM[12] = 10;
    c.PARAM[13] = 0;
    const int32_t before = f.Count();
    f.Enter(CmdAttackShot, c);
    const auto made = f.Since(before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(made[0]->Local.x, 100, 1e-3);  // (10, 0) turned a quarter and doubled: (0, 20)
    EXPECT_NEAR(made[0]->Local.y, 120, 1e-3);
}

TEST(HnCmdAttack, ShotFiresAVolleyEveryIntervalUntilItsVolleysRunOut) {
    AttackFixture f;
    std::vector<int> fired;
    // seen is taken before Enter, so the volley Enter fires is counted at step 0.
    int32_t seen = f.Count();
    f.Enter(CmdAttackShot, f.Shot(2, 10, 3, 3, 2, 0));
    for (int step = 0; step < 12; ++step) {
        f.Movers();
        const int32_t now = f.Count();
        if (now != seen) fired.push_back(step);
        if (now != seen) {
            EXPECT_EQ(now - seen, 2);
        }
        seen = now;
    }
    // The entry step, then every third step; three volleys in all.
    EXPECT_EQ(fired, (std::vector<int>{0, 3, 6}));
    // After the third volley the shot is no longer active.
    EXPECT_FALSE(f.o->Script.Shot.Active);
}

TEST(HnCmdAttack, ShotWithNoVolleysFiresOnceAndEnds) {
    for (int32_t volleys : {0, -1, -32768}) {
        AttackFixture f;
        const int32_t before = f.Count();
        // Volleys of 0 or below count as one: one volley at entry, then nothing.
        f.Enter(CmdAttackShot, f.Shot(1, 0, 0, volleys, 2, 0));
        EXPECT_EQ(f.Count() - before, 1) << volleys;
        EXPECT_FALSE(f.o->Script.Shot.Active) << volleys;
        for (int i = 0; i < 5; ++i) f.Movers();
        EXPECT_EQ(f.Count() - before, 1) << volleys;
    }
}

TEST(HnCmdAttack, ShotOutsideThePlayAreaUsesUpItsVolleysWithoutFiring) {
    struct Case {
        float x, y;
        uint32_t flags;
        int32_t offScreen;
        bool fires;
    };
    const Case cases[] = {
        {100, 100, 0, 0, true},  {100, -60, 0, 0, true},  // up to 64 above the field
        {100, -70, 0, 0, false}, {100, 384, 0, 0, true},  // the lowest 96 pixels fire nothing
        {100, 385, 0, 0, false}, {-1, 100, 0, 0, false},  // left of the field
        {385, 100, 0, 0, false}, {385, 100, MF_OUTSIDE_OF_GAME, 0, true},
        {385, 100, 0, 1, true},
    };
    for (const Case& c : cases) {
        AttackFixture f;
        f.o->World.x = c.x;
        f.o->World.y = c.y;
        f.o->MainFlag |= c.flags;
        // One bullet per volley, interval 1, two volleys. Enter fires one and the first Movers
        // call fires the other, so a case that fires counts 2.
        KT_SCRIPT_LOGIC cell = f.Shot(1, 0, 1, 2, 2, 0);
        cell.PARAM[14] = c.offScreen;
        const int32_t before = f.Count();
        f.Enter(CmdAttackShot, cell);
        f.Movers();
        f.Movers();
        EXPECT_EQ(f.Count() - before, c.fires ? 2 : 0) << c.x << "," << c.y;
        EXPECT_FALSE(f.o->Script.Shot.Active) << "both volleys are used up";
    }
}

TEST(HnCmdAttack, PackedShotReadsItsLayoutWithBulletParameters) {
    AttackFixture f;
    KT_SCRIPT_LOGIC c = f.Cell(kShot, {{0, 0},
                                       {1, 2},
                                       {7, Halves(3, 20)},
                                       {8, Halves(4, 2)},
                                       {9, Halves(180, 300)},
                                       {10, Halves(-5, 7)},
                                       {11, Halves(-2, 1234)},
                                       {15, 1}});
    f.Link(c, 2, f.bullet);
    const int32_t before = f.Count();
    f.Enter(CmdAttackShot, c);
    const auto made = f.Since(before);
    ASSERT_EQ(made.size(), 3u);
    const HN_SHOT_STATE& m = f.o->Script.Shot;
    // The asserts bear out the packed halves: (number 3, spread 20), (interval 4, volleys 2),
    // (angle 180, speed 300), offset (-5, 7), then ParamA and ParamB. 180 - 20 = 160 gives the
    // first direction.
    EXPECT_EQ(m.Interval, 4);
    EXPECT_EQ(m.Remaining, 1);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(made[k]->ParamA, -2);
        EXPECT_EQ(made[k]->ParamB, 1234);
        EXPECT_EQ(made[k]->MoveDirection, Deg(160) + static_cast<int32_t>(k) * Deg(20));
        EXPECT_NEAR(std::hypot(made[k]->Local.vx, made[k]->Local.vy), 3.0f, 1e-4);
        EXPECT_FLOAT_EQ(made[k]->Local.x, 95);
        EXPECT_FLOAT_EQ(made[k]->Local.y, 107);
    }
    // Any other layout keeps the previous values.
    KT_SCRIPT_LOGIC keep = f.Cell(kShot, {{1, 99}, {15, 7}});
    const int32_t again = f.Count();
    f.Enter(CmdAttackShot, keep);
    EXPECT_EQ(f.Count() - again, 3);
}

TEST(HnCmdAttack, RandomSpreadStaysWithinTheSpreadAndHostileValuesAreSafe) {
    // 400 normal slots leave room for all 50 bullets.
    AttackFixture f(400);
    KT_SCRIPT_LOGIC c = f.Shot(50, 90, 1, 1, 2, 180);
    c.PARAM[0] = 1;
    const int32_t before = f.Count();
    f.Enter(CmdAttackShot, c);
    const auto made = f.Since(before);
    ASSERT_EQ(made.size(), 50u);
    for (const HN_OBJECT* b : made) {
        // Every direction stays within 180 ± 45 degrees.
        EXPECT_GE(b->MoveDirection, Deg(180) - Deg(90) / 2);
        EXPECT_LT(b->MoveDirection, Deg(180) + Deg(90) / 2);
    }
    // Extreme 16-bit values: the spread arithmetic is done in 64 bits; a full pool ends the volley.
    KT_SCRIPT_LOGIC extreme = f.Shot(32767, -32768, -32768, 32767, 2, -32768);
    const int32_t live = f.Count();
    f.Enter(CmdAttackShot, extreme);
    EXPECT_EQ(f.world->Pool(0).Used(), f.world->Pool(0).Size());
    EXPECT_GT(f.Count(), live);
    // A fresh fixture whose pool is not yet full, and whose project the bullet is linked into
    // again.
    AttackFixture g;
    extreme.PARAM[0] = 1;  // random spread with a huge negative spread
    g.Link(extreme, 8, g.bullet);
    const int32_t fresh = g.Count();
    g.Enter(CmdAttackShot, extreme);
    for (const HN_OBJECT* b : g.Since(fresh)) EXPECT_GE(b->MoveDirection, Deg(-32768));
    // No bullet record: the shot ends without firing.
    KT_SCRIPT_LOGIC none = f.Cell(kShot, {{1, 3}, {4, 5}});
    f.Enter(CmdAttackShot, none);
    EXPECT_FALSE(f.o->Script.Shot.Active);
}

TEST(HnCmdAttack, ShotWaitsByRuleCThroughTheInterpreter) {
    // Shot, then Stop: with WAIT 1 the task stays on the shot until its last volley has left.
    for (const auto& [wait, frame, stopStep] : std::vector<std::tuple<uint8_t, int32_t, int>>{
             {WAIT_NONE, 0, 0}, {WAIT_COMPLETED, 0, 3}, {WAIT_FRAMES, 1, 1}, {7, 0, -1}}) {
        AttackFixture f;
        KT_SCRIPT* s = f.ColumnScript(3);
        KT_SCRIPT_SHEET& sheet = s->Sheet[0];
        // Three rows: the shot, then Stop. Stop's OUTDIR of DIR_NONE keeps the task there, and
        // RebuildGates follows the edits to the cells.
        sheet.Cells[0] = f.Shot(1, 0, 2, 2, 2, 0, wait);
        sheet.Cells[0].FRAME = frame;
        sheet.Cells[1] = f.Cell(kAttackStop, {});
        sheet.Cells[1].OUTDIR = DIR_NONE;
        s->RebuildGates();
        // SpawnObject with the script gives a real runner, placed where o stands.
        HN_OBJECT* r = f.world->SpawnObject(f.shooterTemplate, s);
        ASSERT_NE(r, nullptr);
        r->World = r->Local = f.o->Local;
        int stoppedAt = -1;
        for (int step = 0; step < 6 && stoppedAt < 0; ++step) {
            r->Script.Run();
            // Tasks[0].Y is the row the first task is on; reaching row 1 marks the step the shot
            // cell let go. Wait 7 never does within six steps.
            if (r->Script.Tasks[0].Y == 1) stoppedAt = step;
        }
        EXPECT_EQ(stoppedAt, stopStep) << int(wait);
    }
}

TEST(HnCmdAttack, BarrageStartsAnEmitterWaitsForItAndLetsItGo) {
    AttackFixture f;
    auto* pattern = static_cast<KT_DANMAK*>(f.project->NewRecord(KT_KIND_DANMAK));
    pattern->SHOOTNUM = KT_RANGE{0, 1, 1};
    pattern->INTERVAL = KT_RANGE{0, 5, 5};
    pattern->SPEED = KT_RANGE{0, 100, 100};
    pattern->LIFEFRAME = 3;
    // PARAM006 and PARAM007 give the offset, PARAM008 sets off-screen firing, PARAM009 packs
    // ParamA and ParamB, PARAM000 is the pattern and PARAM002 the bullet.
    KT_SCRIPT_LOGIC c = f.Cell(kBarrage, {{6, 4}, {7, -2}, {8, 1}, {9, Halves(7, -9)}}, WAIT_COMPLETED);
    f.Link(c, 0, pattern);
    f.Link(c, 2, f.bullet);
    EXPECT_EQ(f.Enter(CmdAttackBarrage, c), SCRIPT_STAY);
    HN_BARRAGE* b = f.world->FindBarrage(f.o->Script.BarrageId);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->FireOffScreen);
    EXPECT_EQ(b->OffsetX, 4);
    EXPECT_EQ(b->OffsetY, -2);
    EXPECT_EQ(b->ParamA, 7);
    EXPECT_EQ(b->ParamB, -9);
    EXPECT_EQ(b->Bullet, f.bullet);
    EXPECT_EQ(b->Owner, f.o);
    int steps = 0;
    // Each step moves the emitters first, then calls the waiting cell again, until the script lets
    // go of its BarrageId.
    while (f.o->Script.BarrageId != 0 && steps < 10) {
        f.world->StepBarrages();
        ++steps;
        const HN_SCRIPT_RESULT r = CmdAttackBarrage(f.o->Script, f.task, c);
        if (f.o->Script.BarrageId != 0) {
            EXPECT_EQ(r, SCRIPT_STAY);
        }
    }
    EXPECT_EQ(steps, 3);  // its life of three steps
    ASSERT_EQ(f.world->Barrages.Count, 1);
    EXPECT_TRUE(f.world->Barrages[0]->Released);
    f.world->StepBarrages();  // finished and released: the world deletes it
    EXPECT_EQ(f.world->Barrages.Count, 0);

    // WAIT 0 lets the emitter go at once; it keeps firing its life alone.
    c.WAIT = WAIT_NONE;
    // With no wait, the cell moves on at once and the emitter is released but not finished.
    EXPECT_EQ(f.Enter(CmdAttackBarrage, c), SCRIPT_NEXT);
    EXPECT_EQ(f.o->Script.BarrageId, 0);
    ASSERT_EQ(f.world->Barrages.Count, 1);
    EXPECT_TRUE(f.world->Barrages[0]->Released);
    EXPECT_FALSE(f.world->Barrages[0]->Finished);

    // A new barrage lets go of the one before; Stop deletes every emitter of the character.
    c.WAIT = WAIT_COMPLETED;
    f.Enter(CmdAttackBarrage, c);
    // A second barrage from the same script marks the first as released.
    const int32_t first = f.o->Script.BarrageId;
    f.Enter(CmdAttackBarrage, c);
    EXPECT_NE(f.o->Script.BarrageId, first);
    EXPECT_TRUE(f.world->FindBarrage(first)->Released);
    EXPECT_EQ(f.Enter(CmdAttackStop, f.Cell(kAttackStop, {})), SCRIPT_NEXT);
    // The emitter released earlier by the no-wait case is gone as well, so Stop also deletes
    // emitters that were let go.
    EXPECT_EQ(f.world->Barrages.Count, 0);
    EXPECT_EQ(f.o->Script.BarrageId, 0);
    // The emitter gone, the waiting cell follows rule I.
    f.task.Phase = PHASE_RUN;
    EXPECT_EQ(CmdAttackBarrage(f.o->Script, f.task, c), SCRIPT_NEXT);

    // No pattern: nothing is made.
    KT_SCRIPT_LOGIC none = f.Cell(kBarrage, {});
    f.Enter(CmdAttackBarrage, none);
    EXPECT_EQ(f.world->Barrages.Count, 0);
}

TEST(HnCmdAttack, StopEndsTheShot) {
    AttackFixture f;
    // Ten volleys two steps apart keep the shot active until Stop.
    f.Enter(CmdAttackShot, f.Shot(1, 0, 2, 10, 2, 0));
    ASSERT_TRUE(f.o->Script.Shot.Active);
    f.Enter(CmdAttackStop, f.Cell(kAttackStop, {}));
    EXPECT_FALSE(f.o->Script.Shot.Active);
}

TEST(HnCmdAttack, ChildPlacementAndAngles) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<int, int32_t>> params;
        int32_t parentAngle;
        float x, y;          // expected world position
        int32_t localAngle;  // expected image angle (local)
    };
    const Case cases[] = {
        {"cartesian", {{3, 10}, {4, 20}}, 0, 110, 120, 0},
        {"cartesian turned with the parent", {{3, 10}, {4, 0}}, 16384, 100, 110, -16384},
        // Polar, angle 0, criterion "other", distance 32: straight below whatever the parent's turn.
        {"polar below, parent turned", {{6, 1}, {7, 0}, {9, 32}}, 16384, 100, 132, -16384},
        {"polar below, parent still", {{6, 1}, {7, 0}, {9, 32}}, 0, 100, 132, 0},
        // Criterion 1: the angle turns with the parent.
        {"polar with the parent", {{6, 1}, {7, 1}, {9, 32}}, 16384, 68, 100, -16384},
        // Criterion 2: towards the ship (to the right of the parent).
        {"polar at the ship", {{6, 1}, {7, 2}, {9, 32}}, 0, 132, 100, 0},
        {"angle as the parent", {{10, 1}}, 4000, 100, 100, 0},
        {"angle from parent to child plus 90", {{3, 10}, {10, 2}, {11, 90}}, 0, 110, 100, -16384 + 16384},
        {"angle to the ship", {{10, 3}}, 0, 100, 100, -16384},
    };
    for (const Case& c : cases) {
        AttackFixture f;
        // The ship is at (200, 100), right of the parent, for the ship-facing cases.
        HN_OBJECT* ship = f.Spawn(f.shooterTemplate, 200, 100);
        ship->World = ship->Local;
        f.players.ship = ship;
        f.o->World.angle = c.parentAngle;
        KT_SCRIPT_LOGIC cell = f.Cell(kChild, c.params);
        // Slot 3, priority 7, and ParamA and ParamB packed as (-4, 44).
        cell.PARAM[0] = 3;
        cell.PARAM[5] = 7;
        cell.PARAM[12] = Halves(-4, 44);
        f.Link(cell, 1, f.bullet);
        const int32_t before = f.Count();
        EXPECT_EQ(f.Enter(CmdAttackChild, cell), SCRIPT_NEXT);
        const auto made = f.Since(before);
        ASSERT_EQ(made.size(), 1u) << c.name;
        const HN_OBJECT& child = *made[0];
        EXPECT_NEAR(child.World.x, c.x, 1e-3) << c.name;
        EXPECT_NEAR(child.World.y, c.y, 1e-3) << c.name;
        EXPECT_EQ(child.Local.angle, c.localAngle) << c.name;
        EXPECT_EQ(child.MoveDirection, c.localAngle) << c.name;
        EXPECT_EQ(child.ChildPriority, -3);
        EXPECT_EQ(child.ParamA, -4);
        EXPECT_EQ(child.ParamB, 44);
        EXPECT_EQ(child.ParentSerial, f.o->Serial);
        EXPECT_TRUE((child.Relation & REL_CHILD) != 0);
        // The parent records the child's serial in the slot given by PARAM000.
        EXPECT_EQ(f.o->ChildSlots[3], child.Serial);
        EXPECT_FLOAT_EQ(child.Previous.x, child.World.x);  // no motion trail
        EXPECT_FLOAT_EQ(child.MovedFrom.y, child.World.y);
    }
}

TEST(HnCmdAttack, ChildOutsideItsTablesDoesNothing) {
    // Slot -1 or 16, or priority -1 or 10, makes no child, yet the cell still moves on.
    for (auto [slot, priority] :
         std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {16, 0}, {0, -1}, {0, 10}}) {
        AttackFixture f;
        KT_SCRIPT_LOGIC cell = f.Cell(kChild, {{0, slot}, {5, priority}});
        f.Link(cell, 1, f.bullet);
        const int32_t before = f.Count();
        EXPECT_EQ(f.Enter(CmdAttackChild, cell), SCRIPT_NEXT);
        EXPECT_EQ(f.Count(), before) << slot << " " << priority;
    }
    // No record: nothing.
    AttackFixture f;
    const int32_t before = f.Count();
    // No record: no child, and nothing else changes the count.
    f.Enter(CmdAttackChild, f.Cell(kChild, {}));
    EXPECT_EQ(f.Count(), before);
}

TEST(HnCmdAttack, FlashRequestsTheWorldFlashForItsFrames) {
    AttackFixture f;
    KT_SCRIPT_LOGIC c = f.Cell(kFlash, {{2, 3}}, WAIT_COMPLETED);
    f.Link(c, 0, f.bullet);
    EXPECT_EQ(f.Enter(CmdAttackFlash, c), SCRIPT_STAY);
    int requested = 0;
    for (int step = 0; step < 6; ++step) {
        // Cleared each step so the count shows how many steps made a request.
        f.world->FlashRequest = 0;
        f.Movers();
        if (f.world->FlashRequest) ++requested;
        EXPECT_EQ(f.world->FlashObject, f.bullet);
    }
    // Frames 3 gives exactly three requests over six steps, after which the waiting cell moves on.
    EXPECT_EQ(requested, 3);
    EXPECT_EQ(CmdAttackFlash(f.o->Script, f.task, c), SCRIPT_NEXT);
    // Frames of 0 or below: one request, then over.
    KT_SCRIPT_LOGIC once = f.Cell(kFlash, {{2, -5}});
    f.Link(once, 0, f.bullet);
    // Frames of -5 count as one frame: one request, then the flash is inactive.
    f.Enter(CmdAttackFlash, once);
    f.world->FlashRequest = 0;
    f.Movers();
    EXPECT_TRUE(f.world->FlashRequest);
    EXPECT_FALSE(f.o->Script.Flash.Active);
}

TEST(HnCmdAttack, FormationIsQueuedAndWaitedOn) {
    AttackFixture f;
    auto* group = static_cast<KT_GROUP*>(f.project->NewRecord(KT_KIND_GROUP));
    KT_SCRIPT_LOGIC c = f.Cell(kFormation, {}, WAIT_COMPLETED);
    f.Link(c, 0, group);
    f.Link(c, 7, f.bullet);
    EXPECT_EQ(f.Enter(CmdAttackFormation, c), SCRIPT_STAY);
    ASSERT_EQ(f.world->FormationQueue.Count, 1);
    HN_SPAWN* entry = f.world->FormationQueue[0];
    // The task keeps a pointer to its queue entry so the run calls can wait on it. PARAM007's
    // record becomes the entry's pBonus.
    EXPECT_EQ(f.task.pFormation, entry);
    EXPECT_EQ(entry->pBonus, f.bullet);
    EXPECT_EQ(entry->OriginSerial, f.o->Serial);
    entry->AllSpawned = true;
    // Once every member has spawned, the default wait ends.
    EXPECT_EQ(CmdAttackFormation(f.o->Script, f.task, c), SCRIPT_NEXT);
    // PARAM005 high: until the formation is gone.
    c.PARAM[5] = Halves(0, 1);
    EXPECT_EQ(CmdAttackFormation(f.o->Script, f.task, c), SCRIPT_STAY);
    // Deleting the formation clears the task's pointer, which ends the wait on the formation being
    // gone.
    HnDeleteFormation(*f.world, 0);
    EXPECT_EQ(f.task.pFormation, nullptr);
    EXPECT_EQ(CmdAttackFormation(f.o->Script, f.task, c), SCRIPT_NEXT);
    // Other waits are done at once.
    c.WAIT = 5;
    // Wait 5 is not a wait this command knows, so it moves on at once.
    EXPECT_EQ(f.Enter(CmdAttackFormation, c), SCRIPT_NEXT);
}

}  // namespace
