// Shared pieces of the VAR commands.
#pragma once

#include <cstdint>

class HN_OBJECT;
class HN_WORLD;

// VAR Math: left op right for operators 0 add, 1 subtract, 2 multiply, 3 divide, 4 remainder, 5 shift
// left, 6 arithmetic shift right (both by right & 31), 7 AND, 8 OR, 9 XOR; any other operator gives 0.
// Arithmetic wraps around; division and remainder by 0 give 0; INT32_MIN / -1 gives INT32_MIN and
// INT32_MIN % -1 gives 0.
int32_t VarMath(int32_t op, int32_t left, int32_t right);

// VAR Local item `item` (sub-number `sub`: a signal or gauge number) read into `value`, or written from
// it. Items that need a first player, or a sub-number out of range, leave everything unchanged.
void VarLocalRead(HN_OBJECT& o, HN_WORLD& w, int32_t item, int32_t sub, int32_t& value);
void VarLocalWrite(HN_OBJECT& o, HN_WORLD& w, int32_t item, int32_t sub, int32_t value);
