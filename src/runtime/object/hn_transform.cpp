#include "runtime/object/hn_transform.h"

#include <cmath>

int32_t HnDirection(float dx, float dy) {
    // A step that is not a number (between positions that overflowed to infinity) has no direction:
    // it counts as standing still, and no NaN reaches the conversion below.
    if (std::isnan(dx) || std::isnan(dy)) dx = dy = 0.0f;
    const double a = std::atan2(static_cast<double>(-dy), static_cast<double>(-dx)) * 10430.378;
    return 16384 + static_cast<int32_t>(a);  // |a| <= 32768: always representable
}
