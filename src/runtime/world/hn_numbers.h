// The runtime's number helpers, one home each: angle units and radians, saturating and wrapping
// conversions to int32, and game-time helpers.
//
// Angles are stored in angle units, 65536 to a turn. Every conversion below keeps the exact float or
// double arithmetic the game has always used (replays depend on it): dividing or multiplying by a power
// of two is exact, so `units * kUnitsToRadiansF` equals `units * 2pi / 65536` bit for bit.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

inline constexpr int32_t kAngleUnitsPerTurn = 65536;

inline constexpr float kPiF = std::numbers::pi_v<float>;
inline constexpr double kPi = std::numbers::pi;
inline constexpr float kTwoPiF = 2.0f * kPiF;

// Single precision, for the character and barrage paths.
inline constexpr float kUnitsToRadiansF = kTwoPiF / 65536.0f;
inline constexpr float kRadiansToUnitsF = 10430.378f;  // 65536 / 2 pi, as the movers round it
inline constexpr float kDegreesToUnitsF = 182.04445f;  // 65536 / 360
// Double precision, for the player's weapon geometry.
inline constexpr double kUnitsToRadians = 2.0 * kPi / 65536.0;
inline constexpr double kRadiansToUnits = 65536.0 / (2.0 * kPi);

inline float UnitsToRadians(float units) {
    return units * kUnitsToRadiansF;
}
inline double UnitsToRadians(double units) {
    return units * kUnitsToRadians;
}

// A 64-bit value held to the int32 range.
inline int32_t SaturateToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A 64-bit value kept modulo 2^32, as 32-bit script arithmetic wraps.
inline int32_t WrapToInt32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// trunc(v) as int32: NaN gives 0, values beyond the int32 range are held at its ends.
inline int32_t TruncToInt32(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;  // the largest float below 2^31
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// value + add, saturating at the int32 limits.
inline int32_t AddSaturated(int32_t value, int32_t add) {
    return SaturateToInt32(int64_t{value} + add);
}

// seconds x 60 in 64 bits, clamped to 0..INT32_MAX (a negative setting means "at once").
inline int32_t SecondsToSteps(int32_t seconds) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{seconds} * 60, 0, INT32_MAX));
}
