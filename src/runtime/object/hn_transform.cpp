#include "runtime/object/hn_transform.h"

#include <cmath>

int32_t HnDirection(float dx, float dy) {
    const double a = std::atan2(static_cast<double>(-dy), static_cast<double>(-dx)) * 10430.378;
    return 16384 + static_cast<int32_t>(a);  // |a| <= 32768: always representable
}
