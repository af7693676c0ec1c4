#include "runtime/script/hn_script.h"

#include <algorithm>
#include <bit>

#include "data/debug.h"
#include "project/kt_script.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/script/hn_script_table.h"
#include "runtime/world/debug_error.h"

void HN_SCRIPT::Attach(HN_OBJECT* object, HN_WORLD* world, const KT_SCRIPT* script) {
    pObject = object;
    pWorld = world;
    pScript = script;
    ClearTasks();
    StartTask(TASK_MAIN, false);
}

void HN_SCRIPT::ClearTasks() {
    for (HN_TASK& task : Tasks) task = HN_TASK{};
    MaybeActive = 0;
}

void HN_SCRIPT::Release() {
    for (HN_TASK& task : Tasks) task.Active = 0;
    for (auto& transition : EffectTransition) transition.reset();
    BarrageId = 0;
}

HN_TASK* HN_SCRIPT::Task(int32_t n) {
    return n >= 0 && n < TASKS ? &Tasks[static_cast<size_t>(n)] : nullptr;
}

int32_t HN_SCRIPT::TaskIndex(const HN_TASK& task) const {
    for (int32_t n = 0; n < TASKS; ++n)
        if (&Tasks[static_cast<size_t>(n)] == &task) return n;
    return -1;
}

void HN_SCRIPT::StartTask(int32_t n, bool keepPosition) {
    HN_TASK* task = Task(n);
    if (pScript == nullptr || task == nullptr) return;
    task->Active = 1;
    MaybeActive |= 1u << n;
    task->Phase = PHASE_ENTER;
    task->Wait = 0;
    if (keepPosition && task->pLogic != nullptr) return;
    const KT_SCRIPT_GATE& gate = pScript->Gate[static_cast<size_t>(n)];
    const KT_SCRIPT_SHEET& sheet = pScript->Sheet[static_cast<size_t>(n)];
    // The task's position fields are eight bits: a gate beyond them cannot be held, so the task stays
    // off. A larger sheet is cut to its first 127 columns and rows (the task wraps to its gate there).
    if (!gate.HasCell() || gate.X > MAX_SHEET_SIZE - 1 || gate.Y > MAX_SHEET_SIZE - 1) {
        task->Active = 0;
        return;
    }
    task->X = gate.X;
    task->Y = gate.Y;
    task->StartX = static_cast<int8_t>(gate.X);
    task->StartY = static_cast<int8_t>(gate.Y);
    task->EndX = static_cast<int8_t>(std::clamp(sheet.SIZEX, 0, MAX_SHEET_SIZE));
    task->EndY = static_cast<int8_t>(std::clamp(sheet.SIZEY, 0, MAX_SHEET_SIZE));
    task->pFormation = nullptr;
}

HN_CMD HN_SCRIPT::Command(const KT_SCRIPT_LOGIC& cell) const {
    return ScriptCommandFor(pTable != nullptr ? *pTable : ScriptCommandTable, cell.GROUP, cell.INDEX);
}

bool HN_SCRIPT::Run() {
    if (pObject == nullptr || pWorld == nullptr || pScript == nullptr) return false;
    // Tasks in order 0-15, each checked when its turn comes: a task may start a later one (which then runs
    // in this step) or stop one, so the mask is read anew every time.
    for (int32_t n = 0; n < TASKS; ++n) {
        const uint32_t ahead = MaybeActive >> n;
        if (ahead == 0) break;
        n += std::countr_zero(ahead);
        if (Tasks[static_cast<size_t>(n)].Active == 0) {
            MaybeActive &= ~(1u << n);
            continue;
        }
        switch (RunTask(n)) {
            case TaskEnd::Stop:
                return true;
            case TaskEnd::Runaway:
                return false;
            case TaskEnd::Yield:
                break;
        }
    }
    StepMovers();
    return false;
}

namespace {

// The direction a task leaves `cell` in: an empty cell always passes it downward, and a direction the
// runner does not know keeps the task on the cell like "none".
uint8_t OutDir(const KT_SCRIPT_LOGIC& cell) {
    if (cell.GROUP == 0) return DIR_DOWN;
    return cell.OUTDIR == DIR_DOWN || cell.OUTDIR == DIR_RIGHT ? cell.OUTDIR : static_cast<uint8_t>(DIR_NONE);
}

// Moves the task out of `cell` after a done result; off the bottom or the right edge it returns to the
// gate.
void MoveOn(HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    const uint8_t dir = OutDir(cell);
    if (dir == DIR_DOWN) ++task.Y;
    if (dir == DIR_RIGHT) ++task.X;
    if (task.X >= task.EndX || task.Y >= task.EndY) {
        task.X = task.StartX;
        task.Y = task.StartY;
    }
}

}  // namespace

HN_SCRIPT::TaskEnd HN_SCRIPT::RunTask(int32_t n) {
    HN_TASK& task = Tasks[static_cast<size_t>(n)];
    const KT_SCRIPT_SHEET& sheet = pScript->Sheet[static_cast<size_t>(n)];
    int32_t budget = BUDGET;
    for (;;) {
        if (--budget <= 0) {
            WriteDebugError(DEBUG_ERROR::KIND_RUNAWAY_TASK, pScript->GUID, n, pWorld);
            return TaskEnd::Runaway;
        }
        // Only a gate outside the sheet or a jump there can put the task off its cells; the task then
        // stops (it can be started again at its gate) instead of reading outside the sheet.
        const KT_SCRIPT_LOGIC* cell =
            task.X < task.EndX && task.Y < task.EndY ? sheet.CellAt(task.X, task.Y) : nullptr;
        ASSERT(cell != nullptr);
        if (cell == nullptr) {
            task.Active = 0;
            task.pLogic = nullptr;
            task.Phase = PHASE_ENTER;
            return TaskEnd::Yield;
        }
        task.pLogic = cell;
        const HN_CMD cmd = Command(*cell);

        if (task.Phase == PHASE_ENTER) {
            task.Wait = cell->FRAME;
            cmd(*this, task, *cell);
            task.Phase = PHASE_RUN;
        }
        bool goOn = false;
        if (task.Phase == PHASE_RUN) {
            const int32_t result = cmd(*this, task, *cell);
            switch (result) {
                case SCRIPT_STOP:
                    // The leave call comes at the task's next activation.
                    task.Phase = PHASE_LEAVE;
                    return TaskEnd::Stop;
                case SCRIPT_DONE:
                    task.Phase = PHASE_LEAVE;
                    MoveOn(task, *cell);
                    break;
                case SCRIPT_STAY:
                    return TaskEnd::Yield;
                case SCRIPT_NEXT:
                    task.Phase = PHASE_LEAVE;
                    if (OutDir(*cell) != DIR_NONE) {
                        MoveOn(task, *cell);
                        goOn = true;
                    }
                    break;
                case SCRIPT_BRANCH:
                    task.Phase = PHASE_LEAVE;
                    ++task.X;
                    if (task.X >= task.EndX) {
                        task.X = task.StartX;
                        task.Y = task.StartY;
                    }
                    goOn = true;
                    break;
                case SCRIPT_JUMPED:
                    task.Phase = PHASE_LEAVE;
                    goOn = true;
                    break;
                default:
                    goOn = true;  // the same cell runs again at once
                    break;
            }
        }
        if (task.Phase == PHASE_LEAVE) {
            cmd(*this, task, *cell);
            task.Phase = PHASE_ENTER;
        }
        if (!goOn) return TaskEnd::Yield;
    }
}

void HN_SCRIPT::StepMovers() {
    if (MoveXY.Active) StepMoveXY(*this);
    if (Polar.Active) StepPolar(*this);
    if (Orbit.Active) StepOrbit(*this);
    if (Homing.Active) StepHoming(*this);
    if (Scaling.Active) StepScaling(*this);
    if (Rotate.Active) StepRotate(*this);
    if (Speed.Active) StepSpeed(*this);
    if (Path.Active) StepPath(*this);
    if (Shot.Active) StepShot(*this);
    if (Flash.Active) StepFlash(*this);
    if (Menu.Active) StepMenu(*this);
    if (Shake.Active) StepShake(*this);
    if (ColorFade.Active) StepColorFade(*this, ColorFade, false);
    if (SystemColorFade.Active) StepColorFade(*this, SystemColorFade, true);
    for (auto& transition : EffectTransition)
        if (transition && transition->Active) StepEffectTransition(*this, *transition);
}

// ---- Wait rules ----

HN_SCRIPT_RESULT ScriptFrameWait(HN_TASK& task) {
    // Saturating: a wait counter at its lowest value is already done and must not wrap.
    if (task.Wait > INT32_MIN) --task.Wait;
    return task.Wait >= 0 ? SCRIPT_STAY : SCRIPT_NEXT;
}

HN_SCRIPT_RESULT ScriptWaitInstant(HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    switch (cell.WAIT) {
        case WAIT_NONE:
        case WAIT_COMPLETED:
            return SCRIPT_NEXT;
        case WAIT_FRAMES:
            return ScriptFrameWait(task);
        default:
            return SCRIPT_STAY;
    }
}

HN_SCRIPT_RESULT ScriptWaitMover(HN_TASK& task, const KT_SCRIPT_LOGIC& cell, bool moverActive) {
    switch (cell.WAIT) {
        case WAIT_NONE:
            return SCRIPT_NEXT;
        case WAIT_COMPLETED:
            return moverActive ? SCRIPT_STAY : SCRIPT_NEXT;
        case WAIT_FRAMES:
            return ScriptFrameWait(task);
        default:
            return SCRIPT_STAY;
    }
}

HN_SCRIPT_RESULT ScriptWaitNop(HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    switch (cell.WAIT) {
        case WAIT_NONE:
            return SCRIPT_NEXT;
        case WAIT_FRAMES:
            return ScriptFrameWait(task);
        default:
            return SCRIPT_STAY;
    }
}
