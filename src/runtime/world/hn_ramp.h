// "Change over N frames", one home for the scroll transitions, the fades and the movers: a counter that
// steps towards a frame count, its progress, and the easing curves applied to it.
#pragma once

#include <cstdint>

// counter / frames; a change without frames (0 or below) is complete, 1.
float RampProgress(int32_t counter, int32_t frames);
// One step of a change's counter (never past the largest count).
void RampAdvance(int32_t& counter);

// Easing methods 1-6 as the scripts and scroll controllers number them; any other method is linear.
enum HN_EASE : int32_t {
    EASE_LINEAR = 0,
    EASE_SLOW_START = 1,
    EASE_SLOW_START_SQUARED = 2,
    EASE_SLOW_END = 3,
    EASE_SLOW_END_SQUARED = 4,
    EASE_SLOW_BOTH = 5,
    EASE_SLOW_BOTH_STEEP = 6,
};
// The eased value of progress t in 0..1 (single precision, so that every run eases the same way).
float HnEase(int32_t method, float t);
