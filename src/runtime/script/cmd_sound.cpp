// SOUND commands (category 7).
// Handlers not written yet run as CmdNone.
#include "runtime/script/hn_script_commands.h"

HN_SCRIPT_RESULT CmdSoundSe(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdSoundBgm(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
HN_SCRIPT_RESULT CmdSoundVolume(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return CmdNone(runner, task, cell);
}
