// The 16-bit halves of a command parameter. Several commands pack two values into one parameter: the
// low half in bits 0-15 and the high half in bits 16-31, each read as a signed 16-bit number.
#pragma once

#include <cstdint>

inline int32_t ParamLow(int32_t param) {
    return static_cast<int16_t>(static_cast<uint32_t>(param) & 0xFFFFu);
}
inline int32_t ParamHigh(int32_t param) {
    return static_cast<int16_t>(static_cast<uint32_t>(param) >> 16);
}
