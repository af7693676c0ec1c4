/*
 * Overwrites the single global error record with each new error, so only the latest survives, and
 * counts every write.
 */
#include "runtime/world/debug_error.h"

DEBUG_ERROR DebugError;

void WriteDebugError(int32_t kind, int32_t recordId, int32_t detail, const HN_WORLD* world) {
    DebugError.Kind = kind;
    DebugError.RecordId = recordId;
    DebugError.Detail = detail;
    DebugError.World = world;
    DebugError.FrameTime = 0;
    ++DebugError.Count;
}
