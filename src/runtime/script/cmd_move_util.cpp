/*
 * Helpers shared by the MOVE commands. MoverResult turns a mover's Active flag into the run call's
 * wait, and BeginMoverStep opens each step, advancing the mover's counter. The angle helpers
 * convert between degrees, radians and 16-bit angle units. FindTarget resolves targets, and
 * RandomBetween draws from the project's first generator.
 */
#include "runtime/script/cmd_move_util.h"

#include <cmath>

#include "data/mt19937.h"
#include "project/kt_project.h"
#include "runtime/object/hn_object.h"
#include "runtime/object/hn_transform.h"
#include "runtime/world/hn_world.h"

namespace hn_move {

HN_OBJECT* BeginMoverStep(HN_SCRIPT& runner, HN_MOVER& mover) {
    if (runner.pObject == nullptr) {
        mover.Active = 0;
        return nullptr;
    }
    ++mover.Counter;
    return runner.pObject;
}

HN_SCRIPT_RESULT MoverResult(HN_TASK& task, const KT_SCRIPT_LOGIC& cell, bool active) {
    if (task.Phase == PHASE_RUN) return ScriptWaitMover(task, cell, active);
    return SCRIPT_NEXT;
}

int32_t Degrees(int64_t degrees) {
    // Truncates toward zero, so 90 gives 16384 and -90 gives -16384. Going through unsigned 64 and
    // 32 bits wraps large inputs.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(degrees * 65536 / 360)));
}

int32_t VelocityDirection(float vx, float vy) {
    return HnDirection(vx, vy);
}

int32_t DirectionTo(float px, float py, float qx, float qy) {
    // A target straight toward +y gives 0.
    return -TruncToInt32(std::atan2(qx - px, qy - py) * kRadiansToUnitsF);
}

float Length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

HN_OBJECT* FindTarget(HN_OBJECT& object, int32_t kind, int32_t child) {
    if (kind < RELATED_SHIP || kind > RELATED_CHILD) return nullptr;
    return object.FindRelated(kind, child);
}

Mt19937* GameRandom(HN_SCRIPT& runner) {
    if (runner.pWorld == nullptr || runner.pWorld->Project == nullptr) return nullptr;
    return &runner.pWorld->Project->Random[0];
}

int32_t RandomBetween(HN_SCRIPT& runner, int32_t a, int32_t b) {
    if (a == b) return a;
    const int64_t lo = a < b ? a : b, hi = a < b ? b : a;
    Mt19937* random = GameRandom(runner);
    if (random == nullptr) return static_cast<int32_t>(lo);
    const uint64_t width = static_cast<uint64_t>(hi - lo) + 1;
    // Example: a = 5 and b = 2 give lo 2 and width 4, so the result lies in 2..5.
    return static_cast<int32_t>(lo + static_cast<int64_t>(random->Next() % width));
}

}  // namespace hn_move
