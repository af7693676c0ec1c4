// Pad codes 0-18: the values stored for each program button and mouse button, and the mask bit each one
// stands for in the button mask.
#pragma once

#include <cstdint>

// Button mask bits (32 bits). Program button j sets bit j, so buttons 12-15 share their bits with the
// four directions.
namespace kt_mask {
inline constexpr uint32_t kUp = 0x1000;
inline constexpr uint32_t kDown = 0x2000;
inline constexpr uint32_t kLeft = 0x4000;
inline constexpr uint32_t kRight = 0x8000;
inline constexpr uint32_t kUp2 = 0x100000;
inline constexpr uint32_t kDown2 = 0x200000;
inline constexpr uint32_t kLeft2 = 0x400000;
inline constexpr uint32_t kRight2 = 0x800000;
}  // namespace kt_mask

inline constexpr int32_t kPadCodeCount = 19;

// Mask bit of each pad code: 0 none, 1-10 pad buttons 0-9, 11-14 up/down/left/right, 15-18 the
// second directions.
inline constexpr uint32_t kPadCodeBitTable[kPadCodeCount] = {
    0,     0x1,    0x2,    0x4,    0x8,    0x10,     0x20,     0x40,     0x80,     0x100,
    0x200, 0x1000, 0x2000, 0x4000, 0x8000, 0x100000, 0x200000, 0x400000, 0x800000,
};

// The mask bit of a pad code; a code outside 0..18 (from a settings file, say) gives no bit.
constexpr uint32_t PadCodeBits(int32_t code) {
    return code >= 0 && code < kPadCodeCount ? kPadCodeBitTable[code] : 0u;
}
