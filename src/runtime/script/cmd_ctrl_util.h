// Small helpers shared by the CTRL command files.
#pragma once

#include <cstdint>

#include "runtime/object/hn_object.h"
#include "runtime/world/hn_world.h"

// Comparison codes of CTRL Conditions and Recv sig.: 0 equal, 1 not equal, 2 left > right, 3 left <
// right; any other code never holds.
bool CtrlCompare(int32_t comparison, int32_t left, int32_t right);

// Local variable n of the character, or null for a number outside 0-63.
inline int32_t* CtrlLocal(HN_OBJECT& object, int32_t n) {
    return n >= 0 && n < HN_OBJECT::LOCALS ? &object.Locals[static_cast<size_t>(n)] : nullptr;
}

// Signal n of the character, or null for a number outside 0-15.
inline HN_SIGNAL* CtrlSignal(HN_OBJECT& object, int32_t n) {
    return n >= 0 && n < HN_OBJECT::SIGNALS ? &object.Signals[static_cast<size_t>(n)] : nullptr;
}

// The first player, or null before any player exists.
inline HN_PLAYER* FirstPlayer(const HN_WORLD& w) {
    return w.Players.Count > 0 ? w.Players[0] : nullptr;
}
