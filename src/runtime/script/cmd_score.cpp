// SCORE commands (category 9): the score a character is worth, points for the player, and a branch on
// whether watched children were destroyed in time.
#include <climits>

#include "project/kt_script.h"
#include "runtime/collision/hn_collision.h"
#include "runtime/player/hn_player.h"
#include "runtime/script/cmd_ctrl_util.h"
#include "runtime/script/cmd_param.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/world/hn_world.h"

namespace {

// The live character of child slot `slot` (0-15), or null.
HN_OBJECT* Child(const HN_WORLD& w, const HN_OBJECT& o, int32_t slot) {
    if (slot < 0 || slot >= HN_OBJECT::CHILD_SLOTS) return nullptr;
    return w.FindBySerial(o.ChildSlots[static_cast<size_t>(slot)]);
}

}  // namespace

// PARAM000 target (0 self, 1 parent, 2 child PARAM001, 16 every child slot), PARAM002 score, PARAM003
// low "use a variable" and high its number.
HN_SCRIPT_RESULT CmdScoreSet(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr || runner.pWorld == nullptr)
        return SCRIPT_NEXT;
    HN_OBJECT& self = *runner.pObject;
    const HN_WORLD& w = *runner.pWorld;
    const auto& p = cell.PARAM;
    int32_t value = p[2];
    if (ParamLow(p[3]) != 0) {
        const int32_t* v = CtrlLocal(self, ParamHigh(p[3]));
        if (v == nullptr) return SCRIPT_NEXT;  // a variable number outside 0-63 sets nothing
        value = *v;
    }
    auto set = [value](HN_OBJECT* o) {
        if (o != nullptr) o->Score = value;
    };
    switch (p[0]) {
        case 0:
            set(&self);
            break;
        case 1:
            set(w.FindBySerial(self.ParentSerial));
            break;
        case 2:
            if (p[1] == HN_OBJECT::CHILD_SLOTS)
                for (int32_t slot = 0; slot < HN_OBJECT::CHILD_SLOTS; ++slot) set(Child(w, self, slot));
            else
                set(Child(w, self, p[1]));
            break;
        default:
            break;
    }
    return SCRIPT_NEXT;
}

// PARAM000 score, PARAM001 low "use a variable" and high its number. The amount is multiplied by a
// combo of 2 or more; the score stays within 0..INT32_MAX.
HN_SCRIPT_RESULT CmdScoreAdd(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr || runner.pWorld == nullptr)
        return SCRIPT_NEXT;
    HN_PLAYER* player = FirstPlayer(*runner.pWorld);
    if (player == nullptr) return SCRIPT_NEXT;
    const auto& p = cell.PARAM;
    int32_t amount = p[0];
    if (ParamLow(p[1]) != 0) {
        const int32_t* v = CtrlLocal(*runner.pObject, ParamHigh(p[1]));
        if (v == nullptr) return SCRIPT_NEXT;
        amount = *v;
    }
    HnAddScore(*player, HnComboPoints(*player, amount));
    return SCRIPT_NEXT;
}

// PARAM000 timer (steps), PARAM001 start the timer once a watched child is gone, PARAM004-PARAM009 the
// watched child slots plus 1 (0 none). Branches right when every watched child is gone in time.
HN_SCRIPT_RESULT CmdScoreConditions(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    const auto& p = cell.PARAM;
    if (task.Phase == PHASE_ENTER) {
        task.DestroyTimer = p[1] == 0 ? p[0] : -1;
        return SCRIPT_NEXT;
    }
    if (task.Phase != PHASE_RUN || runner.pObject == nullptr || runner.pWorld == nullptr) return SCRIPT_NEXT;
    const HN_WORLD& w = *runner.pWorld;
    const HN_OBJECT& self = *runner.pObject;
    // 1. The watched children (a slot number outside 1-16 watches nothing).
    int32_t watched = 0, gone = 0;
    for (size_t k = 4; k <= 9; ++k) {
        // Range first: a slot number of INT32_MIN has no predecessor.
        if (p[k] < 1 || p[k] > HN_OBJECT::CHILD_SLOTS) continue;
        const int32_t slot = p[k] - 1;
        ++watched;
        const HN_OBJECT* c = Child(w, self, slot);
        if (c == nullptr || c->HasState(ST_DESTROYED)) ++gone;
    }
    // 2. Nothing watched.
    if (watched == 0) return SCRIPT_NEXT;
    // 3. The timer starts with the first child gone.
    if (p[1] != 0 && task.DestroyTimer == -1) {
        if (gone == 0) return SCRIPT_STAY;
        task.DestroyTimer = p[0];
    }
    // 4. All gone: branch.
    if (gone == watched) return SCRIPT_BRANCH;
    // 5. Timer.
    if (task.DestroyTimer > INT32_MIN) --task.DestroyTimer;
    return task.DestroyTimer > 0 ? SCRIPT_STAY : SCRIPT_NEXT;
}
