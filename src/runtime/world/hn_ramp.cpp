/*
 * Computes a change's progress as counter over frames, steps a counter without overflowing, and
 * maps progress t to an eased value using sine-based curves in single precision.
 */
#include "runtime/world/hn_ramp.h"

#include <climits>
#include <cmath>

#include "runtime/world/hn_numbers.h"

float RampProgress(int32_t counter, int32_t frames) {
    // Guards the division: a change with frames 0 reports 1, finished, whatever the counter.
    if (frames <= 0) return 1.0f;
    return static_cast<float>(counter) / static_cast<float>(frames);
}

void RampAdvance(int32_t& counter) {
    if (counter < INT32_MAX) ++counter;
}

float HnEase(int32_t method, float t) {
    constexpr float kHalfPiF = kPiF / 2.0f;
    switch (method) {
        case EASE_SLOW_START:
            return 1.0f - std::sin((1.0f - t) * kHalfPiF);
        case EASE_SLOW_START_SQUARED: {
            const float c = 1.0f - std::sin((1.0f - t) * kHalfPiF);
            return c * c;
        }
        case EASE_SLOW_END:
            return std::sin(t * kHalfPiF);
        case EASE_SLOW_END_SQUARED: {
            const float d = 1.0f - std::sin(t * kHalfPiF);
            return 1.0f - d * d;
        }
        case EASE_SLOW_BOTH:
            // The derivative 1 - cos(2πt) is zero at t = 0 and t = 1, so the curve starts and ends
            // slowly; at t = 0.5 the sine term is 0, giving 0.5.
            return t - std::sin(kTwoPiF * t) / kTwoPiF;
        case EASE_SLOW_BOTH_STEEP: {
            const float c = t - std::sin(kTwoPiF * t) / kTwoPiF;
            const float u = 2.0f * c - 1.0f;
            const float d = 1.0f - std::fabs(u);
            return (1.0f - d * d) * (u > 0.0f ? 1.0f : -1.0f) * 0.5f + 0.5f;
        }
        default:
            return t;
    }
}
