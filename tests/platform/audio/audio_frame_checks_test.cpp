#include "platform/audio/audio_frame_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "support/file_bytes.h"

namespace frame_checks_test {

// The first frame lame -p writes for 20 ms of mono at 44.1 kHz (no info frame): MPEG-1 Layer III, 64 kbit/s,
// a CRC over header bytes 2-3 and the 17 bytes of side information.
TEST(AudioFrameChecks, CrcGuardsHeaderAndSideInformationOnly) {
    const std::vector<uint8_t> file =
        testsupport::ReadBytes((std::filesystem::path(TESS_TEST_DATA_DIR) / ".." / "fuzz" / "corpus" /
                                "sound" / "lame-crc-notag-20ms-44k-mono.mp3")
                                   .string());
    ASSERT_GE(file.size(), 208u);
    const std::vector<uint8_t> frame(file.begin(), file.begin() + 208);
    ASSERT_EQ(frame[1], 0xFA);  // MPEG-1 Layer III with a CRC
    const plat::MpegFrameLayout layout{
        .layer = 3, .mpeg1 = true, .crc = true, .mode = 3, .rate = 44100, .bitrate = 64000, .length = 208};
    EXPECT_TRUE(plat::MpegFrameCrcMatches(frame, layout));
    const struct {
        size_t byte;
        bool matches;
    } flips[] = {
        {2, false},       // header: bitrate, rate, padding
        {3, false},       // header: mode
        {4, false},       // the CRC itself
        {6, false},       // first byte of side information
        {6 + 16, false},  // last byte of side information
        {6 + 17, true},   // main data is not guarded
        {0, true},        // nor the sync
    };
    for (const auto& f : flips) {
        SCOPED_TRACE(f.byte);
        std::vector<uint8_t> changed = frame;
        changed[f.byte] ^= 0x10;
        EXPECT_EQ(plat::MpegFrameCrcMatches(changed, layout), f.matches);
    }
    // A frame cut before the end of its guarded bits cannot match; one without a CRC has none to miss.
    EXPECT_FALSE(plat::MpegFrameCrcMatches(std::span(frame).first(6 + 16), layout));
    EXPECT_FALSE(plat::MpegFrameCrcMatches(std::span(frame).first(3), layout));
    plat::MpegFrameLayout unprotected = layout;
    unprotected.crc = false;
    std::vector<uint8_t> changed = frame;
    changed[6] ^= 0x10;
    EXPECT_TRUE(plat::MpegFrameCrcMatches(changed, unprotected));
}

}  // namespace frame_checks_test
