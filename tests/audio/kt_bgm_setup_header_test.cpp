// A music whose Vorbis setup header asks libvorbis for more than any encoder writes (a codebook of
// 2,000,000 entries killed the feeder with a stack overflow) is refused before libvorbis reads the header:
// at the open, or, for a later link of a chained stream, where that link starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/kt_bgm_decoder.h"
#include "bgm_test_util.h"
#include "platform/audio/vorbis_setup_check.h"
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
    d.SetCpuClock(bgmtest::StillCpuClock());
    LogCapture log;
    ASSERT_TRUE(d.Open(src.Source(), "bgm/tone.ogg"));
    ASSERT_TRUE(d.Rewind(false));
    const auto out = bgmtest::Pull(d, 44100);
    EXPECT_GE(out.size() / 2, 44100u);
    EXPECT_TRUE(log.lines.empty());
}

TEST(KtBgmSetupHeader, AFileIsJudgedWholeBeforeLibvorbisfileOpensIt) {
    // libvorbisfile opens a seekable file by visiting every link (once a level of recursion: some 26,000
    // links overflow the stack) and keeps every link's books. The decoder reads the file whole first and
    // refuses it, with one line and without a seek (libvorbisfile's first act), when it begins more streams
    // than a real chained file holds, when its links' setup headers together would build too much though
    // each alone passes, or when one header builds too much on its own.
    const auto small = testsupport::VorbisSetupWithBooks({{16, 1, 0}});
    const auto heavy =
        testsupport::VorbisSetupWithBooks(std::vector<testsupport::VorbisBookSpec>(4, {65536, 8, 1}));
    plat::VorbisSetupCost heavyCost;
    ASSERT_EQ(plat::ReadVorbisSetup(heavy, 1, &heavyCost), "");
    const int heavyLinks = static_cast<int>(plat::kMaxVorbisFileSetupBytes / heavyCost.bytes);
    testsupport::VorbisSetupSpec residues;
    residues.books = {{65536, 16, 0}};
    residues.residues = [](testsupport::VorbisBitWriter& w) {
        w.Put(63, 6);  // 64 residues, each of two classes over the book's 16 dimensions: 65,536 words
        for (int r = 0; r < 64; ++r) {
            w.Put(2, 16), w.Put(0, 24), w.Put(0, 24), w.Put(0, 24), w.Put(1, 6), w.Put(0, 8);
            w.Put(0, 8);  // no second stage for either class
        }
    };
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* refusal;
    } cases[] = {
        {"30,000 links", testsupport::TinyOggLinks(30000, small), "begins more than 256 streams"},
        {"links over the bytes of a file", testsupport::TinyOggLinks(heavyLinks + 1, heavy),
         "from the setup headers of"},
        {"64 residues on one class book",
         testsupport::TinyOggLinks(1, testsupport::WriteVorbisSetup(residues).bytes), "would build"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySource src;
        src.bytes = c.bytes;
        KT_BGM_DECODER d;
        LogCapture log;
        EXPECT_FALSE(d.Open(src.Source(), "bgm/links.ogg"));
        EXPECT_EQ(src.seeks, 0);
        EXPECT_EQ(src.closes, 1);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("bgm/links.ogg: "), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.refusal), std::string::npos) << log.lines[0];
    }
    // Real links that each carry one of those heavy books, together within the bound, reach libvorbisfile
    // from the file's start and play.
    auto withHeavyBooks = [](const std::vector<unsigned char>& ogg) {
        return testsupport::WithExtraVorbisBook(ogg, {65536, 8, 1});
    };
    MemorySource src;
    src.bytes = Join(withHeavyBooks(bgmtest::SweepOgg(22050, {})), withHeavyBooks(SecondLink()));
    KT_BGM_DECODER d;
    d.SetCpuClock(bgmtest::StillCpuClock());
    LogCapture log;
    ASSERT_TRUE(d.Open(src.Source(), "bgm/heavy.ogg"));
    EXPECT_GT(src.seeks, 0);
    ASSERT_TRUE(d.Rewind(false));
    EXPECT_GE(bgmtest::Pull(d, 44100).size(), 2u * 44100u);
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
    d.SetCpuClock(bgmtest::StillCpuClock());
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
