// Shared arithmetic of the MOVE commands: angle conversions, easing, safe float-to-int and target lookup.
// Everything is single precision so that every run of the same input moves characters the same way.
#pragma once

#include <cstdint>

#include "runtime/script/hn_script.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_ramp.h"

class HN_OBJECT;
class Mt19937;

namespace hn_move {

// Whole degrees to angle units (d x 65536 / 360, truncated toward zero), kept modulo 2^32.
int32_t Degrees(int64_t degrees);
// The angle value with its upper 16 bits cleared.
inline int32_t Low16(int64_t angle) {
    return static_cast<int32_t>(static_cast<uint64_t>(angle) & 0xFFFFu);
}
// Direction of a velocity (16384 + trunc(atan2(-vy, -vx) x 10430.378)).
int32_t VelocityDirection(float vx, float vy);
// Direction from point (px, py) to point (qx, qy): -trunc(atan2(qx - px, qy - py) x 10430.378).
int32_t DirectionTo(float px, float py, float qx, float qy);
float Length(float x, float y);
// Target of kind 0 player, 1 parent, 2 child `child`; anything else (or not found) null.
HN_OBJECT* FindTarget(HN_OBJECT& object, int32_t kind, int32_t child);
// The result of the run and leave calls of a command that starts a mover: run waits while the mover
// is active (by the cell's wait mode); leave is done.
HN_SCRIPT_RESULT MoverResult(HN_TASK& task, const KT_SCRIPT_LOGIC& cell, bool active);
// Starts one step of a mover: null, with the mover switched off, when the runner has no character;
// otherwise the mover's counter advances and the runner's character is returned.
HN_OBJECT* BeginMoverStep(HN_SCRIPT& runner, HN_MOVER& mover);
// The project's game generator, or null without a project.
Mt19937* GameRandom(HN_SCRIPT& runner);
// A whole number between a and b, both included and in either order, from the game generator
// (Mt19937::Next modulo the width, added to the smaller bound; the width is taken in 64 bits, so the
// full int32 range works). Equal ends draw nothing; without a generator the smaller bound.
int32_t RandomBetween(HN_SCRIPT& runner, int32_t a, int32_t b);

}  // namespace hn_move
