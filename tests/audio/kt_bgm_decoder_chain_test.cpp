// A chained music plays link after link, each link as it plays alone, whatever serial numbers the links
// share and wherever a link's page positions begin; a loop window may span links, and a loop start may lie
// in a later link. The decoder opens each link of a seekable source on its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/kt_bgm_decoder.h"
#include "bgm_test_util.h"

namespace kt_bgm_chain_test {

using bgmtest::Joined;
using bgmtest::kTolerance;
using bgmtest::MaxDiff;
using bgmtest::MemorySource;
using bgmtest::WithPositionsFrom;
using bgmtest::WithSerial;
using Bytes = std::vector<unsigned char>;
using Samples = std::vector<int16_t>;

Samples Concatenated(std::initializer_list<const Samples*> parts) {
    Samples out;
    for (const Samples* part : parts) out.insert(out.end(), part->begin(), part->end());
    return out;
}

// `frames` frames of the music played from its start (loop on or off).
Samples Play(const Bytes& ogg, bool loop, size_t frames) {
    MemorySource src;
    src.bytes = ogg;
    KT_BGM_DECODER d;
    d.SetCpuClock(bgmtest::StillCpuClock());
    EXPECT_TRUE(d.Open(src.Source(), "bgm/chain.ogg"));
    EXPECT_TRUE(d.Rewind(loop));
    return bgmtest::Pull(d, frames);
}

TEST(KtBgmDecoderChain, EveryLinkPlaysAsItPlaysAlone) {
    const Bytes a = WithSerial(bgmtest::SweepOgg(30000, {}), 1);
    const Bytes b = WithSerial(bgmtest::SweepOgg(20000, {}, 1, 22050), 2);  // mono at 22,050 Hz: the end
    const Bytes third = WithSerial(bgmtest::SweepOgg(2 * 44100, {}), 3);    // of several pages
    const Samples ra = bgmtest::Reference(a), rc = bgmtest::Reference(third);
    ASSERT_EQ(bgmtest::Reference(WithPositionsFrom(third, 12345)), rc) << "the positions change no sample";
    const struct {
        const char* name;
        Bytes ogg;
        Samples expected;
    } cases[] = {
        {"two links", Joined(a, third), Concatenated({&ra, &rc})},
        // The last page is the first link's stream: libvorbisfile's open of the whole chain took it for one
        // link and skipped the middle one.
        {"the first link again after another", Joined(Joined(a, third), a), Concatenated({&ra, &rc, &ra})},
        {"a link whose positions begin past 0", Joined(a, WithPositionsFrom(third, 12345)),
         Concatenated({&ra, &rc})},
        {"a link of another layout ends the music", Joined(Joined(a, b), third), ra},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t frames = c.expected.size() / 2;
        const Samples out = Play(c.ogg, false, frames + 4096);
        ASSERT_EQ(out.size(), (frames + 4096) * 2);
        EXPECT_LE(MaxDiff(out, 0, c.expected, 0, frames), 0);
        for (size_t i = frames * 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "silence after the end";
    }
}

// A loop window that ends in the second link, or begins in it, whatever position either link's pages begin
// at: the window repeats as the chain's frames count it, link after link, from the first frame it plays
// (a first link cut from a longer stream counts from there too, not from its page positions).
TEST(KtBgmDecoderChain, ALoopWindowMaySpanLinksAndBeginInALaterOne) {
    const Bytes plain = WithSerial(bgmtest::SweepOgg(3 * 44100, {}), 2);
    const Samples rPlain = bgmtest::Reference(plain);
    const struct {
        const char* name;
        int32_t start, length;
        int64_t positionsFrom;  // of the second link's pages
        int64_t firstFrom = 0;  // of the first link's
    } cases[] = {
        {"from the first link into the second", 100000, 60000, 0},
        {"the same, the second link's positions from 9000", 100000, 60000, 9000},
        {"the same, the first link's positions from 9000", 100000, 60000, 0, 9000},
        {"in the first link, its positions from past the window's end", 30000, 60000, 0, 200000},
        {"in the second link", 170000, 30000, 0},
        {"in the second link, its positions from 9000", 170000, 30000, 9000},
        {"in the second link, both links' positions past 0", 170000, 30000, 9000, 200000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes first =
            WithSerial(bgmtest::SweepOgg(3 * 44100, {"LOOPSTART=" + std::to_string(c.start),
                                                     "LOOPLENGTH=" + std::to_string(c.length)}),
                       1);
        const Samples rFirst = bgmtest::Reference(first);
        ASSERT_EQ(rFirst.size(), 2u * 3 * 44100);
        const Samples whole = Concatenated({&rFirst, &rPlain});
        const size_t end = static_cast<size_t>(c.start + c.length);
        const Samples out =
            Play(Joined(WithPositionsFrom(first, c.firstFrom), WithPositionsFrom(plain, c.positionsFrom)),
                 false, end + 2 * 60000);
        EXPECT_LE(MaxDiff(out, 0, whole, 0, end), kTolerance) << "the first pass";
        for (size_t pass = 0; end + (pass + 1) * static_cast<size_t>(c.length) <= out.size() / 2; ++pass)
            EXPECT_LE(MaxDiff(out, end + pass * c.length, whole, static_cast<size_t>(c.start), c.length),
                      kTolerance)
                << "window pass " << pass + 1;
        EXPECT_GT(MaxDiff(out, end, whole, end, 2000), 2000) << "not what follows the window";
    }
}

}  // namespace kt_bgm_chain_test
