// PHYSICS commands (category 11): the physics world's gravity and the character's body (material,
// filter, driving mode, forces). Every command needs the character to have a physics body; the actions
// happen on enter and the run waits by rule I.
#include <bit>
#include <cstdint>

#include "project/kt_script.h"
#include "runtime/object/hn_body.h"
#include "runtime/script/cmd_param.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/world/hn_world.h"

namespace {

// The character's body, or null.
HN_BODY* Body(const HN_SCRIPT& runner) {
    return runner.pObject != nullptr ? runner.pObject->pBody : nullptr;
}

float AsFloat(int32_t bits) {
    return std::bit_cast<float>(bits);
}

}  // namespace

// PARAM000, PARAM001 gravity in pixels per second squared; StartStage restores the project's gravity.
HN_SCRIPT_RESULT CmdPhysicsGravity(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER) return SCRIPT_NEXT;
    if (Body(runner) != nullptr && runner.pWorld != nullptr)
        HnSetPhysicsGravity(*runner.pWorld, static_cast<float>(cell.PARAM[0]),
                            static_cast<float>(cell.PARAM[1]));
    return SCRIPT_NEXT;
}

// PARAM000 change mask; PARAM002 low group, PARAM003-PARAM006 density, friction, restitution and gravity
// scale as float bit patterns, PARAM007 low category, PARAM008 low mask, PARAM009 the driving mode.
HN_SCRIPT_RESULT CmdPhysicsParams(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER) return SCRIPT_NEXT;
    HN_BODY* body = Body(runner);
    if (body == nullptr) return SCRIPT_NEXT;
    const auto& p = cell.PARAM;
    HN_BODY_PARAMS prm;
    prm.Flags = static_cast<uint32_t>(p[0]);
    prm.Group = static_cast<int16_t>(ParamLow(p[2]));
    prm.Density = AsFloat(p[3]);
    prm.Friction = AsFloat(p[4]);
    prm.Restitution = AsFloat(p[5]);
    prm.GravityScale = AsFloat(p[6]);
    prm.Category = static_cast<uint16_t>(ParamLow(p[7]));
    prm.Mask = static_cast<uint16_t>(ParamLow(p[8]));
    prm.DrivesCharacter = p[9];
    body->SetParams(prm);
    return SCRIPT_NEXT;
}

// PARAM000, PARAM001 the point in pixels from the body's position; PARAM002, PARAM003 the force.
HN_SCRIPT_RESULT CmdPhysicsForce(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER) return SCRIPT_NEXT;
    const auto& p = cell.PARAM;
    if (HN_BODY* body = Body(runner))
        body->ApplyForce(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
                         static_cast<float>(p[3]));
    return SCRIPT_NEXT;
}

// As Force, with a linear impulse.
HN_SCRIPT_RESULT CmdPhysicsImpulse(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER) return SCRIPT_NEXT;
    const auto& p = cell.PARAM;
    if (HN_BODY* body = Body(runner))
        body->ApplyLinearImpulse(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
                                 static_cast<float>(p[3]));
    return SCRIPT_NEXT;
}

// PARAM000 torque.
HN_SCRIPT_RESULT CmdPhysicsTorque(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER) return SCRIPT_NEXT;
    if (HN_BODY* body = Body(runner)) body->ApplyTorque(static_cast<float>(cell.PARAM[0]));
    return SCRIPT_NEXT;
}
