// CTRL commands (category 3) and the menu mover.
// Handlers not written yet run as CmdNone.
#include "runtime/script/hn_script_commands.h"

// Waits only: WAIT 0 done at once, WAIT 2 FRAME steps, WAIT 1 ("completed") and other values for ever.
HN_SCRIPT_RESULT CmdCtrlNop(HN_SCRIPT&, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return task.Phase == PHASE_RUN ? ScriptWaitNop(task, cell) : SCRIPT_NEXT;
}

HN_SCRIPT_RESULT CmdCtrlDestroy(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlLoopIn(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlLoopOut(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlConditions(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlFlag(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlTaskRun(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlTaskStop(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlSendSig(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlRecvSig(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlClearSig(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlMenu(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlPriority(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlRandom(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlLife(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlItem(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlButton(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlNext(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlVarious(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdCtrlGameSpd(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}

void StepMenu(HN_SCRIPT&) {}
