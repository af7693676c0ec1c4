/*
 * Builds the constant table that maps a cell's category and command number to its handler, and
 * looks handlers up with bounds checks. Each row is filled from the front in command order, so a
 * handler's position in its Row call is its command number. Groups 0 (the empty cell) and 1 have
 * no handlers at all.
 */
#include "runtime/script/hn_script_table.h"

#include "runtime/script/hn_script_commands.h"

namespace {

// A category row filled from the front; the rest of the row runs CmdNone.
template <typename... Cmds>
constexpr std::array<HN_CMD, SCRIPT_COMMANDS> Row(Cmds... cmds) {
    std::array<HN_CMD, SCRIPT_COMMANDS> row{};
    // Every entry starts as CmdNone, so the places after the given handlers, such as CTRL indices
    // 20 and 21, just move on.
    for (HN_CMD& cmd : row) cmd = CmdNone;
    int32_t i = 0;
    ((row[static_cast<size_t>(i++)] = cmds), ...);
    return row;
}

}  // namespace

const HN_SCRIPT_TABLE ScriptCommandTable = {{
    Row(),  // 0: the empty cell
    Row(),  // 1: the older layout's gate marker
    Row(CmdLabelIn, CmdNone),
    Row(CmdCtrlNop, CmdCtrlDestroy, CmdCtrlLoopIn, CmdCtrlLoopOut, CmdCtrlConditions, CmdCtrlFlag,
        CmdCtrlTaskRun, CmdCtrlTaskStop, CmdCtrlSendSig, CmdCtrlRecvSig, CmdCtrlClearSig, CmdCtrlMenu,
        CmdCtrlPriority, CmdCtrlRandom, CmdCtrlLife, CmdCtrlItem, CmdCtrlButton, CmdCtrlNext, CmdCtrlVarious,
        CmdCtrlGameSpd),
    Row(CmdMoveXY, CmdMovePolar, CmdMoveHoming, CmdMoveScaling, CmdMoveRotate, CmdMoveSpeed, CmdMovePath,
        CmdMoveStop, CmdMovePosCond, CmdMoveOrbit, CmdMoveJointFk, CmdMovePathSpd),
    Row(CmdAttackShot, CmdAttackBarrage, CmdAttackStop, CmdAttackChild, CmdAttackFlash, CmdAttackFormation),
    Row(CmdDrawSprite, CmdDrawPattern, CmdDrawColor, CmdDrawMethod, CmdDrawEffect, CmdDrawVideo, CmdDrawShake,
        CmdDrawFade, CmdDrawStop),
    Row(CmdSoundSe, CmdSoundBgm, CmdSoundVolume),
    Row(CmdBgSpeed, CmdBgColor, CmdBgControl, CmdBgMove),
    Row(CmdScoreSet, CmdScoreAdd, CmdScoreConditions),
    Row(CmdVarSystem, CmdVarLocal, CmdVarMath, CmdVarConditions, CmdVarClamp, CmdVarRandom, CmdVarDebug,
        CmdVarDistance, CmdVarReplay, CmdVarLoad, CmdVarConfig),
    Row(CmdPhysicsGravity, CmdPhysicsParams, CmdPhysicsForce, CmdPhysicsImpulse, CmdPhysicsTorque),
}};

HN_CMD ScriptCommandFor(const HN_SCRIPT_TABLE& table, int32_t group, int32_t index) {
    if (group < 0 || group >= SCRIPT_GROUPS || index < 0 || index >= SCRIPT_COMMANDS) return CmdNone;
    const HN_CMD cmd = table[static_cast<size_t>(group)][static_cast<size_t>(index)];
    // A null entry, as in a partly filled test copy, also gives CmdNone, so callers always get a
    // handler to call.
    return cmd != nullptr ? cmd : CmdNone;
}
