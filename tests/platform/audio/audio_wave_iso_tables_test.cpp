// What an MP4, M4A or QuickTime effect may declare of its samples: FFmpeg builds its whole index while it
// opens the file, so a small file claiming millions of samples held the game for seconds and took hundreds
// of megabytes. Such a file is refused whole with one line, before FFmpeg reads it; real layouts play.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/iso_sample_tables.h"
#include "platform/audio/mp4_remux.h"
#include "platform/audio/mp4_with_video.h"
#include "platform/audio/wave.h"
#include "sound_file_writer.h"
#include "support/file_bytes.h"
#include "support/log_capture.h"

namespace iso_tables_test {

using Bytes = std::vector<uint8_t>;
using platformtest::FindBox;

// One second of a 440 Hz tone, mono AAC at 44.1 kHz, as FFmpeg's MP4 muxer writes it (movie box last).
Bytes ToneM4a() {
    std::vector<float> s(44100);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] =
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / 44100));
    return EncodeSoundFile(SoundFileKind::AacM4a, s, 1, 44100);
}

void PutBe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

uint32_t Be32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}

// `file` with the 32-bit field `offset` bytes into the first box named `type` (from its size field) set.
Bytes Patched(Bytes file, const char* type, size_t offset, uint32_t value) {
    const size_t at = FindBox(file, type);
    if (at == std::string::npos || at + offset + 4 > file.size()) return {};
    PutBe32(file, at + offset, value);
    return file;
}

TEST(IsoSampleTables, RealLayoutsPlayWhole) {
    const Bytes plain = ToneM4a();
    ASSERT_FALSE(plain.empty());
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"movie box at the end", plain},
        {"movie box first (faststart)", platformtest::MovieBoxFirst(plain)},
        {"M4A", platformtest::RemuxMp4(plain, {"ipod", "", 1})},
        {"QuickTime", platformtest::RemuxMp4(plain, {"mov", "", 1})},
        {"fragmented", platformtest::RemuxMp4(plain, {"mp4", "frag_keyframe+empty_moov", 1})},
        {"fragmented, offsets from each fragment",
         platformtest::RemuxMp4(plain, {"mp4", "frag_keyframe+empty_moov+default_base_moof", 1})},
        {"three audio tracks", platformtest::RemuxMp4(plain, {"mp4", "", 3})},
        {"three fragmented audio tracks",
         platformtest::RemuxMp4(plain, {"mp4", "frag_keyframe+empty_moov", 3})},
        {"a video track first", platformtest::Mp4WithVideoAndTone(440.0, 1.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        EXPECT_EQ(plat::CheckIsoSampleTables(c.bytes), "");
        testsupport::LogCapture log;
        const plat::Wave w = plat::Wave::FromMemory(c.bytes.data(), c.bytes.size(), "se/tone.m4a");
        EXPECT_EQ(w.Error(), "");
        // A fragmented file carries no edit list: the encoder's priming and last frame's padding stay.
        EXPECT_GE(w.Frames(), 44100u - 1100u);
        EXPECT_LE(w.Frames(), 44100u + 2048u);
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    }
}

TEST(IsoSampleTables, ClaimsBeyondTheFileAreRefusedWithOneLine) {
    const Bytes plain = ToneM4a();
    const Bytes fragmented = platformtest::RemuxMp4(plain, {"mp4", "frag_keyframe+empty_moov", 1});
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(fragmented.empty());
    const uint32_t k10M = 10000000;
    const size_t stsz = FindBox(plain, "stsz");
    const size_t trun = FindBox(fragmented, "trun");
    ASSERT_NE(stsz, std::string::npos);
    ASSERT_NE(trun, std::string::npos);
    // Three tracks whose samples are each declared one byte long, each as many as half the file's bytes:
    // every track fits the file, all three do not.
    Bytes threeHalves = platformtest::RemuxMp4(plain, {"mp4", "", 3});
    for (size_t at = FindBox(threeHalves, "stsz"); at != std::string::npos;
         at = FindBox(threeHalves, "stsz", at + 8)) {
        PutBe32(threeHalves, at + 12, 1);
        PutBe32(threeHalves, at + 16, static_cast<uint32_t>(threeHalves.size() / 2));
    }
    // The sample description's codec box renamed into a sample-size table: FFmpeg reads a table wherever
    // it stands.
    Bytes hidden = plain;
    const size_t esds = FindBox(hidden, "esds");
    ASSERT_NE(esds, std::string::npos);
    std::copy_n("stsz", 4, hidden.begin() + static_cast<std::ptrdiff_t>(esds + 4));
    PutBe32(hidden, esds + 8, 0);
    PutBe32(hidden, esds + 12, 0);
    PutBe32(hidden, esds + 16, k10M);
    Bytes compressed = plain;
    std::copy_n("cmov", 4, compressed.begin() + static_cast<std::ptrdiff_t>(FindBox(compressed, "mvhd") + 4));

    const struct {
        const char* name;
        Bytes bytes;
        const char* refusal;
    } cases[] = {
        {"the reproducer: ten tracks of 10,000,000 samples",
         testsupport::ReadBytes(std::string(TESS_TEST_DATA_DIR) +
                                "/../fuzz/corpus/sound/m4a-10-tracks-of-10m-samples.m4a"),
         "declares 10000000 samples"},
        {"sample sizes for 10,000,000", Patched(plain, "stsz", 16, k10M), "'stsz' declares 10000000 entries"},
        {"10,000,000 samples of one size",
         Patched(Patched(plain, "stsz", 12, Be32(plain, stsz + 20)), "stsz", 16, k10M),
         "'stsz' declares 10000000 samples of"},
        {"a time table of 10,000,000 samples", Patched(plain, "stts", 16, k10M),
         "'stts' declares 10000000 samples"},
        {"chunks of 10,000,000 samples", Patched(plain, "stsc", 20, k10M),
         "'stsc' declares 10000000 samples"},
        {"an edit list of 10,000,000 edits", Patched(plain, "elst", 12, k10M),
         "'elst' declares 10000000 entries"},
        {"a fragment of 10,000,000 sized samples", Patched(fragmented, "trun", 12, k10M),
         "'trun' declares 10000000 entries"},
        {"a fragment of 10,000,000 samples of the default size",
         Patched(Patched(fragmented, "trun", 8, Be32(fragmented, trun + 8) & ~0xF00u), "trun", 12, k10M),
         "'trun' declares 10000000 samples"},
        {"tracks that fit alone but not together", threeHalves, "tracks and fragments declare"},
        {"a table in the sample description", hidden, "'stsz' declares 10000000 entries"},
        {"a compressed movie header", compressed, "movie header is compressed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        EXPECT_NE(plat::CheckIsoSampleTables(c.bytes).find(c.refusal), std::string::npos)
            << plat::CheckIsoSampleTables(c.bytes);
        testsupport::LogCapture log;
        const plat::Wave w = plat::Wave::FromMemory(c.bytes.data(), c.bytes.size(), "se/claims.m4a");
        EXPECT_TRUE(w.IsEmpty());
        EXPECT_NE(w.Error().find(c.refusal), std::string::npos) << w.Error();
        // One line, ours: FFmpeg never saw the file, so it said nothing.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("se/claims.m4a"), std::string::npos) << log.lines[0];
    }
}

}  // namespace iso_tables_test
