// Small overflow-safe helpers of the game modes: settings in seconds turned into steps, and counters that
// saturate instead of wrapping.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

// seconds x 60 in 64 bits, clamped to 0..INT32_MAX (a negative setting means "at once").
inline int32_t SecondsToSteps(int32_t seconds) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{seconds} * 60, 0, INT32_MAX));
}

// value + add, saturating at the int32 limits.
inline int32_t AddSaturated(int32_t value, int32_t add) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + add, INT32_MIN, INT32_MAX));
}
