// VAR commands (category 10): the world's work variables and global flags, the mouse, arithmetic,
// comparisons, clamping, random numbers, distances, the replay state and the load counts, all through the
// character's local variables. The character's own and the player's values are in cmd_var_local.cpp.
//
// Variable numbers come from script cells (often from 16-bit halves): a number outside 0-63 reads or
// writes nothing, and a command that needs it does nothing.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "project/kt_project.h"
#include "project/kt_script.h"
#include "runtime/hud/hn_layout.h"
#include "runtime/script/cmd_ctrl_util.h"
#include "runtime/script/cmd_move_util.h"
#include "runtime/script/cmd_param.h"
#include "runtime/script/cmd_var_util.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

namespace {

// The action of an instant VAR command on enter; its run waits by rule I; leave is done.
template <typename F>
HN_SCRIPT_RESULT Instant(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell, F&& action) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase == PHASE_ENTER && runner.pObject != nullptr && runner.pWorld != nullptr)
        action(*runner.pObject, *runner.pWorld);
    return SCRIPT_NEXT;
}

// v clamped to lo..hi by hand: raised to lo first, then lowered to hi (so hi wins when hi < lo).
int64_t RaiseThenLower(int64_t v, int64_t lo, int64_t hi) {
    return std::min(std::max(v, lo), hi);
}

}  // namespace

int32_t VarMath(int32_t op, int32_t left, int32_t right) {
    // Wrap-around arithmetic is done unsigned (signed overflow has no defined result).
    const uint32_t l = static_cast<uint32_t>(left), r = static_cast<uint32_t>(right);
    switch (op) {
        case 0:
            return static_cast<int32_t>(l + r);
        case 1:
            return static_cast<int32_t>(l - r);
        case 2:
            return static_cast<int32_t>(l * r);
        case 3:
            if (right == 0) return 0;
            if (right == -1) return static_cast<int32_t>(0u - l);  // INT32_MIN / -1 wraps to INT32_MIN
            return left / right;
        case 4:
            if (right == 0 || right == -1) return 0;
            return left % right;
        case 5:
            return static_cast<int32_t>(l << (r & 31u));
        case 6:
            return left >> (r & 31u);  // arithmetic for negative values (C++20)
        case 7:
            return left & right;
        case 8:
            return left | right;
        case 9:
            return left ^ right;
        default:
            return 0;
    }
}

// PARAM000 item (0 work variable, 1 global flag, 2 mouse X, 3 mouse Y, 4 'quickly' targets on screen),
// PARAM001 number, PARAM002 variable, PARAM003 0 read / non-zero write (items 2-4 are read only).
HN_SCRIPT_RESULT CmdVarSystem(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return Instant(runner, task, cell, [&](HN_OBJECT& o, HN_WORLD& w) {
        const auto& p = cell.PARAM;
        int32_t* var = CtrlLocal(o, p[2]);
        if (var == nullptr) return;
        const bool write = p[3] != 0;
        const int32_t item = p[0];
        if (item == 0 || item == 1) {
            if (p[1] < 0 || p[1] >= HN_WORLD::WORK_COUNT) return;
            int32_t& slot = (item == 0 ? w.Work : w.GlobalFlag)[static_cast<size_t>(p[1])];
            if (write)
                slot = *var;
            else
                *var = slot;
            return;
        }
        if (write) return;
        if (item == 4) {
            *var = w.QuickCount;
            return;
        }
        if (item != 2 && item != 3) return;
        const bool isX = item == 2;
        const int64_t v = w.Analog[isX ? 0 : 1];
        const KT_PROJECT* project = w.Project;
        // The mouse limit setting (0 none, 1 the game screen, 2 the play rectangle of the layout).
        const int32_t limit = project != nullptr ? project->MOUSECLIP : 0;
        if (limit == 0) {
            *var = static_cast<int32_t>(v);
        } else if (limit == 1 && project != nullptr) {
            const int64_t size = isX ? project->SCREENW : project->SCREENH;
            *var = static_cast<int32_t>(RaiseThenLower(v, 0, size - 1));
        } else if (limit == 2) {
            if (w.Layout == nullptr) {
                *var = static_cast<int32_t>(v);
                return;
            }
            const HN_RECT& r = w.Layout->PlayRect;
            const int64_t lo = isX ? r.x : r.y, size = isX ? r.w : r.h;
            *var = static_cast<int32_t>(RaiseThenLower(v, lo, lo + size - 1));
        }
    });
}

HN_SCRIPT_RESULT CmdVarLocal(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return Instant(runner, task, cell, [&](HN_OBJECT& o, HN_WORLD& w) {
        const auto& p = cell.PARAM;
        int32_t* var = CtrlLocal(o, p[2]);
        if (var == nullptr) return;
        if (p[3] != 0)
            VarLocalWrite(o, w, p[0], p[1], *var);
        else
            VarLocalRead(o, w, p[0], p[1], *var);
    });
}

// PARAM000 operator, PARAM001/PARAM002/PARAM003 the left constant or variable, PARAM006/PARAM007/PARAM004
// the right constant or variable, PARAM005 the result variable.
HN_SCRIPT_RESULT CmdVarMath(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return Instant(runner, task, cell, [&](HN_OBJECT& o, HN_WORLD&) {
        const auto& p = cell.PARAM;
        const int32_t* lv = p[1] != 0 ? &p[2] : CtrlLocal(o, p[3]);
        const int32_t* rv = p[6] != 0 ? &p[7] : CtrlLocal(o, p[4]);
        int32_t* out = CtrlLocal(o, p[5]);
        if (lv == nullptr || rv == nullptr || out == nullptr) return;
        *out = VarMath(p[0], *lv, *rv);
    });
}

// Run: PARAM000 comparison of the left (PARAM002 when PARAM001, else variable PARAM003) with variable
// PARAM004; branches right when it holds.
HN_SCRIPT_RESULT CmdVarConditions(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase != PHASE_RUN || runner.pObject == nullptr) return SCRIPT_NEXT;
    HN_OBJECT& o = *runner.pObject;
    const auto& p = cell.PARAM;
    const int32_t* lv = p[1] != 0 ? &p[2] : CtrlLocal(o, p[3]);
    const int32_t* rv = CtrlLocal(o, p[4]);
    if (lv == nullptr || rv == nullptr) return SCRIPT_NEXT;
    return CtrlCompare(p[0], *lv, *rv) ? SCRIPT_BRANCH : SCRIPT_NEXT;
}

// PARAM000 variable, PARAM001..PARAM002 the range; with PARAM003 the value is then mapped onto
// PARAM004..PARAM005.
HN_SCRIPT_RESULT CmdVarClamp(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return Instant(runner, task, cell, [&](HN_OBJECT& o, HN_WORLD&) {
        const auto& p = cell.PARAM;
        int32_t* var = CtrlLocal(o, p[0]);
        if (var == nullptr) return;
        int32_t v = static_cast<int32_t>(RaiseThenLower(*var, p[1], p[2]));
        if (p[3] != 0) {
            const float lo = static_cast<float>(p[1]), hi = static_cast<float>(p[2]);
            const float fraction = p[1] == p[2] ? 0.0f : (static_cast<float>(v) - lo) / (hi - lo);
            const float n0 = static_cast<float>(p[4]), n1 = static_cast<float>(p[5]);
            v = TruncToInt32(fraction * (n1 - n0) + n0);
        }
        *var = v;
    });
}

// PARAM000/PARAM001/PARAM002 the low bound constant or variable, PARAM003/PARAM004/PARAM005 the high
// bound, PARAM006 the result variable.
HN_SCRIPT_RESULT CmdVarRandom(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return Instant(runner, task, cell, [&](HN_OBJECT& o, HN_WORLD&) {
        const auto& p = cell.PARAM;
        const int32_t* lo = p[0] != 0 ? &p[1] : CtrlLocal(o, p[2]);
        const int32_t* hi = p[3] != 0 ? &p[4] : CtrlLocal(o, p[5]);
        int32_t* out = CtrlLocal(o, p[6]);
        if (lo == nullptr || hi == nullptr || out == nullptr) return;
        *out = hn_move::RandomBetween(runner, *lo, *hi);
    });
}

// Only waits: the variables it names belong to a debug window this system does not have.
HN_SCRIPT_RESULT CmdVarDebug(HN_SCRIPT&, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return task.Phase == PHASE_RUN ? ScriptWaitInstant(task, cell) : SCRIPT_NEXT;
}

// PARAM000 low square root, PARAM000 high result variable; PARAM001 low and high the X and Y variables.
HN_SCRIPT_RESULT CmdVarDistance(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return Instant(runner, task, cell, [&](HN_OBJECT& o, HN_WORLD&) {
        const auto& p = cell.PARAM;
        int32_t* out = CtrlLocal(o, ParamHigh(p[0]));
        const int32_t* xv = CtrlLocal(o, ParamLow(p[1]));
        const int32_t* yv = CtrlLocal(o, ParamHigh(p[1]));
        if (out == nullptr || xv == nullptr || yv == nullptr) return;
        const float x = static_cast<float>(*xv), y = static_cast<float>(*yv);
        const float d = x * x + y * y;
        *out = TruncToInt32(ParamLow(p[0]) != 0 ? std::sqrt(d) : d);
    });
}

// PARAM000 low result variable: 0 recording, 2 demo playback, 1 replay playback, -1 otherwise.
HN_SCRIPT_RESULT CmdVarReplay(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return Instant(runner, task, cell, [&](HN_OBJECT& o, HN_WORLD& w) {
        int32_t* out = CtrlLocal(o, ParamLow(cell.PARAM[0]));
        if (out == nullptr) return;
        if (w.Recording != 0)
            *out = 0;
        else if (w.DemoPlayback != 0)
            *out = 2;
        else if (w.Playback != 0)
            *out = 1;
        else
            *out = -1;
    });
}

// PARAM000 low, PARAM000 high, PARAM001 low: variable number + 1 for the total load factor, the normal
// pool's and the 'Important' pool's used counts (0: none).
HN_SCRIPT_RESULT CmdVarLoad(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    return Instant(runner, task, cell, [&](HN_OBJECT& o, HN_WORLD& w) {
        const auto& p = cell.PARAM;
        const int32_t numbers[3] = {ParamLow(p[0]), ParamHigh(p[0]), ParamLow(p[1])};
        const int32_t values[3] = {w.LoadTotal, w.Pool(0).Used(), w.Pool(1).Used()};
        for (int32_t k = 0; k < 3; ++k)
            if (numbers[k] > 0)
                if (int32_t* out = CtrlLocal(o, numbers[k] - 1)) *out = values[k];
    });
}
