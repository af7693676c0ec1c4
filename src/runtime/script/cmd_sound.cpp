// SOUND commands (category 7): sound effects and music played, faded and stopped, and the music volume
// faded. The fades themselves run in the world's sound control once per step; the commands only wait.
#include <climits>

#include "project/kt_script.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/world/hn_world.h"

namespace {

KT_MNG* Record(const KT_SCRIPT_LOGIC& cell) {
    const KT_REF* ref = cell.RefFor(0);
    return ref != nullptr ? ref->Raw() : nullptr;
}

// The run of SE and BGM: the fade counter goes down by one each run (held at its lowest value); WAIT 1
// stays while it is still above 0, WAIT 2 is the frame wait, WAIT 0 is done and other values stay.
HN_SCRIPT_RESULT FadeWait(HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.SoundFade > INT32_MIN) --task.SoundFade;
    switch (cell.WAIT) {
        case WAIT_NONE:
            return SCRIPT_NEXT;
        case WAIT_COMPLETED:
            return task.SoundFade > 0 ? SCRIPT_STAY : SCRIPT_NEXT;
        case WAIT_FRAMES:
            return ScriptFrameWait(task);
        default:
            return SCRIPT_STAY;
    }
}

}  // namespace

// PARAM000 sound record, PARAM002 mode (0 play, 1 fade out), PARAM003 fade frames, PARAM004 1 loop.
HN_SCRIPT_RESULT CmdSoundSe(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return FadeWait(task, cell);
    if (task.Phase != PHASE_ENTER) return SCRIPT_NEXT;
    const auto& p = cell.PARAM;
    if (runner.pWorld != nullptr) runner.pWorld->PlaySe(Record(cell), p[2], p[3], p[4] == 1 ? 1 : 0);
    task.SoundFade = p[3];
    return SCRIPT_NEXT;
}

// PARAM000 music record (none with mode 0 stops the music), then as SE.
HN_SCRIPT_RESULT CmdSoundBgm(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return FadeWait(task, cell);
    if (task.Phase != PHASE_ENTER) return SCRIPT_NEXT;
    const auto& p = cell.PARAM;
    if (runner.pWorld != nullptr) runner.pWorld->PlayBgm(Record(cell), p[2], p[3], p[4] == 1 ? 1 : 0);
    task.SoundFade = p[3];
    return SCRIPT_NEXT;
}

// PARAM000 frames for a full-range change, PARAM001 volume in percent. Waits (rule C) on the music fade;
// without a current music there is nothing to wait for.
HN_SCRIPT_RESULT CmdSoundVolume(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    HN_WORLD* w = runner.pWorld;
    if (task.Phase == PHASE_ENTER) {
        if (w != nullptr) w->FadeMusicVolume(cell.PARAM[0], cell.PARAM[1]);
        return SCRIPT_NEXT;
    }
    if (task.Phase != PHASE_RUN) return SCRIPT_NEXT;
    return ScriptWaitMover(task, cell, w != nullptr && w->MusicFading());
}
