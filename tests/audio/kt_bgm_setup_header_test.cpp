// A music whose Vorbis setup header asks libvorbis for more than any encoder writes (a codebook of
// 2,000,000 entries killed the feeder with a stack overflow) is refused before libvorbis reads the header:
// at the open, or, for a later link of a chained stream, where that link starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/kt_bgm_decoder.h"
#include "bgm_test_util.h"
#include "support/vorbis_setup_writer.h"

namespace kt_bgm_setup_test {

using bgmtest::MemorySource;
using testsupport::LogCapture;

constexpr testsupport::VorbisBookSpec kHugeBook{2000000, 1, 0};

// Half a second of tone under a serial number of its own, to follow another file as a link of a chain.
std::vector<unsigned char> SecondLink() {
    testsupport::OggEncodeOptions o;
    o.serial = 777;
    return testsupport::EncodeSineOgg(22050, 440.0, o);
}

std::vector<unsigned char> Join(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(KtBgmSetupHeader, HugeCodebookIsRefusedAtTheOpenWithOneLine) {
    const auto plain = bgmtest::SweepOgg(44100, {});
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"the book in the only link", testsupport::WithExtraVorbisBook(plain, kHugeBook)},
        // A seekable stream: libvorbisfile reads every link's headers while it opens.
        {"the book in the second link",
         Join(bgmtest::SweepOgg(44100, {}, 2, 44100, 0.5f),
              testsupport::WithExtraVorbisBook(bgmtest::SweepOgg(22050, {}), kHugeBook))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySource src;
        src.bytes = c.bytes;
        KT_BGM_DECODER d;
        LogCapture log;
        EXPECT_FALSE(d.Open(src.Source(), "bgm/boom.ogg"));
        EXPECT_FALSE(d.IsOpen());
        EXPECT_EQ(src.closes, 1);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("bgm/boom.ogg"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find("declares 2000000 entries"), std::string::npos) << log.lines[0];
    }
    // The tone without the book plays.
    MemorySource src;
    src.bytes = plain;
    KT_BGM_DECODER d;
    LogCapture log;
    ASSERT_TRUE(d.Open(src.Source(), "bgm/tone.ogg"));
    ASSERT_TRUE(d.Rewind(false));
    const auto out = bgmtest::Pull(d, 44100);
    EXPECT_GE(out.size() / 2, 44100u);
    EXPECT_TRUE(log.lines.empty());
}

TEST(KtBgmSetupHeader, UnseekableStreamEndsWhereTheRefusedLinkStarts) {
    // Read front to back (no seek callback: libvorbisfile meets each link as it comes), the first link
    // plays whole; the second link's header is refused as it arrives, and the music ends there with one
    // line.
    const auto first = bgmtest::SweepOgg(22050, {});
    const auto reference = bgmtest::Reference(first);
    MemorySource src;
    src.bytes = Join(first, testsupport::WithExtraVorbisBook(SecondLink(), kHugeBook));
    KT_BGM_SOURCE source = src.Source();
    source.seek = nullptr;
    source.tell = nullptr;
    KT_BGM_DECODER d;
    LogCapture log;
    ASSERT_TRUE(d.Open(source, "bgm/chained.ogg"));
    const auto out = bgmtest::Pull(d, 4 * 22050);
    EXPECT_TRUE(d.Finished());
    ASSERT_GE(out.size(), reference.size());
    EXPECT_LE(bgmtest::MaxDiff(out, 0, reference, 0, reference.size() / 2), bgmtest::kTolerance);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("bgm/chained.ogg: Vorbis setup header refused"), std::string::npos)
        << log.lines[0];
    d.Clear();
    EXPECT_EQ(src.closes, 1);
}

}  // namespace kt_bgm_setup_test
