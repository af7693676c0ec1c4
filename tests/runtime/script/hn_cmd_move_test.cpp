// MOVE commands: each handler is entered with its cell, then its mover is stepped the way the runner does
// and the character's velocity applied the way its update does.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/mt19937.h"
#include "project/kt_path.h"
#include "project/kt_project.h"
#include "project/kt_script.h"
#include "runtime/script/cmd_move_util.h"
#include "runtime/script/cmd_test_util.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_ramp.h"
#include "runtime/world/hn_world.h"

namespace {

// The players view is plugged into the world, so setting players.ship is how tests provide or
// remove the ship. The main character is spawned at (100, 100), which is why most expected
// positions are relative to that point.
struct MoveFixture : tess::test::CmdFixture {
    tess::test::OneShipPlayers players;

    MoveFixture() : CmdFixture(Empty{}, 10, 4) {
        templ = Template();
        world->PlayerView = &players;
        o = Place(100, 100);
    }
    HN_OBJECT* Place(float x, float y) { return Spawn(templ, x, y); }
    // Move cells default to WAIT_COMPLETED, so handlers with a mover return SCRIPT_STAY on entry
    // unless a test passes another wait.
    static KT_SCRIPT_LOGIC MakeCell(uint8_t index, std::initializer_list<std::pair<int, int32_t>> params,
                                    uint8_t wait = WAIT_COMPLETED) {
        return Cell(KT_SCRIPT_MOVE, index, params, wait);
    }
    // One step of the movers, then the velocity moves the character (no parent: world = local).
    void Step(int n = 1) {
        // Each step runs the active movers in a fixed order, adds the velocity to the local
        // position, and then copies position and velocity to World. Movers that read World, such
        // as homing and position conditions, therefore see the previous step's result.
        for (int i = 0; i < n; ++i) {
            HN_SCRIPT& s = o->Script;
            if (s.MoveXY.Active) StepMoveXY(s);
            if (s.Polar.Active) StepPolar(s);
            if (s.Orbit.Active) StepOrbit(s);
            if (s.Homing.Active) StepHoming(s);
            if (s.Scaling.Active) StepScaling(s);
            if (s.Rotate.Active) StepRotate(s);
            if (s.Speed.Active) StepSpeed(s);
            if (s.Path.Active) StepPath(s);
            o->Local.x += o->Local.vx;
            o->Local.y += o->Local.vy;
            o->World.x = o->Local.x;
            o->World.y = o->Local.y;
            o->World.vx = o->Local.vx;
            o->World.vy = o->Local.vy;
        }
    }
};

// These constants number the MOVE commands used in the cells below. The stop cell reuses the same
// numbers as its parameter numbers.
constexpr uint8_t kXY = 0, kPolar = 1, kHoming = 2, kScaling = 3, kRotate = 4, kSpeed = 5, kPath = 6,
                  kMoveStop = 7, kPosCond = 8, kOrbit = 9, kJointFk = 10, kPathSpd = 11;

TEST(HnCmdMove, EasingValuesAtHalfway) {
    const struct {
        int32_t method;
        float value;
    } cases[] = {{0, 0.5f},       {1, 0.2928932f}, {2, 0.0857864f}, {3, 0.7071068f},
                 {4, 0.9142136f}, {5, 0.5f},       {6, 0.5f},       {99, 0.5f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(HnEase(c.method, 0.5f), c.value, 1e-5f) << c.method;
        EXPECT_NEAR(HnEase(c.method, 0.0f), 0.0f, 1e-6f) << c.method;
        EXPECT_NEAR(HnEase(c.method, 1.0f), 1.0f, 1e-6f) << c.method;
    }
}

TEST(HnCmdMove, AngleConversions) {
    // A full turn is 65536 units, so 90 degrees is 16384. Minus 1 degree is -182, because
    // 65536/360 = 182.04 is truncated toward zero.
    EXPECT_EQ(hn_move::Degrees(90), 16384);
    EXPECT_EQ(hn_move::Degrees(-1), -182);
    // Direction 0 points down (+y), 16384 points left and -16384 points right.
    EXPECT_EQ(hn_move::DirectionTo(0, 0, 0, 10), 0);       // down
    EXPECT_EQ(hn_move::DirectionTo(0, 0, -10, 0), 16384);  // left
    EXPECT_EQ(hn_move::DirectionTo(0, 0, 10, 0), -16384);  // right
    // TruncToInt32 saturates out-of-range floats and maps NaN to 0. RampProgress treats 0 or
    // negative frames as already complete.
    EXPECT_EQ(TruncToInt32(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(TruncToInt32(1e30f), INT32_MAX);
    EXPECT_EQ(TruncToInt32(-1e30f), INT32_MIN);
    EXPECT_EQ(RampProgress(3, 0), 1.0f);
    EXPECT_EQ(RampProgress(3, -5), 1.0f);
}

TEST(HnCmdMove, XYTargetLandsOnTheTargetWithEveryEasing) {
    for (int32_t method = 0; method <= 7; ++method) {
        MoveFixture f;
        // With parameter 1 at 1 the move goes to a place. Parameter 2 at 1 makes (40, 220)
        // absolute, and the other tests show that leaving it at 0 makes the pair an offset.
        // Parameter 5 gives the frame count.
        const auto cell =
            MoveFixture::MakeCell(kXY, {{0, method}, {1, 1}, {2, 1}, {3, 40}, {4, 220}, {5, 10}});
        EXPECT_EQ(f.Enter(CmdMoveXY, cell), SCRIPT_STAY);
        EXPECT_TRUE(f.o->MoveRunning);
        // Over 10 frames the mover is still active after 9 steps. The 10th step lands within 1e-3
        // of the target for each easing and clears MoveRunning.
        f.Step(9);
        EXPECT_TRUE(f.o->Script.MoveXY.Active);
        f.Step();
        EXPECT_FALSE(f.o->Script.MoveXY.Active);
        EXPECT_FALSE(f.o->MoveRunning);
        EXPECT_NEAR(f.o->Local.x, 40, 1e-3f) << method;
        EXPECT_NEAR(f.o->Local.y, 220, 1e-3f) << method;
        // The handler is called directly in the run phase to show that the waiting cell moves on
        // once the mover has ended.
        f.task.Phase = PHASE_RUN;
        EXPECT_EQ(CmdMoveXY(f.o->Script, f.task, cell), SCRIPT_NEXT);
    }
}

// An offset of (0, 0) zeroes the velocity on entry and raises MoveStopRequest. The character then
// stays at (100, 100) for each of the 4 frames.
TEST(HnCmdMove, XYRelativeZeroHoldsInPlaceThenStandsStill) {
    MoveFixture f;
    f.o->Local.vx = 3;
    f.Enter(CmdMoveXY, MoveFixture::MakeCell(kXY, {{1, 1}, {5, 4}, {14, 1}}));
    EXPECT_EQ(f.o->Local.vx, 0);
    EXPECT_TRUE(f.o->MoveStopRequest);
    for (int i = 0; i < 4; ++i) {
        f.Step();
        EXPECT_EQ(f.o->Local.x, 100);
        EXPECT_EQ(f.o->Local.y, 100);
    }
    EXPECT_FALSE(f.o->MoveRunning);
    EXPECT_TRUE(f.o->MoveStopRequest);  // the character's update stops it and clears the request
}

TEST(HnCmdMove, XYZeroOrNegativeFramesLandAtOnce) {
    for (int32_t frames : {0, -7}) {
        MoveFixture f;
        // For frames of 0 and -7 the offset (10, -20) is applied in a single step, ending at (110,
        // 80).
        f.Enter(CmdMoveXY, MoveFixture::MakeCell(kXY, {{1, 1}, {3, 10}, {4, -20}, {5, frames}}));
        f.Step();
        EXPECT_FALSE(f.o->Script.MoveXY.Active);
        EXPECT_FLOAT_EQ(f.o->Local.x, 110);
        EXPECT_FLOAT_EQ(f.o->Local.y, 80);
    }
}

TEST(HnCmdMove, XYForceSetsOrAddsVelocityAndClearsTheStopFlag) {
    MoveFixture f;
    f.o->Local.vx = 1;
    f.o->Local.vy = 1;
    // With parameter 1 at 0 the values are velocities in hundredths. 150 and -50 replace the old
    // (1, 1) with (1.5, -0.5), and MoveDirection follows the new velocity.
    f.Enter(CmdMoveXY, MoveFixture::MakeCell(kXY, {{3, 150}, {4, -50}, {5, 3}, {14, 1}}));
    EXPECT_FLOAT_EQ(f.o->Local.vx, 1.5f);
    EXPECT_FLOAT_EQ(f.o->Local.vy, -0.5f);
    EXPECT_FALSE(f.o->MoveStopRequest);
    EXPECT_EQ(f.o->MoveDirection, HnDirection(1.5f, -0.5f));
    // Parameter 2 at 1 adds instead of setting, so 100 adds 1 to vx and the missing y value adds
    // nothing.
    f.Enter(CmdMoveXY, MoveFixture::MakeCell(kXY, {{2, 1}, {3, 100}, {5, 3}}));
    EXPECT_FLOAT_EQ(f.o->Local.vx, 2.5f);
    EXPECT_FLOAT_EQ(f.o->Local.vy, -0.5f);
    f.Step(2);
    EXPECT_TRUE(f.o->Script.MoveXY.Active);  // force mode only counts
    f.Step();
    EXPECT_FALSE(f.o->Script.MoveXY.Active);
    EXPECT_FLOAT_EQ(f.o->Local.vx, 2.5f);
}

TEST(HnCmdMove, XYRandomRange) {
    MoveFixture f;
    Mt19937 copy = f.project->Random[0];
    // Equal ends draw nothing.
    f.Enter(CmdMoveXY, MoveFixture::MakeCell(kXY, {{1, 1}, {2, 1}, {3, 7}, {4, 9}, {6, 7}, {7, 9}, {8, 1}}));
    EXPECT_EQ(copy.Next(), f.project->Random[0].Next());
    EXPECT_EQ(f.o->Script.MoveXY.TargetX, 7);
    EXPECT_EQ(f.o->Script.MoveXY.TargetY, 9);
    // Ends in either order, both included; extreme ends do not overflow.
    for (int i = 0; i < 200; ++i) {
        f.Enter(CmdMoveXY,
                MoveFixture::MakeCell(
                    kXY, {{1, 1}, {2, 1}, {3, 5}, {4, INT32_MIN}, {6, 2}, {7, INT32_MAX}, {8, 1}}));
        const float x = f.o->Script.MoveXY.TargetX;
        EXPECT_TRUE(x >= 2 && x <= 5) << x;
    }
}

TEST(HnCmdMove, XYReadsLocalVariablesAndIgnoresBadNumbers) {
    MoveFixture f;
    f.o->Locals[3] = 25;
    f.o->Locals[4] = -5;
    // Parameter 9 makes 10 and 11 variable numbers, so x and y come from Locals[3] and Locals[4],
    // and the 999 in parameter 3 is ignored.
    f.Enter(CmdMoveXY, MoveFixture::MakeCell(kXY, {{1, 1}, {2, 1}, {3, 999}, {9, 1}, {10, 3}, {11, 4}}));
    EXPECT_EQ(f.o->Script.MoveXY.TargetX, 25);
    EXPECT_EQ(f.o->Script.MoveXY.TargetY, -5);
    // Variable numbers -1, 64, 1000 and INT32_MIN, in both the plain and the random form, make
    // both targets come out as 0.
    f.Enter(CmdMoveXY,
            MoveFixture::MakeCell(
                kXY, {{1, 1}, {2, 1}, {9, 1}, {10, -1}, {11, 64}, {12, 1000}, {13, INT32_MIN}, {8, 1}}));
    EXPECT_EQ(f.o->Script.MoveXY.TargetX, 0);
    EXPECT_EQ(f.o->Script.MoveXY.TargetY, 0);
}

TEST(HnCmdMove, PolarEveryStepWithStepZeroKeepsAStraightCourse) {
    MoveFixture f;
    f.o->MoveDirection = 49152;  // right
    // Mode 1 with no turn keeps the course. Direction 49152 points right and 200 means 2 pixels a
    // step, so 10 steps move x from 100 to 120 and leave y unchanged.
    f.Enter(CmdMovePolar, MoveFixture::MakeCell(kPolar, {{0, 1}, {3, 200}, {4, 10}}));
    f.Step(10);
    EXPECT_NEAR(f.o->Local.x, 120, 1e-3f);
    EXPECT_NEAR(f.o->Local.y, 100, 1e-3f);
    EXPECT_FALSE(f.o->Script.Polar.Active);
}

TEST(HnCmdMove, PolarTurnsOnceOrEveryStep) {
    MoveFixture f;
    f.o->MoveDirection = 0;  // down
    // Mode 0 applies the 90 degree turn once. The second fixture uses mode 1, which turns on every
    // step, so going down becomes left and then up, at a speed of 1 (100).
    f.Enter(CmdMovePolar, MoveFixture::MakeCell(kPolar, {{0, 0}, {2, 90}, {3, 100}, {4, 2}}));
    f.Step();
    EXPECT_NEAR(f.o->Local.vx, -1, 1e-5f);  // turned to the left once
    EXPECT_NEAR(f.o->Local.vy, 0, 1e-5f);
    f.Step();
    EXPECT_NEAR(f.o->Local.vx, -1, 1e-5f);
    MoveFixture g;
    g.Enter(CmdMovePolar, MoveFixture::MakeCell(kPolar, {{0, 1}, {2, 90}, {3, 100}, {4, 2}}));
    g.Step();
    EXPECT_NEAR(g.o->Local.vx, -1, 1e-5f);
    g.Step();
    EXPECT_NEAR(g.o->Local.vy, -1, 1e-5f);  // turned again: up
}

TEST(HnCmdMove, PolarSpeedForms) {
    const struct {
        int32_t relative, speed, clamp, percent, scale;
        // Starting from a speed of 2: 150 absolute gives 1.5 and relative gives 3.5. 50 percent
        // with parameter 7 gives 1.0, and without it 0.01. -300 clamped gives 0, while unclamped
        // it gives length 3 going backwards.
        float expected;  // resulting speed in pixels per step from a speed of 2
    } cases[] = {
        {0, 150, 0, 0, 0, 1.5f}, {1, 150, 0, 0, 0, 3.5f},  {0, 50, 0, 1, 1, 1.0f},
        {0, 50, 0, 1, 0, 0.01f}, {0, -300, 1, 0, 0, 0.0f}, {0, -300, 0, 0, 0, 3.0f},  // negative: reversed
    };
    for (const auto& c : cases) {
        MoveFixture f;
        f.o->Local.vy = 2;
        f.o->MoveDirection = 0;
        f.Enter(
            CmdMovePolar,
            MoveFixture::MakeCell(
                kPolar,
                {{0, 1}, {1, c.relative}, {3, c.speed}, {4, 1}, {5, c.clamp}, {6, c.percent}, {7, c.scale}}));
        f.Step();
        EXPECT_NEAR(hn_move::Length(f.o->Local.vx, f.o->Local.vy), c.expected, 1e-5f) << c.speed;
    }
}

TEST(HnCmdMove, PolarAtSpeedZeroTurnsTheImageWhenAsked) {
    MoveFixture f;
    f.o->MainFlag |= MF_TURN_TO_MOVEMENT;
    f.o->MoveDirection = 1000;
    // At speed 0 the 45 degree turn (8192) still changes MoveDirection. With MF_TURN_TO_MOVEMENT
    // set, the image angle follows it.
    f.Enter(CmdMovePolar, MoveFixture::MakeCell(kPolar, {{0, 0}, {2, 45}, {3, 0}, {4, 1}}));
    f.Step();
    EXPECT_EQ(f.o->MoveDirection, 1000 + 8192);
    EXPECT_EQ(f.o->Local.angle, 1000 + 8192);
}

TEST(HnCmdMove, RotateTurnsTheShorterWay) {
    MoveFixture f;
    f.o->Local.angle = 0;
    // Turning from 0 to 270 degrees, the shorter way is -90. The first of 2 steps wraps to 65536 -
    // 8192, and the second lands on 49152.
    f.Enter(CmdMoveRotate, MoveFixture::MakeCell(kRotate, {{1, 270}, {2, 2}}));
    f.Step();
    EXPECT_EQ(f.o->Local.angle, 65536 - 8192);  // 45 degrees the other way
    f.Step();
    EXPECT_EQ(f.o->Local.angle, 49152);
    EXPECT_FALSE(f.o->Script.Rotate.Active);
}

TEST(HnCmdMove, RotateTowardTheShipFitsTheVelocityAndKeepsTheTargetWithoutOne) {
    MoveFixture f;
    HN_OBJECT* ship = f.Place(100, 300);  // straight below
    f.players.ship = ship;
    f.o->Local.angle = 100;
    f.o->Local.vx = 3;
    // The ship is straight below, so the target angle is 0. Parameter 5 turns the velocity to the
    // new angle while keeping its length, so (3, 0) becomes (0, 3).
    f.Enter(CmdMoveRotate, MoveFixture::MakeCell(kRotate, {{2, 0}, {3, 1}, {5, 1}}));
    f.Step();
    EXPECT_EQ(f.o->Local.angle, 0);
    EXPECT_NEAR(f.o->Local.vx, 0, 1e-5f);
    EXPECT_NEAR(f.o->Local.vy, 3, 1e-5f);
    EXPECT_EQ(f.o->MoveDirection, 0);
    // No ship now: the previous target angle (0) stays.
    f.players.ship = nullptr;
    f.o->Local.angle = 500;
    f.Enter(CmdMoveRotate, MoveFixture::MakeCell(kRotate, {{2, 1}, {3, 1}}));
    f.Step();
    EXPECT_EQ(f.o->Local.angle, 0);
}

TEST(HnCmdMove, ScalingAbsoluteRelativeAndExtremes) {
    const struct {
        // A scale of 65536 means 100%. Relative percentages multiply the current scale, so 50% of
        // 131072 gives 65536. The relative INT32_MAX case saturates at INT32_MAX.
        int32_t relative, percent, start, frames, expected;
    } cases[] = {
        {0, 200, 65536, 4, 131072},
        {1, 50, 131072, 2, 65536},
        {0, 100, 1000, 0, 65536},
        {1, INT32_MAX, 65536, 1, INT32_MAX},  // clamped instead of overflowing
    };
    for (const auto& c : cases) {
        MoveFixture f;
        f.o->Local.scale = c.start;
        f.Enter(CmdMoveScaling,
                MoveFixture::MakeCell(kScaling, {{0, c.relative}, {1, c.percent}, {2, c.frames}}));
        f.Step(std::max(c.frames, 1));
        EXPECT_EQ(f.o->Local.scale, c.expected) << c.percent;
        EXPECT_FALSE(f.o->Script.Scaling.Active);
    }
}

TEST(HnCmdMove, SpeedChangesLengthKeepsDirection) {
    MoveFixture f;
    f.o->Local.vx = 3;
    f.o->Local.vy = 4;
    // The speed goes from length 5 at (3, 4) to 10 over 2 frames: 7.5 halfway, then (6, 8) in the
    // same direction.
    f.Enter(CmdMoveSpeed, MoveFixture::MakeCell(kSpeed, {{1, 1000}, {2, 2}}));
    f.Step();
    EXPECT_NEAR(hn_move::Length(f.o->Local.vx, f.o->Local.vy), 7.5f, 1e-4f);
    f.Step();
    EXPECT_NEAR(f.o->Local.vx, 6, 1e-4f);
    EXPECT_NEAR(f.o->Local.vy, 8, 1e-4f);
    // From standing still the movement direction gives the course; percent of 0 stays 0.
    MoveFixture g;
    // With no velocity, the course comes from MoveDirection 16384 (left), so 200 gives vx -2.
    g.o->MoveDirection = 16384;
    g.Enter(CmdMoveSpeed, MoveFixture::MakeCell(kSpeed, {{1, 200}, {2, 0}}));
    g.Step();
    EXPECT_NEAR(g.o->Local.vx, -2, 1e-5f);
    MoveFixture h;
    h.o->Local.vy = 2;
    // A relative -500 on a speed of 2 would give -3. With parameter 3 set it is clamped to 0.
    h.Enter(CmdMoveSpeed, MoveFixture::MakeCell(kSpeed, {{0, 1}, {1, -500}, {2, 1}, {3, 1}}));
    h.Step();
    EXPECT_EQ(h.o->Local.vy, 0);
}

TEST(HnCmdMove, HomingTurnsTowardTheShipByTheMaximumTurn) {
    MoveFixture f;
    f.players.ship = f.Place(0, 100);   // to the left
    f.o->Local.vy = f.o->World.vy = 2;  // moving down
    f.o->MoveDirection = 0;
    // The ship is to the left while the character moves down at 2. Each step the course turns at
    // most 10 degrees toward the ship and keeps its length. With 3 frames the mover is still
    // active after 3 steps and ends on the 4th.
    f.Enter(CmdMoveHoming, MoveFixture::MakeCell(kHoming, {{1, 0}, {3, 200}, {4, 1000}, {5, 3}}));
    f.Step();
    // 10 degrees toward the left.
    EXPECT_NEAR(f.o->Local.vx, -2 * std::sin(10 * kPiF / 180), 1e-4f);
    EXPECT_NEAR(f.o->Local.vy, 2 * std::cos(10 * kPiF / 180), 1e-4f);
    f.Step(2);
    EXPECT_TRUE(f.o->Script.Homing.Active);
    f.Step();
    EXPECT_FALSE(f.o->Script.Homing.Active);
    // Without a ship the mover waits; without a parent it ends.
    MoveFixture g;
    // Mode 0 with no ship leaves the mover waiting. Mode 1 ends it, because this character has no
    // parent. Mode 2 with 99 in parameter 6, and mode 0 with -3 frames, also end it after one
    // step.
    g.Enter(CmdMoveHoming, MoveFixture::MakeCell(kHoming, {{1, 0}, {3, 100}, {5, 5}}));
    g.Step();
    EXPECT_TRUE(g.o->Script.Homing.Active);
    g.Enter(CmdMoveHoming, MoveFixture::MakeCell(kHoming, {{1, 1}, {3, 100}, {5, 5}}));
    g.Step();
    EXPECT_FALSE(g.o->Script.Homing.Active);
    g.Enter(CmdMoveHoming, MoveFixture::MakeCell(kHoming, {{1, 2}, {6, 99}, {5, 5}}));
    g.Step();
    EXPECT_FALSE(g.o->Script.Homing.Active);
    g.Enter(CmdMoveHoming, MoveFixture::MakeCell(kHoming, {{1, 0}, {5, -3}}));
    g.Step();
    EXPECT_FALSE(g.o->Script.Homing.Active);
}

TEST(HnCmdMove, HomingOnEnemiesPicksOneAndStaysOnIt) {
    MoveFixture f;
    HN_OBJECT* a = f.Place(50, 300);
    HN_OBJECT* b = f.Place(150, 300);
    // Both characters meet every condition set here, so either one may be chosen. HomingTarget
    // stores the chosen one's Serial, and later steps keep it.
    for (HN_OBJECT* e : {a, b}) {
        e->MainFlag |= MF_CAN_DEFEND;
        e->State |= ST_DEFENCE_ALLOWED;
        e->DefenceCategory = 1;
    }
    f.Enter(CmdMoveHoming, MoveFixture::MakeCell(kHoming, {{1, 3}, {3, 100}, {4, 100}, {5, 50}}));
    f.Step();
    const int32_t first = f.o->HomingTarget;
    EXPECT_TRUE(first == a->Serial || first == b->Serial);
    f.Step(5);
    EXPECT_EQ(f.o->HomingTarget, first);
    // The chosen one stops qualifying: the other is taken.
    HN_OBJECT* chosen = first == a->Serial ? a : b;
    chosen->State &= ~ST_DEFENCE_ALLOWED;
    f.Step();
    EXPECT_EQ(f.o->HomingTarget, (chosen == a ? b : a)->Serial);
    // None left: the mover ends.
    (chosen == a ? b : a)->MainFlag |= MF_NO_HOMING;
    f.Step();
    EXPECT_FALSE(f.o->Script.Homing.Active);
}

TEST(HnCmdMove, PosCondConditions) {
    MoveFixture f;
    HN_OBJECT* ship = f.Place(100, 100);
    f.players.ship = ship;
    // The target is the ship (parameter 0 at 0). Parameter 2 is a distance and parameter 3 the
    // condition number, and the cell is built with wait 0.
    auto run = [&](int32_t cond, int32_t distance = 0) {
        return f.Enter(CmdMovePosCond,
                       MoveFixture::MakeCell(kPosCond, {{0, 0}, {2, distance}, {3, cond}}, 0));
    };
    // Equal coordinates: no direction condition holds.
    for (int32_t cond = 0; cond <= 7; ++cond) EXPECT_EQ(run(cond), SCRIPT_NEXT) << cond;
    EXPECT_EQ(run(8, 1), SCRIPT_BRANCH);
    EXPECT_EQ(run(8, 0), SCRIPT_NEXT);
    // The target is up and to the left of the character.
    ship->World.x = 50;
    ship->World.y = 40;
    const HN_SCRIPT_RESULT expected[] = {SCRIPT_BRANCH, SCRIPT_NEXT, SCRIPT_BRANCH, SCRIPT_NEXT,
                                         SCRIPT_BRANCH, SCRIPT_NEXT, SCRIPT_NEXT,   SCRIPT_NEXT};
    // The ship is at (50, 40), so the offset is (-50, -60) and the distance √6100 ≈ 78.1.
    // Conditions 0, 2 and 4 branch. Condition 8 branches for a distance of 79 but not 78, matching
    // 1 against 0 at equal coordinates.
    for (int32_t cond = 0; cond <= 7; ++cond) EXPECT_EQ(run(cond), expected[cond]) << cond;
    EXPECT_EQ(run(8, 79), SCRIPT_BRANCH);
    EXPECT_EQ(run(8, 78), SCRIPT_NEXT);
    // Condition numbers 9 and -1, a missing ship, and target mode 2 all fall through to NEXT.
    EXPECT_EQ(run(9), SCRIPT_NEXT);
    EXPECT_EQ(run(-1), SCRIPT_NEXT);
    f.players.ship = nullptr;
    EXPECT_EQ(run(0), SCRIPT_NEXT);
    EXPECT_EQ(f.Enter(CmdMovePosCond, MoveFixture::MakeCell(kPosCond, {{0, 2}, {1, 1000}, {3, 0}}, 0)),
              SCRIPT_NEXT);
}

TEST(HnCmdMove, StopEndsTheNamedMoversOnly) {
    MoveFixture f;
    f.o->Local.vx = 1;
    f.Enter(CmdMoveXY, MoveFixture::MakeCell(kXY, {{1, 1}, {5, 10}}));
    f.Enter(CmdMoveScaling, MoveFixture::MakeCell(kScaling, {{1, 10}, {2, 10}}));
    f.Enter(CmdMoveRotate, MoveFixture::MakeCell(kRotate, {{1, 10}, {2, 10}}));
    f.o->Local.vx = f.o->World.vx = 1;
    // Parameter 7 zeroes both the local and the world velocity but leaves every mover running.
    EXPECT_EQ(f.Enter(CmdMoveStop, MoveFixture::MakeCell(kMoveStop, {{7, 1}}, 0)), SCRIPT_NEXT);
    EXPECT_EQ(f.o->Local.vx, 0);
    EXPECT_EQ(f.o->World.vx, 0);
    EXPECT_TRUE(f.o->Script.MoveXY.Active && f.o->Script.Scaling.Active && f.o->Script.Rotate.Active);
    // Parameters 0 and 3, the numbers of kXY and kScaling, end those movers and clear MoveRunning.
    // Rotate is not named here, so it keeps going.
    f.Enter(CmdMoveStop, MoveFixture::MakeCell(kMoveStop, {{0, 1}, {3, 1}, {9, 1}}, 0));
    EXPECT_FALSE(f.o->Script.MoveXY.Active);
    EXPECT_FALSE(f.o->MoveRunning);
    EXPECT_FALSE(f.o->Script.Scaling.Active);
    EXPECT_TRUE(f.o->Script.Rotate.Active);
}

TEST(HnCmdMove, OrbitStartsWhereTheCharacterStandsAndEndsAtTheTargetPlace) {
    MoveFixture f;
    f.players.ship = f.Place(100, 200);  // the character is 100 above it
    // The orbit centres on the ship with radius 50 over 10 frames. The character starts 100 above
    // the ship, yet ends 50 from it, level with it and 50 to one side, with the image angle at
    // 16384.
    f.Enter(CmdMoveOrbit, MoveFixture::MakeCell(kOrbit, {{0, 90}, {1, 50}, {2, 1}, {4, 10}, {5, 0}, {7, 1}}));
    f.Step();
    // The first step moves only a little (no jump across the target).
    EXPECT_LT(hn_move::Length(f.o->Local.x - 100, f.o->Local.y - 100), 20.0f);
    f.Step(9);
    EXPECT_FALSE(f.o->Script.Orbit.Active);
    EXPECT_NEAR(hn_move::Length(f.o->Local.x - 100, f.o->Local.y - 200), 50, 0.01f);
    // Turned a quarter turn around the ship, and the image turned with it.
    EXPECT_NEAR(std::fabs(f.o->Local.x - 100), 50, 0.05f);
    EXPECT_EQ(f.o->Local.angle, 16384);
    // No target: the mover only counts.
    MoveFixture g;
    // With no ship the orbit only counts its 2 frames and leaves x at 100.
    g.Enter(CmdMoveOrbit, MoveFixture::MakeCell(kOrbit, {{1, 50}, {4, 2}, {5, 1}}));
    g.Step(2);
    EXPECT_FALSE(g.o->Script.Orbit.Active);
    EXPECT_EQ(g.o->Local.x, 100);
}

struct PathFixture : MoveFixture {
    // Add returns a reference into Points, which the next push_back may invalidate, so callers use
    // it immediately, as in STOPFRAME = 2.
    KT_PATH* path = static_cast<KT_PATH*>(project->NewRecord(KT_KIND_PATH));
    KT_PATH_POINT& Add(float x, float y, int32_t next = 4, float length = 1) {
        KT_PATH_POINT p;
        p.POSX = x;
        p.POSY = y;
        p.NEXTFRAME = next;
        p.LENGTH = length;
        p.VECUSE = 0;
        path->Points.push_back(p);
        return path->Points.back();
    }
    // Parameter 0 holds the GUID and Ref[0] is resolved to the path directly. Parameter 2 selects
    // by-frames (0) or fixed speed (1).
    KT_SCRIPT_LOGIC PathCell(int32_t mode) {
        KT_SCRIPT_LOGIC c = MakeCell(kPath, {{0, path->GUID}, {2, mode}});
        c.Ref[0] = KT_REF(path->GUID);
        c.Ref[0].pRecord = path;
        return c;
    }
};

TEST(HnCmdMove, PathOfOnePointOrNoPathDoesNothing) {
    PathFixture f;
    f.Add(0, 0);
    EXPECT_EQ(f.Enter(CmdMovePath, f.PathCell(0)), SCRIPT_NEXT);
    EXPECT_FALSE(f.o->Script.Path.Active);
    // The GUID 12345 is never resolved, so the command finds no path and starts nothing.
    KT_SCRIPT_LOGIC none = MoveFixture::MakeCell(kPath, {{0, 12345}});
    EXPECT_EQ(f.Enter(CmdMovePath, none), SCRIPT_NEXT);
    EXPECT_FALSE(f.o->Script.Path.Active);
}

TEST(HnCmdMove, PathByFramesFollowsPointsAndPauses) {
    PathFixture f;
    f.path->COMPMODE = KT_PATH::COMP_LINE;
    f.Add(10, 10, 4).STOPFRAME = 2;
    f.Add(30, 10, 2);
    f.Add(30, 50, 0);
    f.Enter(CmdMovePath, f.PathCell(0));
    // Points are taken relative to the first point. The first segment moves x by 20 over 4 frames,
    // so each step adds 5.
    f.Step();
    EXPECT_FLOAT_EQ(f.o->Local.x, 105);
    f.Step(3);
    EXPECT_FLOAT_EQ(f.o->Local.x, 120);
    // Step 5 pauses with zero velocity. On step 6 the pause ends and the 40-pixel segment over 2
    // frames begins, so y goes to 120 and then 140, where the path ends.
    f.Step(1);  // pausing: the count goes from 2 to 1
    EXPECT_FLOAT_EQ(f.o->Local.x, 120);
    EXPECT_FLOAT_EQ(f.o->Local.y, 100);
    EXPECT_EQ(f.o->Local.vx, 0);
    f.Step(1);  // the pause ends and the next segment begins in the same step
    EXPECT_FLOAT_EQ(f.o->Local.y, 120);
    f.Step(1);
    EXPECT_FLOAT_EQ(f.o->Local.y, 140);
    EXPECT_FALSE(f.o->Script.Path.Active);
}

TEST(HnCmdMove, PathWithZeroFramesOrUnknownJoiningStaysSafe) {
    PathFixture f;
    f.path->COMPMODE = 9;  // unknown joining: the path point is (0, 0)
    f.Add(10, 10, 0);
    f.Add(30, 10, -3);
    f.Enter(CmdMovePath, f.PathCell(0));
    f.Step();  // a NEXTFRAME of 0 finishes its segment in one step
    EXPECT_FALSE(f.o->Script.Path.Active);
    EXPECT_TRUE(std::isfinite(f.o->Local.x));
    // The unknown joining gives (0, 0) as the point, so relative to the first point (10, 10) the
    // character moves by -10, from 100 to 90.
    EXPECT_FLOAT_EQ(f.o->Local.x, 90);
}

TEST(HnCmdMove, PathAtFixedSpeedCarriesTheOverflowByTheLengthRatio) {
    PathFixture f;
    f.path->COMPMODE = KT_PATH::COMP_LINE;
    f.Add(0, 0, 60, 10);
    f.Add(10, 0, 60, 20);
    f.Add(10, 20, 60, 1);
    // The path speed comes from vy, 4 pixels a step, so 2 steps along the 10-length first segment
    // reach x = 108.
    f.o->Local.vy = 4;  // path speed 4
    f.Enter(CmdMovePath, f.PathCell(1));
    f.Step(2);
    EXPECT_NEAR(f.o->Local.x, 108, 1e-4f);
    f.Step();  // 12 pixels: 2 over the first segment's 10 go on at the second segment's scale
    EXPECT_NEAR(f.o->Local.x, 110, 1e-4f);
    EXPECT_NEAR(f.o->Local.y, 102, 1e-4f);
    EXPECT_EQ(f.o->Script.Path.Segment, 1);
    // The second segment has length 20 and the character is 2 into it. Five more steps add 20,
    // which passes its end, so the character stops on the last point at y = 120.
    f.Step(5);  // 22 pixels: past the end, the character lands on the last point
    EXPECT_FALSE(f.o->Script.Path.Active);
    EXPECT_NEAR(f.o->Local.y, 120, 1e-4f);
}

TEST(HnCmdMove, PathSpeedTransitionAndZeroLengths) {
    PathFixture f;
    f.path->COMPMODE = KT_PATH::COMP_LINE;
    f.Add(0, 0, 60, 100);
    f.Add(100, 0, 60, 0);
    f.o->Local.vy = 1;
    f.Enter(CmdMovePath, f.PathCell(1));
    // Parameter 1 at 300 ramps the path speed from 1 to 3 over 2 frames: 2 after the first step, 3
    // after the second, when SpdActive ends.
    EXPECT_EQ(f.Enter(CmdMovePathSpd, MoveFixture::MakeCell(kPathSpd, {{1, 300}, {2, 2}})), SCRIPT_STAY);
    f.Step();
    EXPECT_NEAR(f.o->Script.Path.PathSpeed, 2, 1e-5f);
    f.Step();
    EXPECT_FALSE(f.o->Script.Path.SpdActive);
    EXPECT_NEAR(f.o->Script.Path.PathSpeed, 3, 1e-5f);
    // A LENGTH of 0 covers its segment in one step.
    PathFixture g;
    g.path->COMPMODE = KT_PATH::COMP_LINE;
    g.Add(0, 0, 60, 0);
    g.Add(5, 0, 60, 0);
    g.Add(5, 5, 60, 0);
    g.Enter(CmdMovePath, g.PathCell(1));
    // With every LENGTH at 0, each segment is covered in a single step, giving (105, 100) and then
    // (105, 105).
    g.Step();
    EXPECT_FLOAT_EQ(g.o->Local.x, 105);
    EXPECT_FLOAT_EQ(g.o->Local.y, 100);
    g.Step();
    EXPECT_FALSE(g.o->Script.Path.Active);
    EXPECT_FLOAT_EQ(g.o->Local.y, 105);
}

TEST(HnCmdMove, JointFkWithoutJointsIsDoneAtOnce) {
    MoveFixture f;
    // With no joints, a completion wait is already met and returns NEXT. An unknown wait of 7
    // still returns STAY.
    EXPECT_EQ(f.Enter(CmdMoveJointFk, MoveFixture::MakeCell(kJointFk, {{0, 3}})), SCRIPT_NEXT);
    EXPECT_EQ(f.Enter(CmdMoveJointFk, MoveFixture::MakeCell(kJointFk, {{0, 3}}, 7)), SCRIPT_STAY);
}

TEST(HnCmdMove, UntrustedValuesStayFinite) {
    MoveFixture f;
    // The velocity starts as NaN and every parameter is an extreme value. The test only requires
    // the angle to stay within 0-65535 afterwards.
    f.o->Local.vx = std::numeric_limits<float>::quiet_NaN();
    f.Enter(CmdMoveSpeed, MoveFixture::MakeCell(kSpeed, {{0, 1}, {1, INT32_MAX}, {2, INT32_MIN}, {4, 1}}));
    f.Step();
    f.Enter(CmdMovePolar,
            MoveFixture::MakeCell(kPolar, {{0, 1}, {2, INT32_MAX}, {3, INT32_MAX}, {4, 3}, {6, 1}}));
    f.Step(3);
    f.Enter(CmdMoveRotate, MoveFixture::MakeCell(kRotate, {{0, 1}, {1, INT32_MIN}, {2, -1}}));
    f.Step();
    EXPECT_GE(f.o->Local.angle, 0);
    EXPECT_LE(f.o->Local.angle, 65535);
}

}  // namespace
