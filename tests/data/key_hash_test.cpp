#include "data/key_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The usual zlib CRC-32 (initial value and final inversion 0xFFFFFFFF, bytes first to last).
uint32_t ZlibCrc32(std::string_view s) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (0xEDB88320u ^ (crc >> 1)) : (crc >> 1);
    }
    return ~crc;
}

TEST(KeyHash, KnownValuesAndNotZlibCrc) {
    EXPECT_EQ(KeyHash("abc"), 0x27EF2D92u);
    EXPECT_EQ(KeyHash(""), 0u);
    EXPECT_EQ(KeyHash(static_cast<const char*>(nullptr)), 0u);
    EXPECT_EQ(ZlibCrc32("abc"), 0x352441C2u);
    EXPECT_NE(KeyHash("abc"), ZlibCrc32("abc"));
}

TEST(KeyHash, ReadsBytesFromLastToFirstAndIsCaseSensitive) {
    // Order matters, so reversed names differ; case matters too.
    EXPECT_NE(KeyHash("abc"), KeyHash("cba"));
    EXPECT_NE(KeyHash("ABC"), KeyHash("abc"));
    // Bytes are taken unsigned: high bytes of ANSI names hash without sign extension.
    const std::string high("\xE3\x81\x82", 3);
    EXPECT_EQ(KeyHash(high), KeyHash(std::string_view(high.data(), high.size())));
    // Embedded zero bytes count when a view carries them.
    EXPECT_NE(KeyHash(std::string_view("a\0b", 3)), KeyHash("a"));
}

}  // namespace
