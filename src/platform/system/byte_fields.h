#pragma once
// Multi-byte fields of the file formats the platform layer reads itself (BMP and TGA headers, RIFX chunks,
// MP4 box sizes), at any alignment and whatever the host's byte order. The caller has checked that the
// bytes are there.

#include <cstddef>
#include <cstdint>
#include <span>

namespace plat {

inline uint32_t LoadLe16(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
}

inline uint32_t LoadLe32(std::span<const uint8_t> b, size_t at) {
    return LoadLe16(b, at) | LoadLe16(b, at + 2) << 16;
}

/// `bytes` (1 to 8) bytes from `at`, most significant first.
inline uint64_t LoadBe(std::span<const uint8_t> b, size_t at, size_t bytes) {
    uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v = (v << 8) | b[at + i];
    return v;
}

inline void StoreBe32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace plat
