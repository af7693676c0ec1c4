// MOVE commands (category 4): X.Y., Polar, Scaling, Rotate, Speed, Stop, Pos. cond. and Joint FK, with the
// movers they start. Homing and Orbit are in cmd_move_homing.cpp, Path and Path spd in cmd_move_path.cpp.
#include <cmath>

#include "data/mt19937.h"
#include "project/kt_script.h"
#include "runtime/object/hn_joint.h"
#include "runtime/object/hn_object.h"
#include "runtime/script/cmd_move_util.h"
#include "runtime/script/cmd_param.h"
#include "runtime/script/hn_script_commands.h"

using namespace hn_move;

namespace {

// Local variable n, or 0 for a number outside the character's variables.
int32_t LocalVar(const HN_OBJECT& o, int32_t n) {
    // A bad number reads 0, so the command still runs with that value in place of the variable.
    return n >= 0 && n < HN_OBJECT::LOCALS ? o.Locals[static_cast<size_t>(n)] : 0;
}

}  // namespace

HN_SCRIPT_RESULT CmdMoveXY(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    // Outside the enter phase, or without a character, the command only reports whether the X.Y.
    // mover is still running.
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr)
        return MoverResult(task, cell, runner.MoveXY.Active != 0);
    HN_OBJECT& o = *runner.pObject;
    const auto& p = cell.PARAM;
    HN_MOVE_XY_STATE& m = runner.MoveXY;
    m.Active = 1;
    m.Counter = 0;
    m.Frames = p[5];
    m.Method = p[0];
    m.Mode = p[1];
    m.StartX = o.Local.x;
    m.StartY = o.Local.y;
    m.StopFlag = p[14];
    // PARAM[3] and PARAM[4] give x and y. PARAM[6] and PARAM[7] are the other ends of their random
    // ranges.
    int32_t x = p[3], y = p[4], xEnd = p[6], yEnd = p[7];
    // PARAM[9] takes all four values from locals PARAM[10]-PARAM[13]; a bad number reads 0.
    if (p[9] != 0) {
        x = LocalVar(o, p[10]);
        y = LocalVar(o, p[11]);
        xEnd = LocalVar(o, p[12]);
        yEnd = LocalVar(o, p[13]);
    }
    // PARAM[8] draws x from x..xEnd and y from y..yEnd.
    if (p[8] != 0) {
        x = RandomBetween(runner, x, xEnd);
        y = RandomBetween(runner, y, yEnd);
    }
    o.MoveRunning = true;
    o.MoveStopRequest = m.StopFlag != 0;
    // A nonzero mode travels to a position over Frames steps. Mode 0 sets a velocity at once.
    if (m.Mode != 0) {
        m.TargetX = static_cast<float>(x);
        m.TargetY = static_cast<float>(y);
        // PARAM[2] of 0 makes the target relative. A start of (10, 20) with x 5 and y -5 gives a
        // target of (15, 15).
        if (p[2] == 0) {
            m.TargetX += m.StartX;
            m.TargetY += m.StartY;
        }
        // The velocity is cleared here; the step derives it anew each frame from the eased
        // position.
        o.Local.vx = o.Local.vy = 0;
    } else {
        // Values are hundredths of a pixel per step, so 150 gives 1.5. PARAM[2] adds them to the
        // current velocity.
        float vx = static_cast<float>(x) * 0.01f, vy = static_cast<float>(y) * 0.01f;
        if (p[2] != 0) {
            vx += o.Local.vx;
            vy += o.Local.vy;
        }
        o.Local.vx = vx;
        o.Local.vy = vy;
        o.MoveDirection = VelocityDirection(vx, vy);
        // A velocity set this way leaves no stop flag and no stop request behind.
        m.StopFlag = 0;
        o.MoveStopRequest = false;
    }
    return SCRIPT_NEXT;
}

void StepMoveXY(HN_SCRIPT& runner) {
    HN_MOVE_XY_STATE& m = runner.MoveXY;
    HN_OBJECT* owner = BeginMoverStep(runner, m);
    if (owner == nullptr) return;
    HN_OBJECT& o = *owner;
    if (m.Mode != 0) {
        // The velocity becomes the gap between the eased position and the current one. For
        // example, start 0, target 100, eased 0.5 and a current x of 40 give vx 10.
        const float e = HnEase(m.Method, RampProgress(m.Counter, m.Frames));
        const float px = m.StartX + (m.TargetX - m.StartX) * e;
        const float py = m.StartY + (m.TargetY - m.StartY) * e;
        o.Local.vx = px - o.Local.x;
        o.Local.vy = py - o.Local.y;
        o.MoveDirection = VelocityDirection(o.Local.vx, o.Local.vy);
    }
    // In velocity mode nothing is written here; the velocity set by the command stays after the
    // mover ends.
    if (m.Counter >= m.Frames) {
        m.Active = 0;
        o.MoveRunning = false;
    }
}

HN_SCRIPT_RESULT CmdMovePolar(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr)
        return MoverResult(task, cell, runner.Polar.Active != 0);
    HN_OBJECT& o = *runner.pObject;
    const auto& p = cell.PARAM;
    HN_POLAR_STATE& m = runner.Polar;
    m.Active = 1;
    m.Counter = 0;
    m.Frames = p[4];
    m.Mode = p[0];
    // PARAM[2] is the angle step in degrees, held in angle units.
    m.Step = Degrees(p[2]);
    const float v = Length(o.Local.vx, o.Local.vy);
    // Speeds are in hundredths. PARAM[6] scales the current speed by PARAM[3] percent, or by
    // PARAM[3] times when PARAM[7] is set. Otherwise PARAM[1] adds the current speed: a speed of
    // 1.5 with PARAM[3] 50 gives 200.
    float speed = static_cast<float>(p[3]);
    if (p[6] != 0)
        speed = p[7] != 0 ? v * static_cast<float>(p[3]) : v * static_cast<float>(p[3]) * 0.01f;
    else if (p[1] != 0)
        speed = static_cast<float>(p[3]) + static_cast<float>(TruncToInt32(v * 100.0f));
    m.BaseAngle = o.MoveDirection;
    // Mode 0 turns by the step once, here. Mode 1 turns by it every frame in StepPolar.
    if (p[0] == 0) m.BaseAngle = Low16(static_cast<int64_t>(o.MoveDirection) + m.Step);
    // PARAM[5] holds a negative speed at 0.
    if (p[5] != 0 && speed < 0) speed = 0;
    m.Speed = speed;
    return SCRIPT_NEXT;
}

void StepPolar(HN_SCRIPT& runner) {
    HN_POLAR_STATE& m = runner.Polar;
    HN_OBJECT* owner = BeginMoverStep(runner, m);
    if (owner == nullptr) return;
    HN_OBJECT& o = *owner;
    // The base angle is kept within one turn: sine and cosine do not change, and it cannot overflow.
    if (m.Mode == 1) m.BaseAngle = Low16(static_cast<int64_t>(m.BaseAngle) + m.Step);
    const float a = static_cast<float>(m.BaseAngle) * kUnitsToRadiansF;
    // Angle 0 moves toward +y and a quarter turn (16384) toward -x. A speed of 200 gives 2 pixels
    // per step.
    o.Local.vx = -std::sin(a) * m.Speed * 0.01f;
    o.Local.vy = std::cos(a) * m.Speed * 0.01f;
    o.MoveDirection = VelocityDirection(o.Local.vx, o.Local.vy);
    // A zero velocity gives no direction, so the base angle is kept as the direction. With
    // MF_TURN_TO_MOVEMENT, the character also faces it.
    if (o.Local.vx == 0 && o.Local.vy == 0) {
        o.MoveDirection = m.BaseAngle;
        if (o.Has(MF_TURN_TO_MOVEMENT)) o.Local.angle = Low16(m.BaseAngle);
    }
    if (m.Counter >= m.Frames) m.Active = 0;
}

HN_SCRIPT_RESULT CmdMoveScaling(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr)
        return MoverResult(task, cell, runner.Scaling.Active != 0);
    HN_OBJECT& o = *runner.pObject;
    const auto& p = cell.PARAM;
    HN_SCALING_STATE& m = runner.Scaling;
    m.Active = 1;
    m.Counter = 0;
    m.Frames = p[2];
    m.Start = o.Local.scale;
    // PARAM[0] takes the percentage of the current scale; otherwise of 65536. For example, 150
    // percent of 65536 gives 98304.
    const int64_t base = p[0] != 0 ? o.Local.scale : 65536;
    const int64_t target = base * p[1] / 100;
    // The 64-bit product cannot overflow for int32 inputs; only the result is clamped.
    m.Target = static_cast<int32_t>(target > INT32_MAX ? INT32_MAX : target < INT32_MIN ? INT32_MIN : target);
    return SCRIPT_NEXT;
}

void StepScaling(HN_SCRIPT& runner) {
    HN_SCALING_STATE& m = runner.Scaling;
    if (BeginMoverStep(runner, m) == nullptr) return;
    const float t = RampProgress(m.Counter, m.Frames);
    runner.pObject->Local.scale =
        TruncToInt32(static_cast<float>(m.Start) * (1.0f - t) + static_cast<float>(m.Target) * t);
    if (m.Counter >= m.Frames) m.Active = 0;
}

HN_SCRIPT_RESULT CmdMoveRotate(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr)
        return MoverResult(task, cell, runner.Rotate.Active != 0);
    HN_OBJECT& o = *runner.pObject;
    const auto& p = cell.PARAM;
    HN_ROTATE_STATE& m = runner.Rotate;
    m.Start = o.Local.angle;
    m.Fit = p[5];
    // The previous target is the fallback. When PARAM[3] is 1-3 and no character is found, or
    // PARAM[3] is above 3, the last rotation target is used again.
    int64_t target = m.Target;
    if (p[3] == 0) {
        // Degrees are converted to angle units; PARAM[0] adds the current angle.
        target = static_cast<int64_t>(Degrees(p[1])) + (p[0] != 0 ? o.Local.angle : 0);
    } else if (p[3] >= 1 && p[3] <= 3) {
        if (HN_OBJECT* t = FindTarget(o, p[3] - 1, p[4]); t != nullptr)
            target = DirectionTo(o.World.x, o.World.y, t->World.x, t->World.y);
    }
    // Turn the shorter way.
    if (target - m.Start > 32767) target -= 65536;
    if (target - m.Start < -32768) target += 65536;
    m.Target = static_cast<int32_t>(target > INT32_MAX ? INT32_MAX : target < INT32_MIN ? INT32_MIN : target);
    m.Active = 1;
    m.Counter = 0;
    m.Frames = p[2];
    return SCRIPT_NEXT;
}

void StepRotate(HN_SCRIPT& runner) {
    HN_ROTATE_STATE& m = runner.Rotate;
    HN_OBJECT* owner = BeginMoverStep(runner, m);
    if (owner == nullptr) return;
    HN_OBJECT& o = *owner;
    const float t = RampProgress(m.Counter, m.Frames);
    o.Local.angle =
        Low16(TruncToInt32(static_cast<float>(m.Start) * (1.0f - t) + static_cast<float>(m.Target) * t));
    // Fit keeps the speed but turns the velocity to the new angle.
    if (m.Fit != 0) {
        const float speed = Length(o.Local.vx, o.Local.vy);
        const float a = static_cast<float>(o.Local.angle) * kUnitsToRadiansF;
        o.Local.vx = -std::sin(a) * speed;
        o.Local.vy = std::cos(a) * speed;
        o.MoveDirection = o.Local.angle;
    }
    if (m.Counter >= m.Frames) m.Active = 0;
}

HN_SCRIPT_RESULT CmdMoveSpeed(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr)
        return MoverResult(task, cell, runner.Speed.Active != 0);
    HN_OBJECT& o = *runner.pObject;
    const auto& p = cell.PARAM;
    HN_SPEED_STATE& m = runner.Speed;
    const float v = Length(o.Local.vx, o.Local.vy);
    m.Start = v;
    // PARAM[4] takes PARAM[1] as a percentage of the current speed, otherwise as hundredths. At
    // speed 2 with PARAM[1] 50, these give 1 and 0.5. PARAM[0] then adds the current speed.
    float target = p[4] != 0 ? static_cast<float>(p[1]) * v * 0.01f : static_cast<float>(p[1]) * 0.01f;
    if (p[0] != 0) target += v;
    if (p[3] != 0 && target < 0) target = 0;
    m.Target = target;
    m.Active = 1;
    m.Counter = 0;
    m.Frames = p[2];
    return SCRIPT_NEXT;
}

void StepSpeed(HN_SCRIPT& runner) {
    HN_SPEED_STATE& m = runner.Speed;
    HN_OBJECT* owner = BeginMoverStep(runner, m);
    if (owner == nullptr) return;
    HN_OBJECT& o = *owner;
    const float t = RampProgress(m.Counter, m.Frames);
    const float s = m.Start * (1.0f - t) + m.Target * t;
    float ux, uy;
    // A stopped character takes its direction from MoveDirection, so the new speed follows the
    // last direction of travel.
    if (o.Local.vx != 0 || o.Local.vy != 0) {
        const float len = Length(o.Local.vx, o.Local.vy);
        ux = o.Local.vx / len;
        uy = o.Local.vy / len;
    } else {
        const float a = static_cast<float>(o.MoveDirection) * kUnitsToRadiansF;
        ux = -std::sin(a);
        uy = std::cos(a);
    }
    o.Local.vx = ux * s;
    o.Local.vy = uy * s;
    if (m.Counter >= m.Frames) m.Active = 0;
}

HN_SCRIPT_RESULT CmdMoveStop(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER) return SCRIPT_NEXT;
    const auto& p = cell.PARAM;
    // Each PARAM flag stops one mover. Stopping X.Y. also clears MoveRunning, which CmdMoveXY set.
    if (p[0] != 0) {
        runner.MoveXY.Active = 0;
        if (runner.pObject != nullptr) runner.pObject->MoveRunning = false;
    }
    if (p[1] != 0) runner.Polar.Active = 0;
    if (p[2] != 0) runner.Homing.Active = 0;
    if (p[3] != 0) runner.Scaling.Active = 0;
    if (p[4] != 0) runner.Rotate.Active = 0;
    if (p[5] != 0) runner.Speed.Active = 0;
    if (p[6] != 0) runner.Path.Active = 0;
    if (p[8] != 0) runner.Orbit.Active = 0;
    // PARAM[7] also zeroes the local and world velocities, so nothing keeps drifting.
    if (p[7] != 0 && runner.pObject != nullptr) {
        HN_OBJECT& o = *runner.pObject;
        o.Local.vx = o.Local.vy = 0;
        o.World.vx = o.World.vy = 0;
    }
    if (p[9] != 0 && runner.pObject != nullptr && runner.pObject->pJoints != nullptr)
        runner.pObject->pJoints->StopTransitions();
    return SCRIPT_NEXT;
}

HN_SCRIPT_RESULT CmdMovePosCond(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    // The condition is tested only in the run phase. With no target found, it never branches.
    if (task.Phase != PHASE_RUN || runner.pObject == nullptr) return SCRIPT_NEXT;
    HN_OBJECT& o = *runner.pObject;
    const auto& p = cell.PARAM;
    const HN_OBJECT* t = FindTarget(o, p[0], p[1]);
    if (t == nullptr) return SCRIPT_NEXT;
    const float x = o.World.x, y = o.World.y, tx = t->World.x, ty = t->World.y;
    bool holds = false;
    // PARAM[3] compares this character's world position with the target's. Codes 0-7 compare y
    // and/or x; code 8 holds when the distance is under PARAM[2].
    switch (p[3]) {
        case 0:
            holds = y > ty;
            break;
        case 1:
            holds = y < ty;
            break;
        case 2:
            holds = x > tx;
            break;
        case 3:
            holds = x < tx;
            break;
        case 4:
            holds = x > tx && y > ty;
            break;
        case 5:
            holds = x < tx && y > ty;
            break;
        case 6:
            holds = x > tx && y < ty;
            break;
        case 7:
            holds = x < tx && y < ty;
            break;
        case 8:
            holds = Length(x - tx, y - ty) < static_cast<float>(p[2]);
            break;
        default:
            break;
    }
    return holds ? SCRIPT_BRANCH : SCRIPT_NEXT;
}

// The 16-bit halves: PARAM000 joint number and frames, PARAM001 angle (degrees) and relative, PARAM002
// distance and relative, PARAM003 the follow factor and the damping (percent). PARAM004 low, a third
// factor of the authoring tool, has no field in the joint to act on.
HN_SCRIPT_RESULT CmdMoveJointFk(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    HN_JOINT* chain = runner.pObject != nullptr ? runner.pObject->pJoints : nullptr;
    const auto& p = cell.PARAM;
    const int32_t joint = ParamLow(p[0]);
    // The angle goes to the chain in radians, and the two percentages go as fractions: 50 becomes
    // 0.5.
    if (task.Phase == PHASE_ENTER) {
        if (chain != nullptr)
            chain->StartTransition(joint, ParamHigh(p[0]), static_cast<float>(ParamLow(p[1])) * kPiF / 180.0f,
                                   ParamHigh(p[1]) != 0, static_cast<float>(ParamLow(p[2])),
                                   ParamHigh(p[2]) != 0, static_cast<float>(ParamLow(p[3])) * 0.01f,
                                   static_cast<float>(ParamHigh(p[3])) * 0.01f);
        return SCRIPT_NEXT;
    }
    // A missing chain, or a joint number outside the chain, counts as finished, so a wait on it
    // ends.
    const bool active = chain != nullptr && joint < chain->Count() && joint >= 0 &&
                        chain->Joints[static_cast<size_t>(joint)].FkActive;
    return MoverResult(task, cell, active);
}
