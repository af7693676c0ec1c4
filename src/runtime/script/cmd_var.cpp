// VAR commands (category 10).
// Handlers not written yet run as CmdNone.
#include "runtime/script/hn_script_commands.h"

HN_SCRIPT_RESULT CmdVarSystem(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdVarLocal(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdVarMath(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdVarConditions(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdVarClamp(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdVarRandom(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdVarDebug(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdVarDistance(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdVarReplay(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdVarLoad(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdVarConfig(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
