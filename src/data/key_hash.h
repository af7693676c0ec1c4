#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// KeyHash: the 32-bit name hash of entry keys, node names and file names inside packages.
// It is a CRC-32 (reflected polynomial 0xEDB88320, standard table) with initial value 0 and no
// final inversion, taken over the name's bytes from the LAST byte to the first. It is therefore not
// the usual zlib CRC-32: KeyHash("abc") == 0x27EF2D92. The empty name hashes to 0. Case-sensitive.

namespace keyhash_detail {
constexpr std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        table[i] = c;
    }
    return table;
}
inline constexpr std::array<uint32_t, 256> kTable = MakeTable();
}  // namespace keyhash_detail

constexpr uint32_t KeyHash(std::string_view name) {
    uint32_t crc = 0;
    for (size_t i = name.size(); i > 0; --i) {
        const uint8_t b = static_cast<uint8_t>(name[i - 1]);
        crc = (crc >> 8) ^ keyhash_detail::kTable[(crc ^ b) & 0xFFu];
    }
    return crc;
}

// A null name hashes like the empty name.
constexpr uint32_t KeyHash(const char* name) {
    return name ? KeyHash(std::string_view(name)) : 0u;
}

static_assert(KeyHash("abc") == 0x27EF2D92u);
static_assert(KeyHash("") == 0u);
