// CTRL Send sig., Recv sig. and Clear sig.: the sixteen signals characters send each other.
#include <cstdint>

#include "project/kt_script.h"
#include "runtime/object/hn_joint.h"
#include "runtime/script/cmd_ctrl_util.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

namespace {

// Signal values wrap around in 32 bits as the arithmetic of the script's own variables does; a
// division by 0 leaves the value as it was.
void Deliver(HN_OBJECT* target, int32_t number, int32_t mode, int32_t value) {
    // A null target, such as a parent or child serial that finds no character, is skipped. A
    // signal number outside 0-15 delivers nothing, and the received flag is not set either.
    if (target == nullptr) return;
    HN_SIGNAL* s = CtrlSignal(*target, number);
    if (s == nullptr) return;
    // The flag is set before the mode is looked at. An unknown mode, or a division by 0, still
    // marks the signal as received and keeps its value.
    s->Received = 1;
    // Widening to 64 bits forms the sum, difference or product exactly before it is wrapped. For
    // example, 2147483647 + 1 wraps to -2147483648.
    const int64_t old = s->Value;
    switch (mode) {
        case 0:
            s->Value = value;
            break;
        case 1:
            s->Value = WrapToInt32(old + value);
            break;
        case 2:
            s->Value = WrapToInt32(old - value);
            break;
        case 3:
            s->Value = WrapToInt32(old * value);
            break;
        case 4:
            // Integer division truncates toward zero: an old value of -7 divided by 2 gives -3.
            if (value != 0) s->Value = WrapToInt32(old / value);
            break;
        default:
            break;
    }
}

}  // namespace

HN_SCRIPT_RESULT CmdCtrlSendSig(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr || runner.pWorld == nullptr)
        return SCRIPT_NEXT;
    HN_OBJECT& self = *runner.pObject;
    const HN_WORLD& w = *runner.pWorld;
    int32_t value = cell.PARAM[3];
    // PARAM[6] set replaces the constant in PARAM[3] with local variable number PARAM[5].
    if (cell.PARAM[6] != 0) {
        const int32_t* v = CtrlLocal(self, cell.PARAM[5]);
        if (v == nullptr) return SCRIPT_NEXT;  // a variable number outside 0-63 sends nothing
        value = *v;
    }
    const int32_t number = cell.PARAM[2], mode = cell.PARAM[4];
    // PARAM[0] picks the receivers: 0 the character itself, 1 its parent, 2 a child slot, 3 each
    // character on its joint chain. Any other value sends nothing.
    switch (cell.PARAM[0]) {
        case 0:
            Deliver(&self, number, mode, value);
            break;
        case 1:
            Deliver(w.FindBySerial(self.ParentSerial), number, mode, value);
            break;
        case 2: {
            const int32_t slot = cell.PARAM[1];
            // A slot number equal to the slot count means all slots at once. A slot whose serial
            // finds no character is passed over by Deliver's null check.
            if (slot == HN_OBJECT::CHILD_SLOTS) {
                for (int32_t serial : self.ChildSlots) Deliver(w.FindBySerial(serial), number, mode, value);
            } else if (slot >= 0 && slot < HN_OBJECT::CHILD_SLOTS) {
                Deliver(w.FindBySerial(self.ChildSlots[static_cast<size_t>(slot)]), number, mode, value);
            }
            break;
        }
        case 3:
            if (self.pJoints != nullptr)
                for (const HN_JOINT_NODE& n : self.pJoints->Joints)
                    Deliver(w.FindBySerial(n.EntitySerial), number, mode, value);
            break;
        default:
            break;
    }
    return SCRIPT_NEXT;
}

HN_SCRIPT_RESULT CmdCtrlRecvSig(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    // The command acts only in the run phase; its enter phase passes straight on.
    if (task.Phase != PHASE_RUN || runner.pObject == nullptr) return SCRIPT_NEXT;
    HN_OBJECT& self = *runner.pObject;
    // PARAM[0] set waits on this cell until any of the sixteen signals has its received flag.
    // Nothing here clears that flag, so the wait stays satisfied until Clear sig. resets it.
    if (cell.PARAM[0] != 0) {
        bool any = false;
        for (const HN_SIGNAL& s : self.Signals) any = any || s.Received != 0;
        if (!any) return SCRIPT_STAY;
    }
    // A signal or variable number outside its range never branches.
    const HN_SIGNAL* s = CtrlSignal(self, cell.PARAM[2]);
    if (s == nullptr) return SCRIPT_NEXT;
    int32_t right = cell.PARAM[3];
    if (cell.PARAM[5] != 0) {
        const int32_t* v = CtrlLocal(self, cell.PARAM[4]);
        if (v == nullptr) return SCRIPT_NEXT;
        right = *v;
    }
    // The signal's value is the left side and the constant or variable is the right side. For
    // example, code 2 with a value of 5 and a right side of 3 branches.
    return CtrlCompare(cell.PARAM[1], s->Value, right) ? SCRIPT_BRANCH : SCRIPT_NEXT;
}

HN_SCRIPT_RESULT CmdCtrlClearSig(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr) return SCRIPT_NEXT;
    HN_OBJECT& self = *runner.pObject;
    // PARAM[2] set clears only the received flag. Later adds or comparisons then still see the old
    // value.
    const bool keep = cell.PARAM[2] != 0;
    auto clear = [keep](HN_SIGNAL& s) {
        s.Received = 0;
        if (!keep) s.Value = 0;
    };
    // PARAM[0] set clears all sixteen signals; otherwise only signal PARAM[1] is cleared.
    if (cell.PARAM[0] != 0) {
        for (HN_SIGNAL& s : self.Signals) clear(s);
    } else if (HN_SIGNAL* s = CtrlSignal(self, cell.PARAM[1])) {
        clear(*s);  // a signal number outside 0-15 clears nothing
    }
    return SCRIPT_NEXT;
}
