// VAR commands: arithmetic over an operator table with the int32 edge values, conditions, clamping,
// random numbers over equal, reversed and full ranges, the world's variables and the mouse, the
// character's and the player's values, distances, the replay state, the load counts, and variable
// numbers outside the character's 64.
#include <gtest/gtest.h>

#include <climits>

#include "data/mt19937.h"
#include "project/kt_player.h"
#include "runtime/hud/hn_layout.h"
#include "runtime/player/hn_player.h"
#include "runtime/script/cmd_test_util.h"
#include "runtime/script/cmd_var_util.h"

using tess::test::CmdFixture;
using tess::test::Halves;

namespace {

constexpr uint8_t kVar = 10;
enum : uint8_t {
    kSystem = 0,
    kLocal,
    kMath,
    kVarConditions,
    kClamp,
    kVarRandom,
    kDebug,
    kDistance,
    kReplay,
    kLoad
};

KT_SCRIPT_LOGIC Var(uint8_t index, std::initializer_list<std::pair<int, int32_t>> params,
                    uint8_t wait = WAIT_NONE, int32_t frame = 0) {
    return CmdFixture::Cell(kVar, index, params, wait, frame);
}

}  // namespace

TEST(HnCmdVar, MathOperatorTable) {
    const struct {
        int32_t op, left, right, result;
    } cases[] = {
        {0, 2, 3, 5},
        {0, INT32_MAX, 1, INT32_MIN},  // wraps
        {1, INT32_MIN, 1, INT32_MAX},
        {2, 65536, 65536, 0},
        {2, -7, 6, -42},
        {3, 7, 2, 3},
        {3, -7, 2, -3},  // toward zero
        {3, 7, 0, 0},
        {3, INT32_MIN, -1, INT32_MIN},
        {4, -7, 2, -1},
        {4, 7, 0, 0},
        {4, INT32_MIN, -1, 0},
        {5, 1, 31, INT32_MIN},
        {5, 1, 32, 1},  // by right & 31
        {5, 1, -1, INT32_MIN},
        {6, -8, 1, -4},  // arithmetic
        {6, -8, 32, -8},
        {6, INT32_MIN, -1, -1},
        {7, 12, 10, 8},
        {8, 12, 10, 14},
        {9, 12, 10, 6},
        {10, 1, 1, 0},
        {-1, 1, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VarMath(c.op, c.left, c.right), c.result) << c.op << " " << c.left << " " << c.right;
}

TEST(HnCmdVar, MathReadsConstantsOrVariablesAndSkipsBadNumbers) {
    CmdFixture f;
    f.Var(1) = 40;
    f.Var(2) = 2;
    // variable 1 - variable 2 into variable 3
    EXPECT_EQ(f.Enter(CmdVarMath, Var(kMath, {{0, 1}, {3, 1}, {4, 2}, {5, 3}})), SCRIPT_NEXT);
    EXPECT_EQ(f.Var(3), 38);
    // constant 5 x constant 7
    f.Enter(CmdVarMath, Var(kMath, {{0, 2}, {1, 1}, {2, 5}, {5, 3}, {6, 1}, {7, 7}}));
    EXPECT_EQ(f.Var(3), 35);
    // A result, left or right variable number outside 0-63 changes nothing.
    const auto before = f.o->Locals;
    f.Enter(CmdVarMath, Var(kMath, {{0, 0}, {3, 1}, {4, 2}, {5, 64}}));
    f.Enter(CmdVarMath, Var(kMath, {{0, 0}, {3, -1}, {4, 2}, {5, 3}}));
    f.Enter(CmdVarMath, Var(kMath, {{0, 0}, {3, 1}, {4, 32766}, {5, 3}}));
    EXPECT_EQ(f.o->Locals, before);
    // Rule I: WAIT 2 with FRAME 1 stays one step.
    EXPECT_EQ(f.Enter(CmdVarMath, Var(kMath, {{5, 3}}, WAIT_FRAMES, 1)), SCRIPT_STAY);
    EXPECT_EQ(f.Run(CmdVarMath, Var(kMath, {{5, 3}}, WAIT_FRAMES, 1)), SCRIPT_NEXT);
}

TEST(HnCmdVar, ConditionsBranchOnRun) {
    CmdFixture f;
    f.Var(0) = 5;
    f.Var(1) = 9;
    const struct {
        int32_t cmp, constant, left;
        HN_SCRIPT_RESULT result;
    } cases[] = {
        {0, 0, 0, SCRIPT_NEXT},   {1, 0, 0, SCRIPT_BRANCH},  {2, 0, 0, SCRIPT_NEXT}, {3, 0, 0, SCRIPT_BRANCH},
        {0, 1, 9, SCRIPT_BRANCH}, {2, 1, 10, SCRIPT_BRANCH}, {4, 1, 9, SCRIPT_NEXT},
    };
    for (const auto& c : cases) {
        const auto cell = Var(kVarConditions, {{0, c.cmp}, {1, c.constant}, {2, c.left}, {3, 0}, {4, 1}});
        EXPECT_EQ(f.Enter(CmdVarConditions, cell), c.result) << c.cmp << " " << c.constant;
    }
    // A right variable outside 0-63 never branches.
    EXPECT_EQ(f.Enter(CmdVarConditions, Var(kVarConditions, {{0, 1}, {3, 0}, {4, 64}})), SCRIPT_NEXT);
}

TEST(HnCmdVar, ClampAndNormalize) {
    const struct {
        int32_t value, lo, hi, normalize, n0, n1, result;
    } cases[] = {
        {50, 0, 100, 0, 0, 0, 50},
        {-5, 0, 100, 0, 0, 0, 0},
        {500, 0, 100, 0, 0, 0, 100},
        {5, 10, 0, 0, 0, 0, 0},  // raised to 10, then lowered to 0
        {50, 0, 100, 1, 0, 10, 5},
        {25, 0, 100, 1, 100, 200, 125},
        {7, 7, 7, 1, 3, 9, 3},  // equal ends: the fraction is 0
        {INT32_MAX, INT32_MIN, INT32_MAX, 1, 0, 1000, 1000},
    };
    for (const auto& c : cases) {
        CmdFixture f;
        f.Var(4) = c.value;
        f.Enter(CmdVarClamp,
                Var(kClamp, {{0, 4}, {1, c.lo}, {2, c.hi}, {3, c.normalize}, {4, c.n0}, {5, c.n1}}));
        EXPECT_EQ(f.Var(4), c.result) << c.value << " " << c.lo << ".." << c.hi;
    }
}

TEST(HnCmdVar, RandomDrawsFromTheGameGeneratorWithinTheRange) {
    CmdFixture f;
    f.project->Random[0].Seed(7);
    Mt19937 reference;
    reference.Seed(7);
    // Reversed bounds: 10..3.
    f.Enter(CmdVarRandom, Var(kVarRandom, {{0, 1}, {1, 10}, {3, 1}, {4, 3}, {6, 5}}));
    EXPECT_EQ(f.Var(5), 3 + static_cast<int32_t>(reference.Next() % 8));
    // Equal bounds draw nothing.
    f.Enter(CmdVarRandom, Var(kVarRandom, {{0, 1}, {1, -4}, {3, 1}, {4, -4}, {6, 5}}));
    EXPECT_EQ(f.Var(5), -4);
    // The full int32 range: the width 2^32 is taken in 64 bits, so the draw is the generator's value.
    f.Var(1) = INT32_MIN;
    f.Var(2) = INT32_MAX;
    f.Enter(CmdVarRandom, Var(kVarRandom, {{2, 1}, {5, 2}, {6, 5}}));
    EXPECT_EQ(static_cast<int64_t>(f.Var(5)), int64_t{INT32_MIN} + reference.Next());
    EXPECT_EQ(f.project->Random[0].Next(), reference.Next());  // nothing else drew
}

TEST(HnCmdVar, SystemCopiesWorkAndGlobalFlagsAndReadsTheMouse) {
    CmdFixture f;
    f.Var(3) = 77;
    f.Enter(CmdVarSystem, Var(kSystem, {{0, 0}, {1, 255}, {2, 3}, {3, 1}}));
    EXPECT_EQ(f.world->Work[255], 77);
    f.world->GlobalFlag[4] = -9;
    f.Enter(CmdVarSystem, Var(kSystem, {{0, 1}, {1, 4}, {2, 6}}));
    EXPECT_EQ(f.Var(6), -9);
    // Numbers above 255 (and negative ones) do nothing.
    f.Enter(CmdVarSystem, Var(kSystem, {{0, 0}, {1, 256}, {2, 3}, {3, 1}}));
    f.Enter(CmdVarSystem, Var(kSystem, {{0, 1}, {1, -1}, {2, 6}}));
    EXPECT_EQ(f.Var(6), -9);
    f.world->QuickCount = 4;
    f.Enter(CmdVarSystem, Var(kSystem, {{0, 4}, {2, 7}}));
    EXPECT_EQ(f.Var(7), 4);

    // The mouse by the mouse-limit setting: 0 as it is, 1 inside the game screen, 2 inside the layout's
    // play rectangle (as it is without a layout); another setting stores nothing.
    f.project->SCREENW = 640;
    f.project->SCREENH = 480;
    f.world->Analog = {-20, 900};
    const struct { int32_t limit, x, y; } cases[] = {{0, -20, 900}, {1, 0, 479}, {2, -20, 900}, {7, 11, 11}};
    for (const auto& c : cases) {
        f.project->MOUSECLIP = c.limit;
        f.Var(8) = f.Var(9) = 11;
        f.Enter(CmdVarSystem, Var(kSystem, {{0, 2}, {2, 8}}));
        f.Enter(CmdVarSystem, Var(kSystem, {{0, 3}, {2, 9}}));
        EXPECT_EQ(f.Var(8), c.x) << c.limit;
        EXPECT_EQ(f.Var(9), c.y) << c.limit;
    }
    // A write to a read-only item does nothing.
    f.Var(8) = 5;
    f.Enter(CmdVarSystem, Var(kSystem, {{0, 2}, {2, 8}, {3, 1}}));
    EXPECT_EQ(f.world->Analog[0], -20);
    EXPECT_EQ(f.Var(8), 5);
}

TEST(HnCmdVar, MouseInsideAPlayRectangleOfNoWidthIsItsEdge) {
    CmdFixture f;
    HN_LAYOUT layout(*f.world, nullptr);
    layout.PlayRect = HN_RECT{30, 40, 0, 100};
    f.world->Layout = &layout;
    f.project->MOUSECLIP = 2;
    f.world->Analog = {500, 10};
    f.Enter(CmdVarSystem, Var(kSystem, {{0, 2}, {2, 1}}));
    f.Enter(CmdVarSystem, Var(kSystem, {{0, 3}, {2, 2}}));
    EXPECT_EQ(f.Var(1), 29);  // raised to 30, then lowered to 30 + 0 - 1
    EXPECT_EQ(f.Var(2), 40);
    f.world->Layout = nullptr;
}

TEST(HnCmdVar, LocalReadsAndWritesTheCharactersValues) {
    CmdFixture f;
    HN_OBJECT& o = *f.o;
    auto read = [&](int32_t item, int32_t sub = 0) {
        f.Var(0) = 12345;
        f.Enter(CmdVarLocal, Var(kLocal, {{0, item}, {1, sub}, {2, 0}}));
        return f.Var(0);
    };
    auto write = [&](int32_t item, int32_t value, int32_t sub = 0) {
        f.Var(0) = value;
        f.Enter(CmdVarLocal, Var(kLocal, {{0, item}, {1, sub}, {2, 0}, {3, 1}}));
    };
    o.Signals[3].Value = 8;
    EXPECT_EQ(read(0, 3), 8);
    write(0, -2, 3);
    EXPECT_EQ(o.Signals[3].Value, -2);
    EXPECT_EQ(o.Signals[3].Received, 0);
    const auto signals = o.Signals;
    EXPECT_EQ(read(0, 16), 12345);  // signal 16: nothing
    write(0, 1, 16);
    EXPECT_EQ(o.Signals[15].Value, signals[15].Value);

    o.Local.x = -3.7f;
    EXPECT_EQ(read(1), -3);
    write(2, 250);
    EXPECT_EQ(o.Local.y, 250.0f);
    o.Local.vx = 1.255f;
    EXPECT_EQ(read(3), 125);
    write(4, -150);
    EXPECT_FLOAT_EQ(o.Local.vy, -1.5f);
    o.Local.vx = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(read(3), 0);
    o.Local.vx = 1e30f;
    EXPECT_EQ(read(3), INT32_MAX);
    write(11, 4);
    write(12, 5);
    EXPECT_EQ(o.ParamA, 4);
    EXPECT_EQ(o.ParamB, 5);
    o.MoveDirection = -1;
    EXPECT_EQ(read(27), 65535);
    o.Local.angle = 65536 + 10;
    EXPECT_EQ(read(28), 10);
    o.MainFlag |= MF_TURN_TO_MOVEMENT;
    write(27, 16384);
    EXPECT_EQ(o.Local.angle, 16384);
    write(34, 32768);
    EXPECT_EQ(o.Local.scale, 32768);
    // Read-only items ignore writes.
    o.World.x = 7.9f;
    write(32, 100);
    EXPECT_EQ(o.World.x, 7.9f);
    EXPECT_EQ(read(32), 7);
    o.Previous.x = 5.0f;
    EXPECT_EQ(read(35), 290);
    write(14, 3);
    EXPECT_EQ(f.world->PlayerType, 3);
    EXPECT_EQ(f.world->PlayerChange, 1);
    write(38, 1);
    EXPECT_EQ(f.project->TestPlay.HitDisplayVar, 1);
    EXPECT_EQ(read(13), 0);  // no collision map
    // The player's values do nothing without a first player.
    EXPECT_EQ(read(8), 12345);
    write(17, 3);
}

TEST(HnCmdVar, LocalSpeedKeepsTheDirectionOrStartsAlongTheMovementDirection) {
    CmdFixture f;
    HN_OBJECT& o = *f.o;
    o.Local.vx = 3;
    o.Local.vy = 4;
    f.Enter(CmdVarLocal, Var(kLocal, {{0, 31}, {2, 0}}));
    EXPECT_EQ(f.Var(0), 500);
    f.Var(0) = 1000;
    f.Enter(CmdVarLocal, Var(kLocal, {{0, 31}, {2, 0}, {3, 1}}));
    EXPECT_NEAR(o.Local.vx, 6.0f, 1e-5f);
    EXPECT_NEAR(o.Local.vy, 8.0f, 1e-5f);
    // Standing still facing left (16384): the new velocity points left.
    o.Local.vx = o.Local.vy = 0;
    o.MoveDirection = 16384;
    f.Var(0) = 200;
    f.Enter(CmdVarLocal, Var(kLocal, {{0, 31}, {2, 0}, {3, 1}}));
    EXPECT_NEAR(o.Local.vx, -2.0f, 1e-5f);
    EXPECT_NEAR(o.Local.vy, 0.0f, 1e-5f);
}

TEST(HnCmdVar, DistanceReplayAndLoad) {
    CmdFixture f;
    f.Var(1) = 3;
    f.Var(2) = -4;
    f.Enter(CmdVarDistance, Var(kDistance, {{0, Halves(0, 5)}, {1, Halves(1, 2)}}));
    EXPECT_EQ(f.Var(5), 25);
    f.Enter(CmdVarDistance, Var(kDistance, {{0, Halves(1, 5)}, {1, Halves(1, 2)}}));
    EXPECT_EQ(f.Var(5), 5);
    f.Var(1) = INT32_MAX;
    f.Enter(CmdVarDistance, Var(kDistance, {{0, Halves(0, 5)}, {1, Halves(1, 2)}}));
    EXPECT_EQ(f.Var(5), INT32_MAX);  // held inside the int32 range

    const struct {
        uint8_t recording, demo, playback;
        int32_t result;
    } replay[] = {{1, 0, 0, 0}, {0, 1, 1, 2}, {0, 0, 1, 1}, {0, 0, 0, -1}};
    for (const auto& c : replay) {
        f.world->Recording = c.recording;
        f.world->DemoPlayback = c.demo;
        f.world->Playback = c.playback;
        f.Enter(CmdVarReplay, Var(kReplay, {{0, 9}}));
        EXPECT_EQ(f.Var(9), c.result);
    }

    f.world->LoadTotal = 42;
    f.Var(10) = f.Var(11) = f.Var(12) = -1;
    f.Enter(CmdVarLoad, Var(kLoad, {{0, Halves(11, 12)}, {1, Halves(13, 0)}}));
    EXPECT_EQ(f.Var(10), 42);
    EXPECT_EQ(f.Var(11), f.world->Pool(0).Used());
    EXPECT_EQ(f.Var(12), f.world->Pool(1).Used());
    EXPECT_EQ(f.Var(11), 1);
    // Halves of 0, negative or past the variables store nothing.
    const auto before = f.o->Locals;
    f.Enter(CmdVarLoad, Var(kLoad, {{0, Halves(-3, 65)}, {1, Halves(0, 0)}}));
    EXPECT_EQ(f.o->Locals, before);
}

TEST(HnCmdVar, DebugOnlyWaits) {
    CmdFixture f;
    const auto before = f.o->Locals;
    EXPECT_EQ(f.Enter(CmdVarDebug, Var(kDebug, {{0, 1}}, WAIT_COMPLETED)), SCRIPT_NEXT);
    EXPECT_EQ(f.Enter(CmdVarDebug, Var(kDebug, {}, 7)), SCRIPT_STAY);
    EXPECT_EQ(f.o->Locals, before);
}

TEST(HnCmdVar, LocalPlayerValuesAndWeaponsGoThroughTheSelection) {
    CmdFixture f;
    auto* record = static_cast<KT_PLAYER*>(f.project->NewRecord(KT_KIND_PLAYER));
    for (int32_t i = 0; i < 3; ++i) {
        KT_PLAYER_WEAPON w;
        w.KIND = 0;
        w.MAXPOWER = 7;
        w.SKIP = i == 1;  // weapon 1 is skipped while its level is 0
        record->Weapons.push_back(w);
    }
    KT_REF ship(f.templ->GUID);
    ship.pRecord = f.templ;
    record->OBJGUID = ship;
    KT_REF ref(record->GUID);
    ref.pRecord = record;
    f.project->Players = {ref};
    f.world->AddPlayer(0);
    ASSERT_EQ(f.world->Players.Count, 1);
    HN_PLAYER& p = *f.world->Players[0];
    auto write = [&](int32_t item, int32_t value, int32_t sub = 0) {
        f.Var(0) = value;
        f.Enter(CmdVarLocal, Var(kLocal, {{0, item}, {1, sub}, {2, 0}, {3, 1}}));
    };
    auto read = [&](int32_t item, int32_t sub = 0) {
        f.Enter(CmdVarLocal, Var(kLocal, {{0, item}, {1, sub}, {2, 0}}));
        return f.Var(0);
    };
    write(5, 30, 2);
    EXPECT_EQ(p.Gauge[2], 30);
    EXPECT_EQ(read(5, 2), 30);
    write(5, 1, 3);  // no gauge 3
    write(8, 4);
    write(9, 2);
    write(10, 900);
    EXPECT_EQ(p.Bombs, 4);
    EXPECT_EQ(p.Lives, 2);
    EXPECT_EQ(p.Score, 900);
    write(15, 12);
    EXPECT_EQ(p.SpeedLevel, 7);
    write(15, -3);
    EXPECT_EQ(p.SpeedLevel, 0);
    // The selection starts at the value written and keeps to a usable weapon.
    write(17, 1);
    EXPECT_EQ(p.Weapons[0].Current, 2);
    EXPECT_EQ(read(17), 2);
    write(17, 1000);  // outside the row: from weapon 0
    EXPECT_EQ(p.Weapons[0].Current, 0);
    write(17, -5);
    EXPECT_EQ(p.Weapons[0].Current, 0);
    // A level write re-selects: weapon 1 with a level is usable.
    write(17, 2);
    p.Weapons[0].Levels[1] = 3;
    write(17, 1);
    EXPECT_EQ(p.Weapons[0].Current, 1);
    write(22, 5);
    EXPECT_EQ(p.Weapons[0].Levels[1], 5);
    EXPECT_EQ(read(22), 5);
    // Max life of a character that belongs to the player is the player's kept value.
    f.o->pPlayer = &p;
    write(7, 55);
    EXPECT_EQ(p.MaxLife, 55);
    p.MaxLife = 60;
    EXPECT_EQ(read(7), 60);
    f.o->pPlayer = nullptr;
}
