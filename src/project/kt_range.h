// A ranged value {MODE, MIN, MAX} stored as a child node, evaluated at t in 0..1.
#pragma once

#include <cstdint>

class KT_NODE;
class Mt19937;

struct KT_RANGE {
    int32_t MODE = 0;
    int32_t MIN = 0;
    int32_t MAX = 0;

    // MODE, MIN, MAX, each 0 when missing.
    static void Read(KT_RANGE& range, KT_NODE& node);
    // MODE, MIN, MAX as traced integers.
    static void Write(const KT_RANGE& range, KT_NODE& node);
    // MODE 0: uniform integer between MIN and MAX inclusive (either order; the generator advances once,
    // not at all when they are equal); 1: MIN x (1 - t) + MAX x t; 2: MIN + (MAX - MIN) x
    // (sin(2 pi t - pi) + 1) / 2; any other MODE: 0.
    static float Evaluate(const KT_RANGE& range, Mt19937& generator, float t);
};
