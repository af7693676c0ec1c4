// CTRL Menu and the menu mover. The items are the character's children in child slots 0, 1, 2, ...;
// each takes part through its menu task (task 12) and learns its part through its signal 0:
// 1 focused, 2 unfocused, 3 chosen, 4 not chosen (or cancelled). When every item's menu task has
// ended, the menu character's own signal 0 holds the chosen item (-1 after a cancel).
#include <cstdint>

#include "device/kt_pad_codes.h"
#include "project/kt_script.h"
#include "runtime/script/cmd_ctrl_util.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/world/hn_world.h"

namespace {

constexpr uint32_t kUp = 0x1000, kDown = 0x2000, kLeft = 0x4000, kRight = 0x8000;

KT_MNG* Sound(const KT_SCRIPT_LOGIC& cell, int32_t param) {
    const KT_REF* ref = cell.RefFor(param);
    return ref != nullptr ? ref->Raw() : nullptr;
}

void SetSignal0(HN_OBJECT* o, int32_t value) {
    if (o == nullptr) return;
    o->Signals[0].Received = 1;
    o->Signals[0].Value = value;
}

// The child in slot `slot`, or null (a slot outside 0-15, an empty slot or a child that is gone).
HN_OBJECT* ChildAt(const HN_WORLD& w, const HN_OBJECT& o, int32_t slot) {
    if (slot < 0 || slot >= HN_OBJECT::CHILD_SLOTS) return nullptr;
    return w.FindBySerial(o.ChildSlots[static_cast<size_t>(slot)]);
}

bool IsItem(const HN_OBJECT* child) {
    return child != nullptr && child->Script.HasScript();
}

void PlaySound(HN_WORLD& w, KT_MNG* sound) {
    if (sound != nullptr) w.PlaySe(sound);
}

}  // namespace

HN_SCRIPT_RESULT CmdCtrlMenu(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    HN_MENU_STATE& m = runner.Menu;
    if (task.Phase == PHASE_RUN) return ScriptWaitMover(task, cell, m.Active != 0);
    if (task.Phase != PHASE_ENTER) return SCRIPT_NEXT;
    m.Active = 1;
    m.Counter = m.Frames = 0;
    m.State = 0;
    m.Cursor = 0;
    m.Cancel = cell.PARAM[0];
    m.LeftRight = cell.PARAM[1];
    m.CursorSe = Sound(cell, 2);
    m.DecideSe = Sound(cell, 4);
    m.CancelSe = Sound(cell, 6);
    m.SystemMode = cell.PARAM[8];
    return SCRIPT_NEXT;
}

void StepMenu(HN_SCRIPT& runner) {
    HN_MENU_STATE& m = runner.Menu;
    if (runner.pWorld == nullptr || runner.pObject == nullptr) {
        m.Active = 0;
        return;
    }
    HN_WORLD& w = *runner.pWorld;
    HN_OBJECT& self = *runner.pObject;
    int32_t items = 0, waiting = 0;
    for (int32_t slot = 0; slot < HN_OBJECT::CHILD_SLOTS; ++slot) {
        HN_OBJECT* child = ChildAt(w, self, slot);
        if (!IsItem(child)) continue;
        ++items;
        if (child->Script.Tasks[HN_SCRIPT::TASK_MENU].Active != 0) ++waiting;
    }
    switch (m.State) {
        case 0:
            if (waiting == items) {
                SetSignal0(ChildAt(w, self, m.Cursor), 1);
                m.State = 1;
            }
            break;
        case 1: {
            const uint32_t t = w.Pressed;
            const int32_t old = m.Cursor;
            // Without items the cursor has nowhere to go and stays.
            if (waiting > 0) {
                if ((t & kUp) != 0 || (m.LeftRight != 0 && (t & kLeft) != 0))
                    m.Cursor = m.Cursor <= 0 ? waiting - 1 : m.Cursor - 1;
                else if ((t & kDown) != 0 || (m.LeftRight != 0 && (t & kRight) != 0))
                    m.Cursor = m.Cursor >= waiting - 1 ? 0 : m.Cursor + 1;
            }
            if (m.Cursor != old) {
                SetSignal0(ChildAt(w, self, old), 2);
                SetSignal0(ChildAt(w, self, m.Cursor), 1);
                PlaySound(w, m.CursorSe);
            }
            if ((t & PadCodeBits(1)) != 0) {
                int32_t count = 0;
                for (int32_t slot = 0; slot < HN_OBJECT::CHILD_SLOTS; ++slot) {
                    HN_OBJECT* child = ChildAt(w, self, slot);
                    if (!IsItem(child)) continue;
                    SetSignal0(child, count == m.Cursor ? 3 : 4);
                    ++count;
                }
                PlaySound(w, m.DecideSe);
                m.State = 2;
            } else if (m.Cancel != 0 && (t & PadCodeBits(2)) != 0) {
                for (int32_t slot = 0; slot < HN_OBJECT::CHILD_SLOTS; ++slot) {
                    HN_OBJECT* child = ChildAt(w, self, slot);
                    if (IsItem(child)) SetSignal0(child, 4);
                }
                PlaySound(w, m.CancelSe);
                m.Cursor = -1;
                m.State = 2;
            }
            break;
        }
        case 2:
            if (waiting == 0) {
                SetSignal0(&self, m.Cursor);
                // A cancelled menu chose no player: the selected player stays as it was.
                if (m.SystemMode == 1 && m.Cursor >= 0) w.PlayerType = m.Cursor;
                m.State = 3;
            }
            break;
        default:
            m.Active = 0;
            break;
    }
}
