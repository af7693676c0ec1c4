// SCORE commands (category 9).
// Handlers not written yet run as CmdNone.
#include "runtime/script/hn_script_commands.h"

HN_SCRIPT_RESULT CmdScoreSet(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdScoreAdd(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdScoreConditions(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
