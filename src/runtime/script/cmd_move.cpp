// MOVE commands (category 4) and their movers.
// Handlers not written yet run as CmdNone.
#include "runtime/script/hn_script_commands.h"

HN_SCRIPT_RESULT CmdMoveXY(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdMovePolar(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdMoveHoming(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdMoveScaling(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdMoveRotate(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdMoveSpeed(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdMovePath(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdMoveStop(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdMovePosCond(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdMoveOrbit(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdMoveJointFk(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdMovePathSpd(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}

void StepMoveXY(HN_SCRIPT&) {}
void StepPolar(HN_SCRIPT&) {}
void StepOrbit(HN_SCRIPT&) {}
void StepHoming(HN_SCRIPT&) {}
void StepScaling(HN_SCRIPT&) {}
void StepRotate(HN_SCRIPT&) {}
void StepSpeed(HN_SCRIPT&) {}
void StepPath(HN_SCRIPT&) {}
