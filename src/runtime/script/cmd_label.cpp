// LABEL commands (category 2) and the command of empty entries.
#include "project/kt_script.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/world/debug_error.h"

HN_SCRIPT_RESULT CmdNone(HN_SCRIPT&, HN_TASK&, const KT_SCRIPT_LOGIC&) {
    return SCRIPT_NEXT;
}

// Jumps to the first LABEL Out cell (row by row from the top, each row from the left) of the task's sheet
// whose label number equals this cell's; without one the script step stops with a debug error.
HN_SCRIPT_RESULT CmdLabelIn(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    static constexpr uint8_t LABEL = 2, LABEL_OUT = 1;
    if (task.Phase != PHASE_RUN) return SCRIPT_NEXT;
    const int32_t n = runner.TaskIndex(task);
    if (runner.pScript == nullptr || n < 0) return SCRIPT_STOP;
    const int32_t label = cell.PARAM[0];
    // The search stays inside the part of the sheet the task can stand on.
    const KT_SCRIPT_SHEET& sheet = runner.pScript->Sheet[static_cast<size_t>(n)];
    for (int32_t y = 0; y < task.EndY; ++y)
        for (int32_t x = 0; x < task.EndX; ++x) {
            const KT_SCRIPT_LOGIC* c = sheet.CellAt(x, y);
            if (c != nullptr && c->GROUP == LABEL && c->INDEX == LABEL_OUT && c->PARAM[0] == label) {
                task.X = x;
                task.Y = y;
                return SCRIPT_JUMPED;
            }
        }
    // The task number times 65536, OR the label number.
    const int32_t detail =
        static_cast<int32_t>((static_cast<uint32_t>(n) << 16) | static_cast<uint32_t>(label));
    WriteDebugError(DEBUG_ERROR::KIND_LABEL_NOT_FOUND, runner.pScript->GUID, detail, runner.pWorld);
    return SCRIPT_STOP;
}
