#include "audio/kt_bgm_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "bgm_test_util.h"
#include "platform/audio/sample_rate_limits.h"
#include "platform/system/log.h"

namespace {

using bgmtest::MaxDiff;
using bgmtest::MemorySource;
using bgmtest::Pull;
using testsupport::LogCapture;

using bgmtest::kTolerance;

struct Opened {
    MemorySource src;
    KT_BGM_DECODER dec;
    std::vector<int16_t> ref;

    explicit Opened(std::vector<unsigned char> ogg, bool loop) {
        src.bytes = std::move(ogg);
        ref = bgmtest::Reference(src.bytes);
        dec.SetCpuClock(bgmtest::StillCpuClock());  // a 64-frame loop seeks hundreds of times a second
        EXPECT_TRUE(dec.Open(src.Source()));
        EXPECT_TRUE(dec.Rewind(loop));
    }
};

TEST(KtBgmDecoder, LoopWindowRepeatsFromLoopStartAndNeverPassesItsEnd) {
    // 4 s at 44.1 kHz, loop window from 1 s for 2 s: after 3 s the music continues at 1 s.
    Opened o(bgmtest::SweepOgg(4 * 44100, {"LOOPSTART=44100", "LOOPLENGTH=88200"}), false);
    EXPECT_EQ(o.dec.LoopStart(), 44100);
    EXPECT_EQ(o.dec.LoopLength(), 88200);
    const auto out = Pull(o.dec, 8 * 44100);
    ASSERT_EQ(out.size(), 8u * 44100 * 2);
    EXPECT_LE(MaxDiff(out, 0, o.ref, 0, 132300), kTolerance);          // first pass up to 3 s
    EXPECT_LE(MaxDiff(out, 132300, o.ref, 44100, 88200), kTolerance);  // second pass of the window
    EXPECT_LE(MaxDiff(out, 220500, o.ref, 44100, 88200), kTolerance);  // third
    EXPECT_GT(MaxDiff(out, 132300, o.ref, 132300, 4410), 2000);        // not what follows 3 s
    EXPECT_FALSE(o.dec.Finished());
}

TEST(KtBgmDecoder, LoopStartAloneLoopsToTheBeginning) {
    Opened o(bgmtest::SweepOgg(30000, {"LOOPSTART=10000"}), true);
    EXPECT_EQ(o.dec.LoopStartTag(), 10000);
    EXPECT_EQ(o.dec.LoopLength(), KT_BGM_DECODER::kNoTag);
    const auto out = Pull(o.dec, 70000);
    EXPECT_LE(MaxDiff(out, 0, o.ref, 0, 30000), kTolerance);
    EXPECT_LE(MaxDiff(out, 30000, o.ref, 0, 30000), kTolerance);
    EXPECT_GT(MaxDiff(out, 30000, o.ref, 10000, 2000), 2000);
}

// Loops far shorter than a block go back several times within one Decode call, each time after keeping
// a little: they loop on for as many passes as asked.
TEST(KtBgmDecoder, ShortLoopsKeepLoopingThroughManyPasses) {
    const struct {
        const char* what;
        size_t frames;
        std::vector<std::string> tags;
        bool loop;
        size_t start, length;  // the repeating stretch
    } cases[] = {
        {"64-frame window", 20000, {"LOOPSTART=5000", "LOOPLENGTH=64"}, false, 5000, 64},
        {"600-frame stream", 600, {}, true, 0, 600},
    };
    for (const auto& c : cases) {
        Opened o(bgmtest::SweepOgg(c.frames, c.tags), c.loop);
        const auto out = Pull(o.dec, 40 * KT_BGM_DECODER::kHalfBytes / 4);
        ASSERT_EQ(out.size(), 40 * KT_BGM_DECODER::kHalfBytes / 2) << c.what;
        EXPECT_FALSE(o.dec.Finished()) << c.what;
        EXPECT_LE(MaxDiff(out, 0, o.ref, 0, c.start + c.length), kTolerance) << c.what;
        for (size_t at = c.start + c.length; at + c.length <= out.size() / 2; at += c.length)
            ASSERT_LE(MaxDiff(out, at, o.ref, c.start, c.length), kTolerance) << c.what << " at " << at;
    }
}

// The first pass of this music plays; at its end the seek back gives a read error, and the seek to the
// loop start an end of stream at once: two returns with nothing decoded between them. The music then ends
// as a one-shot music does (its tail, then silence) with one log line naming it, instead of seeking to and
// fro on every call; a new play goes the same way.
TEST(KtBgmDecoder, LoopThatCannotBeReadBackEndsTheMusicWithOneLogLine) {
    MemorySource src;
    src.bytes = bgmtest::CorpusFile(bgmtest::kUnreadableLoopOgg);
    ASSERT_FALSE(src.bytes.empty());
    const std::vector<int16_t> ref = bgmtest::Reference(src.bytes);  // all that can be read: the first pass
    ASSERT_FALSE(ref.empty());
    LogCapture log;
    KT_BGM_DECODER d;
    d.SetCpuClock(bgmtest::StillCpuClock());
    ASSERT_TRUE(d.Open(src.Source(), "bgm/stage1.ogg"));
    EXPECT_EQ(d.LoopStart(), 22050);
    EXPECT_EQ(d.LoopLength(), 44100);
    constexpr size_t kBlockSamples = KT_BGM_DECODER::kHalfBytes / 2;
    for (size_t play = 1; play <= 2; ++play) {
        ASSERT_TRUE(d.Rewind(true));
        std::vector<int16_t> out;
        // Every call stages a block: the first pass, its tail padded with silence, then silent blocks.
        for (size_t call = 0; call < ref.size() / kBlockSamples + 3; ++call) {
            const uint64_t before = d.StagedCount();
            d.Decode();
            ASSERT_EQ(d.StagedCount(), before + 1) << "play " << play << ", call " << call;
            const auto* p = reinterpret_cast<const int16_t*>(d.Staged().data());
            out.insert(out.end(), p, p + kBlockSamples);
        }
        EXPECT_TRUE(d.Finished());
        EXPECT_LE(MaxDiff(out, 0, ref, 0, ref.size() / 2), kTolerance);
        for (size_t i = ref.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "sample " << i;
        ASSERT_EQ(log.lines.size(), play);
        EXPECT_NE(log.lines.back().find("music: bgm/stage1.ogg: "), std::string::npos) << log.lines.back();
    }
}

// libvorbis cannot set its decoder up for a link whose codebook it cannot build (codeword lengths that make
// no code), and keeps the books it built before that one: a second set-up would decode with the rest left
// empty and divide by zero. The music ends at the first failure with one line, and no new play reads it.
TEST(KtBgmDecoder, AMusicWhoseDecoderCannotBeSetUpEndsWithOneLineAndPlaysNoMore) {
    MemorySource src;
    src.bytes = bgmtest::CorpusFile("music/decoder-setup-fails.ogg");
    ASSERT_FALSE(src.bytes.empty());
    LogCapture log;
    KT_BGM_DECODER d;
    d.SetCpuClock(bgmtest::StillCpuClock());
    ASSERT_TRUE(d.Open(src.Source(), "bgm/books.ogg"));
    for (const bool loop : {true, true, false}) {
        d.Rewind(loop);
        for (int call = 0; call < 8; ++call) d.Decode();
        EXPECT_TRUE(d.Finished());
        const auto* p = reinterpret_cast<const int16_t*>(d.Staged().data());
        EXPECT_TRUE(std::all_of(p, p + KT_BGM_DECODER::kHalfBytes / 2, [](int16_t v) { return v == 0; }));
    }
    EXPECT_FALSE(d.Rewind(true));
    bgmtest::ExpectOneLine(log, "bgm/books.ogg",
                           "libvorbis cannot set its decoder up for the link at byte 0");
}

TEST(KtBgmDecoder, WithoutTagsPlaysOnceWithItsTailThenSilence) {
    Opened o(bgmtest::SweepOgg(10000, {}), false);
    const auto out = Pull(o.dec, 20000);
    ASSERT_EQ(out.size(), 20000u * 2);
    EXPECT_TRUE(o.dec.Finished());
    EXPECT_LE(MaxDiff(out, 0, o.ref, 0, 10000), kTolerance);  // the tail (10000 is not a block multiple) kept
    for (size_t i = 10000 * 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "frame " << i / 2;
}

TEST(KtBgmDecoder, TagWordAnywhereInTheCommentCounts) {
    Opened o(bgmtest::SweepOgg(20000, {"XLOOPSTART=5", "MY_LOOPLENGTH=3000", "ARTIST=me"}), false);
    EXPECT_EQ(o.dec.LoopStart(), 5);
    EXPECT_EQ(o.dec.LoopLength(), 3000);
    const auto out = Pull(o.dec, 9000);
    EXPECT_LE(MaxDiff(out, 3005, o.ref, 5, 3000), kTolerance);
    EXPECT_LE(MaxDiff(out, 6005, o.ref, 5, 2000), kTolerance);
}

TEST(KtBgmDecoder, InvalidTagsDisableTheLoopWindow) {
    struct Case {
        std::vector<std::string> tags;
    } cases[] = {
        {{"LOOPSTART=-5", "LOOPLENGTH=100"}},     {{"LOOPSTART=0", "LOOPLENGTH=0"}}, {{"LOOPLENGTH=-3"}},
        {{"LOOPSTART=15000", "LOOPLENGTH=5001"}},  // past the end
        {{"LOOPSTART=abc", "LOOPLENGTH=10"}},     {{"LOOPLENGTH=99999999999"}},      {{"LOOPLENGTH"}},
    };
    for (const Case& c : cases) {
        Opened o(bgmtest::SweepOgg(20000, c.tags), false);
        EXPECT_EQ(o.dec.LoopLength(), KT_BGM_DECODER::kNoTag) << c.tags[0];
        const auto out = Pull(o.dec, 40000);
        EXPECT_TRUE(o.dec.Finished()) << c.tags[0];  // played through to the end, no window
        EXPECT_LE(MaxDiff(out, 0, o.ref, 0, 20000), kTolerance) << c.tags[0];
    }
    // The largest valid window ends exactly at the last frame.
    Opened edge(bgmtest::SweepOgg(20000, {"LOOPSTART=15000", "LOOPLENGTH=5000"}), false);
    EXPECT_EQ(edge.dec.LoopLength(), 5000);
}

TEST(KtBgmDecoder, MonoAndOtherRatesComeOutAsFrameAlignedStereoAt44k) {
    Opened mono(bgmtest::SweepOgg(20000, {}, 1, 44100), false);
    auto out = Pull(mono.dec, 20000);
    EXPECT_LE(MaxDiff(out, 0, mono.ref, 0, 20000), kTolerance);
    for (size_t i = 0; i < 20000; ++i) ASSERT_EQ(out[i * 2], out[i * 2 + 1]);

    Opened half(bgmtest::SweepOgg(11025, {}, 2, 22050), false);
    out = Pull(half.dec, 30000);
    EXPECT_TRUE(half.dec.Finished());
    EXPECT_NEAR(static_cast<double>(half.ref.size() / 2), 22050.0, 2.0);
    EXPECT_LE(MaxDiff(out, 0, half.ref, 0, 22000), kTolerance);
    int worst = 0;  // the right channel was written as the left one negated
    for (size_t i = 0; i < 22000; ++i) worst = std::max(worst, std::abs(out[i * 2] + out[i * 2 + 1]));
    EXPECT_LE(worst, kTolerance);
}

// Below the lowest rate played every read would expand into megabytes (a 1 Hz stream turns each frame
// into 44,100): such a stream is refused with a log line, and its source closed.
TEST(KtBgmDecoder, ImplausibleSampleRatesAreRefusedWithALogLine) {
    const std::vector<unsigned char> ogg = bgmtest::SweepOgg(4000, {}, 1, 8000);
    const struct {
        uint32_t rate;
        bool plays;
    } cases[] = {{1, false},   {3999, false},  {4000, true},    {6000, true},
                 {8000, true}, {768000, true}, {768001, false}, {UINT32_MAX, false}};
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        const plat::LogSink previous = plat::SetLogSink([&](std::string_view l) { lines.emplace_back(l); });
        MemorySource src;
        src.bytes = bgmtest::WithDeclaredRate(ogg, c.rate);
        ASSERT_FALSE(src.bytes.empty());
        KT_BGM_DECODER d;
        const bool opened = d.Open(src.Source());
        plat::SetLogSink(previous);
        EXPECT_EQ(opened, c.plays) << c.rate;
        if (c.plays) {
            EXPECT_EQ(d.Rate(), static_cast<long>(c.rate));
            EXPECT_TRUE(lines.empty()) << c.rate;
            ASSERT_TRUE(d.Rewind(false));
            d.Decode();
            EXPECT_EQ(d.StagedCount(), 1u) << c.rate;
        } else {
            EXPECT_FALSE(d.IsOpen());
            EXPECT_EQ(src.closes, 1) << c.rate;
            ASSERT_EQ(lines.size(), 1u) << c.rate;
            EXPECT_NE(lines[0].find("music:"), std::string::npos) << lines[0];
        }
    }
}

// At a low rate each input frame becomes several output frames: a read takes no more input than makes one
// block at 44.1 kHz, so what waits decoded stays bounded, and the music still comes out whole.
TEST(KtBgmDecoder, LowRateStreamResamplesInBoundedBlocks) {
    // Encoded at 44.1 kHz and low quality (long blocks, so single reads return many frames), then
    // declared at the lowest rate played: each input frame becomes about eleven output frames.
    Opened o(bgmtest::WithDeclaredRate(bgmtest::SweepOgg(16000, {}, 1, 44100, -0.1f),
                                       static_cast<uint32_t>(plat::kMinSampleRate)),
             false);
    const double outPerIn = 44100.0 / static_cast<double>(plat::kMinSampleRate);
    const size_t frames = o.ref.size() / 2;  // 4 s at 44.1 kHz, give or take the resampler's last frame
    ASSERT_NEAR(static_cast<double>(frames), 16000 * outPerIn, 2 * outPerIn);
    std::vector<int16_t> out;
    size_t worstPending = 0;
    for (int i = 0; i < 200 && !(o.dec.Finished() && o.dec.PendingBytes() == 0); ++i) {
        const uint64_t before = o.dec.StagedCount();
        o.dec.Decode();
        worstPending = std::max(worstPending, o.dec.PendingBytes());
        if (o.dec.StagedCount() == before) break;
        const auto* p = reinterpret_cast<const int16_t*>(o.dec.Staged().data());
        out.insert(out.end(), p, p + KT_BGM_DECODER::kHalfBytes / 2);
    }
    EXPECT_LE(worstPending, KT_BGM_DECODER::kMaxPendingBytes);
    ASSERT_GE(out.size() / 2, frames);
    EXPECT_LE(MaxDiff(out, 0, o.ref, 0, frames), kTolerance);
}

// Older sound sets were recorded at 6,000 Hz: such music plays whole, a second of it a second at 44.1 kHz.
TEST(KtBgmDecoder, SixThousandHertzMusicPlaysAtItsLength) {
    Opened o(bgmtest::SweepOgg(6000, {}, 1, 6000), false);
    ASSERT_EQ(o.dec.Rate(), 6000);
    ASSERT_NEAR(static_cast<double>(o.ref.size() / 2), 44100.0, 8.0);
    const auto out = Pull(o.dec, 2 * 44100);
    EXPECT_TRUE(o.dec.Finished());
    size_t lastSound = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] != 0) lastSound = i / 2;
    EXPECT_NEAR(static_cast<double>(lastSound), 44100.0, 50.0);
    EXPECT_LE(MaxDiff(out, 0, o.ref, 0, o.ref.size() / 2), kTolerance);
}

TEST(KtBgmDecoder, RewindStartsOverAfterTheEnd) {
    Opened o(bgmtest::SweepOgg(10000, {}), false);
    Pull(o.dec, 20000);
    ASSERT_TRUE(o.dec.Finished());
    ASSERT_TRUE(o.dec.Rewind(false));
    EXPECT_FALSE(o.dec.Finished());
    const auto out = Pull(o.dec, 8000);
    EXPECT_LE(MaxDiff(out, 0, o.ref, 0, 8000), kTolerance);
}

TEST(KtBgmDecoder, NotVorbisFailsAndClosesTheSource) {
    MemorySource src;
    src.bytes.assign(5000, 0x5A);
    KT_BGM_DECODER d;
    EXPECT_FALSE(d.Open(src.Source()));
    EXPECT_EQ(src.closes, 1);
    EXPECT_FALSE(d.IsOpen());
    d.Decode();  // harmless when closed

    MemorySource good;
    good.bytes = bgmtest::SweepOgg(5000, {});
    EXPECT_TRUE(d.Open(good.Source()));
    d.Clear();
    EXPECT_EQ(good.closes, 1);
    d.Clear();
    EXPECT_EQ(good.closes, 1);
}

TEST(KtBgmDecoder, SourceThatStopsDeliveringEndsANonLoopingMusic) {
    Opened o(bgmtest::SweepOgg(4 * 44100, {}), false);
    o.src.failAfter = o.src.bytes.size() / 2;  // the source dies mid-stream
    const auto out = Pull(o.dec, 8 * 44100);
    EXPECT_TRUE(o.dec.Finished());
    size_t lastSound = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] != 0) lastSound = i / 2;
    EXPECT_GT(lastSound, 44100u / 2);  // what arrived was played
    EXPECT_LT(lastSound, 3u * 44100);  // then silence, long before the real end
}

TEST(KtBgmDecoder, TagValueParsing) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {{"LOOPSTART=44100", true, 44100},   {"LOOPSTART= 12", true, 12},
                 {"LOOPSTART=-7", true, -7},         {"LOOPSTART=7abc", true, 7},
                 {"LOOPSTART=", false, 0},           {"LOOPSTART", false, 0},
                 {"LOOPSTART=x1", false, 0},         {"LOOPSTART=2147483647", true, 2147483647},
                 {"LOOPSTART=2147483648", false, 0}, {"LOOPSTART=99999999999999999999", false, 0}};
    for (const Case& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(KT_BGM_DECODER::ParseTagValue(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

}  // namespace
