// CTRL commands that act on the game around the character: the next stage, destruction, jumps
// between game modes, ending the program and the game speed.
#include <cstdint>

#include "device/kt_device.h"
#include "platform/window/system.h"
#include "project/kt_project.h"
#include "project/kt_script.h"
#include "runtime/player/hn_player.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/world/hn_world.h"

namespace {

// FrameCount that ends any stage by time at once.
constexpr int32_t kEndStageNow = 1 << 24;

void Destruct(HN_SCRIPT& runner) {
    HN_OBJECT& o = *runner.pObject;
    HN_WORLD& w = *runner.pWorld;
    o.MainFlag &= ~MF_CAN_DEFEND;
    o.State |= ST_DESTROYED;
    runner.StartTask(HN_SCRIPT::TASK_DESTROYED, false);
    if (o.DestroyObject != nullptr) {
        if (HN_OBJECT* d = w.SpawnObject(o.DestroyObject, nullptr)) {
            d->Local.x = o.World.x;
            d->Local.y = o.World.y;
            d->World = d->Local;
        }
    }
    if (o.HasState(ST_FORMATION)) w.LeaveFormations(&o);
    if (o.HasState(ST_PLAYER_SHIP)) {
        for (int32_t i = 0; i < w.Players.Count; ++i) {
            HN_PLAYER* p = w.Players[i];
            if (p != nullptr && p->Ship == &o) {
                p->OnShipLost();
                break;
            }
        }
    }
}

// The stage record a jump starts with (the mode handlers pick the screen's stage themselves); false when
// the jump cannot be made (a main-stage jump with an empty stage list, or an unknown number).
bool JumpStage(const KT_PROJECT& project, int32_t to) {
    switch (to) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 8:
            return true;
        case 7:
            return !project.Stages.empty();
        default:
            return false;
    }
}

}  // namespace

HN_SCRIPT_RESULT CmdCtrlNext(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase != PHASE_RUN || runner.pWorld == nullptr) return SCRIPT_NEXT;
    HN_WORLD& w = *runner.pWorld;
    const KT_REF* ref = cell.RefFor(0);
    const KT_MNG* stage = ref != nullptr ? ref->Raw() : nullptr;
    if (stage != nullptr && w.Project != nullptr) {
        const auto& list = w.Project->Stages;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].Raw() == stage) w.NextStage = static_cast<int32_t>(i);
    }
    if (cell.PARAM[2] != 0) w.FrameCount = kEndStageNow;
    return ScriptWaitInstant(task, cell);
}

HN_SCRIPT_RESULT CmdCtrlVarious(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase != PHASE_RUN || runner.pWorld == nullptr || runner.pObject == nullptr) return SCRIPT_NEXT;
    HN_WORLD& w = *runner.pWorld;
    const int32_t action = cell.PARAM[0];
    if (action == 0) {
        Destruct(runner);
    } else if (action == 1) {
        if (plat::System* system = plat::System::Current()) system->Exit();
    } else if (w.Project != nullptr && JumpStage(*w.Project, action)) {
        w.JumpTo = action;
        w.JumpPending = 1;
    }
    return ScriptWaitInstant(task, cell);
}

HN_SCRIPT_RESULT CmdCtrlGameSpd(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER || runner.pWorld == nullptr) return SCRIPT_NEXT;
    static constexpr double kSlow[8] = {0.375, 0.625, 0.75, 0.875, 0.125, 0.25, 1.0 / 3.0, 0.5};
    static constexpr int32_t kFast[4] = {2, 3, 4, 8};
    KT_DEVICE& d = runner.pWorld->Device();
    const int32_t code = static_cast<int16_t>(static_cast<uint16_t>(cell.PARAM[0] & 0xFFFF));
    d.GameSpeed = 1;
    d.FrameAdd = 1.0;
    if (code >= 1 && code <= 4)
        d.GameSpeed = kFast[code - 1];
    else if (code >= -8 && code <= -1)
        d.FrameAdd = kSlow[code + 8];
    return SCRIPT_NEXT;
}
