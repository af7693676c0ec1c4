// The one debug error record of the runtime: the last error the script runner or the character pools
// met. Nothing in the program reads or shows it; tests and debuggers do.
#pragma once

#include <cstdint>

class HN_WORLD;

struct DEBUG_ERROR {
    static constexpr int32_t KIND_RUNAWAY_TASK = 0;
    static constexpr int32_t KIND_LABEL_NOT_FOUND = 1;
    static constexpr int32_t KIND_POOL_FULL = 2;  // the 'Important' pool refused a character

    int32_t RecordId = 0;
    int32_t Detail = 0;
    int32_t FrameTime = 0;
    const HN_WORLD* World = nullptr;
    int32_t Kind = 0;
    int32_t Count = 0;  // how many errors were written (0: none yet)
};

extern DEBUG_ERROR DebugError;

void WriteDebugError(int32_t kind, int32_t recordId, int32_t detail, const HN_WORLD* world);
