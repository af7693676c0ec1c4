/*
 * Reads, writes and evaluates KT_RANGE, a MODE/MIN/MAX triple. Read and Write move the three
 * integers to and from a node. Evaluate turns them into a float at t, and it touches the generator
 * only in the random mode.
 */
#include "project/kt_range.h"

#include <cmath>

#include "data/kt_node.h"
#include "data/mt19937.h"
#include "project/kt_write_trace.h"

void KT_RANGE::Read(KT_RANGE& range, KT_NODE& node) {
    range.MODE = node.ReadInt("MODE", 0);
    range.MIN = node.ReadInt("MIN", 0);
    range.MAX = node.ReadInt("MAX", 0);
}

void KT_RANGE::Write(const KT_RANGE& range, KT_NODE& node) {
    KtWriteInt(node, "MODE", range.MODE);
    KtWriteInt(node, "MIN", range.MIN);
    KtWriteInt(node, "MAX", range.MAX);
}

float KT_RANGE::Evaluate(const KT_RANGE& range, Mt19937& generator, float t) {
    switch (range.MODE) {
        case 0: {
            if (range.MIN == range.MAX) return static_cast<float>(range.MIN);
            // MIN and MAX may come in either order, and 64-bit values keep high - low from
            // overflowing; MIN 5, MAX 2 gives low 2, span 4, so 2 + r % 4 lies in 2..5.
            const int64_t low = range.MIN < range.MAX ? range.MIN : range.MAX;
            const int64_t high = range.MIN < range.MAX ? range.MAX : range.MIN;
            // The span is at most 2^32 and never 0: the full int32 range takes the output as it is.
            const uint64_t span = static_cast<uint64_t>(high - low) + 1u;
            const uint64_t r = generator.Next();
            return static_cast<float>(low + static_cast<int64_t>(r % span));
        }
        case 1:
            // This is linear interpolation: with MIN 0 and MAX 100, t 0 gives 0, t 0.25 gives 25
            // and t 1 gives 100.
            return static_cast<float>(range.MIN) * (1.0f - t) + static_cast<float>(range.MAX) * t;
        case 2: {
            const float pi = 3.1415927f;
            // The subtraction runs in 64 bits before the float conversion, so MAX - MIN cannot
            // overflow int32.
            const float difference = static_cast<float>(static_cast<int64_t>(range.MAX) - range.MIN);
            // The curve starts and ends at the midpoint; with MIN 0 and MAX 100, t 0, 0.25, 0.5,
            // 0.75 and 1 give 50, 0, 50, 100 and 50.
            return (std::sin(t * pi * 2.0f - pi) + 1.0f) * 0.5f * difference + static_cast<float>(range.MIN);
        }
        default:
            return 0.0f;
    }
}
