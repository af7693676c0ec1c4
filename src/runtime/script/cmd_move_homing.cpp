// MOVE Homing and MOVE Orbit: movements steered by another character's position.
#include <cmath>

#include "project/kt_script.h"
#include "runtime/object/hn_object.h"
#include "runtime/script/cmd_move_util.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/world/hn_world.h"

using namespace hn_move;

// Only the enter call sets the homing up. The run call waits while Homing.Active is set, and the
// leave call moves on, both through MoverResult.
HN_SCRIPT_RESULT CmdMoveHoming(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr)
        return MoverResult(task, cell, runner.Homing.Active != 0);
    HN_OBJECT& o = *runner.pObject;
    const auto& p = cell.PARAM;
    HN_HOMING_STATE& m = runner.Homing;
    m.Active = 1;
    m.Counter = 0;
    // p[5] is the step budget. StepHoming spends one per call and switches the mover off once it
    // reaches zero.
    m.Remaining = p[5];
    m.Kind = p[1];
    m.Child = p[6];
    o.HomingTarget = -1;
    // p[4] is the turn limit in hundredths of a degree per step, converted to radians. For
    // example, 500 gives 5 degrees, which is about 0.0873 rad.
    m.MaxTurn = static_cast<float>(p[4]) * kPiF / 180.0f * 0.01f;
    // p[3] is the speed in hundredths of a pixel per step. With p[2] set, the current local speed
    // is added: 250 plus a speed of 3 gives 5.5.
    m.Speed = static_cast<float>(p[3]) * 0.01f;
    if (p[2] != 0) m.Speed += Length(o.Local.vx, o.Local.vy);
    return SCRIPT_NEXT;
}

// Each step turns the stored MoveDirection toward the target by at most MaxTurn. It then rebuilds
// the local velocity from that direction at m.Speed.
void StepHoming(HN_SCRIPT& runner) {
    HN_HOMING_STATE& m = runner.Homing;
    // With Remaining = 3, three calls steer and the fourth switches the mover off.
    if (runner.pObject == nullptr || m.Remaining <= 0) {
        m.Active = 0;
        return;
    }
    --m.Remaining;
    HN_OBJECT& o = *runner.pObject;
    HN_OBJECT* target = nullptr;
    // Remaining was already decremented, so the steps spent waiting for a ship still come out of
    // the budget.
    if (m.Kind == RELATED_SHIP) {
        target = o.FindRelated(RELATED_SHIP, 0);
        if (target == nullptr) return;  // no ship now: wait for one
    } else if (m.Kind >= RELATED_PARENT && m.Kind <= RELATED_HOMING_ANY) {
        target = o.FindRelated(m.Kind, m.Child);
    }
    if (target == nullptr) {
        m.Active = 0;
        return;
    }
    // The unit vector toward the target, or zero when both stand on the same point.
    float ux = target->World.x - o.World.x, uy = target->World.y - o.World.y;
    const float ul = Length(ux, uy);
    if (ul > 0) {
        ux /= ul;
        uy /= ul;
    } else {
        ux = uy = 0;
    }
    // When the character is still, this vector is zero. The dot product is then 0 and acos gives
    // pi/2, so the full MaxTurn applies whenever it is below that.
    float mx = o.World.vx, my = o.World.vy;
    const float ml = Length(mx, my);
    if (ml > 0) {
        mx /= ml;
        my /= ml;
    } else {
        mx = my = 0;
    }
    // While a speed mover is active, homing takes over its current local speed instead of the
    // fixed speed.
    if (runner.Speed.Active) m.Speed = Length(o.Local.vx, o.Local.vy);
    float dir = static_cast<float>(o.MoveDirection) * kUnitsToRadiansF;
    const float c = ux * mx + uy * my;
    // Rounding can push the dot product just outside [-1, 1], where acos is NaN. In that case the
    // direction is left unturned.
    if (c >= -1.0f && c <= 1.0f) {
        // Taking the smaller angle means a step never turns past the target's direction.
        const float turn = std::fmin(m.MaxTurn, std::acos(c));
        // The sign of the 2D cross product picks the side to turn to.
        if (ux * my - uy * mx >= 0)
            dir -= turn;
        else
            dir += turn;
        while (dir > kPiF) dir -= 2.0f * kPiF;
        while (dir < -kPiF) dir += 2.0f * kPiF;
    }
    // Direction 0 gives velocity (0, speed), and the direction grows through -sin and cos.
    o.Local.vx = -std::sin(dir) * m.Speed;
    o.Local.vy = std::cos(dir) * m.Speed;
    // The direction is re-read from the new velocity, so the next step turns from where this one
    // ended.
    o.MoveDirection = VelocityDirection(o.Local.vx, o.Local.vy);
}

HN_SCRIPT_RESULT CmdMoveOrbit(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr)
        return MoverResult(task, cell, runner.Orbit.Active != 0);
    HN_OBJECT& o = *runner.pObject;
    const auto& p = cell.PARAM;
    HN_ORBIT_STATE& m = runner.Orbit;
    m.Active = 1;
    m.Counter = 0;
    m.Frames = p[4];
    m.Control = p[7];
    m.Found = 0;
    // Only the ship..child kinds are accepted. Without a target, Found stays 0: StepOrbit then
    // moves nothing but still counts the frames and ends.
    const HN_OBJECT* t = FindTarget(o, p[5], p[6]);
    if (t == nullptr) return SCRIPT_NEXT;
    m.Found = 1;
    m.TargetSerial = t->Serial;
    // The angle at which the orbit formula puts the character where it stands now, so the movement starts
    // without a jump: the direction from the character toward the target.
    m.StartAngle = DirectionTo(o.World.x, o.World.y, t->World.x, t->World.y);
    m.StartDistance = Length(o.World.x - t->World.x, o.World.y - t->World.y);
    int64_t target = Degrees(p[0]);
    if (p[2] != 0) target += m.StartAngle;
    target = Low16(target) + static_cast<int64_t>(m.StartAngle) - Low16(m.StartAngle);
    if (target - m.StartAngle > 32767) target -= 65536;
    if (target - m.StartAngle < -32768) target += 65536;
    m.TargetAngle = static_cast<int32_t>(target);
    // p[1] is the end radius in pixels. With p[3] set, it is added to the current distance.
    m.TargetDistance = static_cast<float>(p[1]) + (p[3] != 0 ? m.StartDistance : 0.0f);
    m.WorldAngle = o.World.angle;
    return SCRIPT_NEXT;
}

void StepOrbit(HN_SCRIPT& runner) {
    HN_ORBIT_STATE& m = runner.Orbit;
    // Counter is incremented here before use, so the first step already has Counter 1.
    HN_OBJECT* owner = BeginMoverStep(runner, m);
    if (owner == nullptr) return;
    HN_OBJECT& o = *owner;
    // The target is looked up again by serial on every step. Once it is gone, the velocity is left
    // alone but the frame count still runs out.
    const HN_OBJECT* t = m.Found != 0 && o.pWorld != nullptr && m.TargetSerial != 0
                             ? o.pWorld->FindBySerial(m.TargetSerial)
                             : nullptr;
    if (t != nullptr) {
        const float f = RampProgress(m.Counter, m.Frames);
        const int32_t a = Low16(TruncToInt32(static_cast<float>(m.StartAngle) * (1.0f - f) +
                                             static_cast<float>(m.TargetAngle) * f));
        const float r = m.StartDistance * (1.0f - f) + m.TargetDistance * f;
        // With Control set, the image angle is turned by as much as the orbit angle has moved
        // since the start, on top of the world angle recorded at the start.
        if (m.Control != 0) o.Local.angle = Low16(static_cast<int64_t>(a) + m.WorldAngle - m.StartAngle);
        const float ar = static_cast<float>(a) * kUnitsToRadiansF;
        // The velocity is the whole offset to the orbit point. At angle 0 that point lies r pixels
        // from the target toward -y.
        o.Local.vx = t->World.x + std::sin(ar) * r - o.World.x;
        o.Local.vy = t->World.y - std::cos(ar) * r - o.World.y;
        o.MoveDirection = VelocityDirection(o.Local.vx, o.Local.vy);
    }
    // Frames of 0 or below end the orbit after its first step.
    if (m.Counter >= m.Frames) m.Active = 0;
}
