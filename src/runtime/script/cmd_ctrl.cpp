// CTRL commands (category 3) that steer the task itself: waiting, destroying the character, loops,
// branches on the character's values, random numbers, life and buttons, flags, tasks, priority and
// the carried item. Signals, the menu and the game-wide commands are in cmd_ctrl_signal.cpp,
// cmd_ctrl_menu.cpp and cmd_ctrl_game.cpp.
#include <cstdint>

#include "data/mt19937.h"
#include "device/kt_pad_codes.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_script.h"
#include "runtime/script/cmd_ctrl_util.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/world/hn_world.h"

// Waits only: WAIT 0 done at once, WAIT 2 FRAME steps, WAIT 1 ("completed") and other values for ever.
HN_SCRIPT_RESULT CmdCtrlNop(HN_SCRIPT&, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return task.Phase == PHASE_RUN ? ScriptWaitNop(task, cell) : SCRIPT_NEXT;
}

// Every call ends the character's script step; the world frees it at the start of the next step.
HN_SCRIPT_RESULT CmdCtrlDestroy(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC&) {
    if (task.Phase == PHASE_ENTER && runner.pWorld != nullptr) runner.pWorld->Kill(runner.pObject);
    return SCRIPT_STOP;
}

HN_SCRIPT_RESULT CmdCtrlLoopIn(HN_SCRIPT&, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    const int32_t n = cell.PARAM[0];
    if (task.Phase != PHASE_ENTER || n < 0 || n >= HN_TASK::LOOPS) return SCRIPT_NEXT;
    HN_LOOP& loop = task.Loop[static_cast<size_t>(n)];
    loop.Count = cell.PARAM[1];
    if (cell.OUTDIR == DIR_DOWN) {
        loop.X = task.X;
        loop.Y = task.Y + 1;
    } else if (cell.OUTDIR == DIR_RIGHT) {
        loop.X = task.X + 1;
        loop.Y = task.Y;
    }
    return SCRIPT_NEXT;
}

HN_SCRIPT_RESULT CmdCtrlLoopOut(HN_SCRIPT&, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase != PHASE_RUN) return SCRIPT_NEXT;
    const int32_t n = cell.PARAM[0];
    if (n < 0 || n >= HN_TASK::LOOPS) return SCRIPT_STAY;
    HN_LOOP& loop = task.Loop[static_cast<size_t>(n)];
    if (loop.Count > INT32_MIN) --loop.Count;
    if (loop.Count <= 0) return SCRIPT_NEXT;
    // A return position past the sheet's edge (a Loop in on the last row or column) goes back to the
    // gate, as leaving a cell there does, instead of putting the task off its cells.
    if (loop.X < 0 || loop.Y < 0 || loop.X >= task.EndX || loop.Y >= task.EndY) {
        task.X = task.StartX;
        task.Y = task.StartY;
    } else {
        task.X = loop.X;
        task.Y = loop.Y;
    }
    return SCRIPT_JUMPED;
}

bool CtrlCompare(int32_t comparison, int32_t left, int32_t right) {
    switch (comparison) {
        case 0:
            return left == right;
        case 1:
            return left != right;
        case 2:
            return left > right;
        case 3:
            return left < right;
        default:
            return false;
    }
}

HN_SCRIPT_RESULT CmdCtrlConditions(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase != PHASE_RUN || runner.pObject == nullptr) return SCRIPT_NEXT;
    const HN_OBJECT& o = *runner.pObject;
    const int32_t left = cell.PARAM[1] == 0 ? o.ParamA : cell.PARAM[1] == 1 ? o.ParamB : 0;
    return CtrlCompare(cell.PARAM[0], left, cell.PARAM[2]) ? SCRIPT_BRANCH : SCRIPT_NEXT;
}

HN_SCRIPT_RESULT CmdCtrlFlag(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr) return SCRIPT_NEXT;
    HN_OBJECT& o = *runner.pObject;
    const uint32_t bit = 1u << (static_cast<uint32_t>(cell.PARAM[0]) & 31u);
    const bool on = cell.PARAM[1] != 0;
    if (on)
        o.MainFlag |= bit;
    else
        o.MainFlag &= ~bit;
    if (bit == MF_LIFE_GAUGE && runner.pWorld != nullptr) {
        HN_WORLD& w = *runner.pWorld;
        if (on)
            w.GaugeObject = &o;
        else if (w.GaugeObject == &o)
            w.GaugeObject = nullptr;
    }
    return SCRIPT_NEXT;
}

// A task number outside 0-15 starts nothing (StartTask checks it).
HN_SCRIPT_RESULT CmdCtrlTaskRun(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase == PHASE_ENTER) runner.StartTask(cell.PARAM[0], cell.PARAM[1] == 0);
    return SCRIPT_NEXT;
}

// A task number outside 0-15 stops nothing and the cell waits by rule I.
HN_SCRIPT_RESULT CmdCtrlTaskStop(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    HN_TASK* target = runner.Task(cell.PARAM[0]);
    if (task.Phase == PHASE_ENTER) {
        if (target != nullptr) target->Active = 0;
        return SCRIPT_NEXT;
    }
    if (task.Phase != PHASE_RUN) return SCRIPT_NEXT;
    if (target == &task) return SCRIPT_DONE;
    return ScriptWaitInstant(task, cell);
}

HN_SCRIPT_RESULT CmdCtrlPriority(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr) return SCRIPT_NEXT;
    HN_OBJECT& o = *runner.pObject;
    if (cell.PARAM[0] > 0) o.DisplayPriority = cell.PARAM[0];
    if (cell.PARAM[2] == 0) {
        o.ZOffset = cell.PARAM[1];
    } else if (const int32_t* v = CtrlLocal(o, cell.PARAM[3])) {
        o.ZOffset = *v;  // a variable number outside 0-63 keeps the offset
    }
    return SCRIPT_NEXT;
}

HN_SCRIPT_RESULT CmdCtrlRandom(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase != PHASE_RUN || runner.pWorld == nullptr || runner.pWorld->Project == nullptr)
        return SCRIPT_NEXT;
    const uint32_t r = runner.pWorld->Project->Random[0].Next() % 100u;
    return static_cast<int64_t>(r) < cell.PARAM[0] ? SCRIPT_BRANCH : SCRIPT_NEXT;
}

HN_SCRIPT_RESULT CmdCtrlLife(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase != PHASE_RUN || runner.pObject == nullptr) return SCRIPT_NEXT;
    const HN_OBJECT& o = *runner.pObject;
    const int64_t percent = o.MaxLife == 0 ? 0 : static_cast<int64_t>(o.Life) * 100 / o.MaxLife;
    if (percent <= cell.PARAM[0]) return SCRIPT_BRANCH;
    return cell.PARAM[1] != 0 ? SCRIPT_STAY : SCRIPT_NEXT;
}

HN_SCRIPT_RESULT CmdCtrlItem(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr) return SCRIPT_NEXT;
    const KT_REF* ref = cell.RefFor(0);
    runner.pObject->pItem = ref != nullptr ? ref->As<KT_OBJECT>() : nullptr;
    return SCRIPT_NEXT;
}

// Reads the world's masks of the step (the replay's during a playback), never the live device.
HN_SCRIPT_RESULT CmdCtrlButton(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase != PHASE_RUN || runner.pWorld == nullptr) return SCRIPT_NEXT;
    const HN_WORLD& w = *runner.pWorld;
    const uint32_t bits = PadCodeBits(cell.PARAM[2]);
    const uint32_t mask = cell.PARAM[0] != 0 ? w.Hold : w.Pressed;
    if ((mask & bits) != 0) return SCRIPT_BRANCH;
    return cell.PARAM[1] != 0 ? SCRIPT_STAY : SCRIPT_NEXT;
}
