// A move of the reading position (a loop return, Rewind) is decoding like any other: where a link's page
// positions leave frames to drop up to the loop point, or a seek has to read the link again and again, each
// call reads only what its processor limit allows and goes on at the next call; the music's share ends what
// no call can finish, with one line; Interrupt stops it after the current read; and no stretch between two
// looks at those limits decodes more than a packet or two, whatever the page positions say. Counted on
// clocks the tests control, never timed.
#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "audio/kt_bgm_decoder.h"
#include "bgm_test_util.h"
#include "platform/system/clock.h"
#include "support/fake_clock.h"

namespace kt_bgm_move_test {

using bgmtest::Joined;
using bgmtest::kTolerance;
using bgmtest::MaxDiff;
using bgmtest::MemorySource;
using bgmtest::PagesOf;
using bgmtest::WithSerial;
using Bytes = std::vector<unsigned char>;
using Samples = std::vector<int16_t>;
// Processor time that moves a step at every reading: every read of the source, and every pass of a call,
// costs that much.
using tess::test::SteppingClock;

// A still processor clock that runs `hook` once, at its `at`-th reading, on the decoding thread.
class HookClock final : public plat::Clock {
public:
    HookClock(int at, std::function<void()> hook) : at_(at), hook_(std::move(hook)) {}
    int64_t Microseconds() const override {
        if (++readings_ == at_) hook_();
        return 0;
    }
    bool Fired() const { return readings_ >= at_; }

private:
    int at_;
    std::function<void()> hook_;
    mutable int readings_ = 0;
};

// The stream with every audio page from its second on, but the last, claiming position `granule` (-1: no
// position), the checksums made right again.
Bytes WithClaims(Bytes ogg, int64_t granule) {
    const std::vector<bgmtest::PageAt> pages = PagesOf(ogg);
    size_t audio = 0;
    for (size_t i = 0; i + 1 < pages.size(); ++i) {
        if (pages[i].granule <= 0) continue;  // the headers' pages
        if (audio++ == 0) continue;
        bgmtest::PutLittleEndian(ogg.data() + pages[i].at + 6, static_cast<uint64_t>(granule), 8);
        bgmtest::SetChecksum(ogg, pages[i]);
    }
    return ogg;
}

constexpr int64_t kFirstFrames = 22050;  // the first link: half a second
constexpr int32_t kLoopStart = kFirstFrames + 8 * 44100;
constexpr int32_t kLoopLength = 10000;
constexpr int64_t kSecondFrames = 9 * 44100;

// A first link carrying the loop tags and a second one of 9 seconds, cut from a longer stream (its
// positions begin at 9000): the loop window lies in the second link, 8 seconds into it. Encoded once.
struct CutLinks {
    Bytes first, second;
    Samples whole;  // both, decoded
};

const CutLinks& Links() {
    static const CutLinks links = [] {
        CutLinks l;
        l.first = WithSerial(bgmtest::SweepOgg(kFirstFrames, {"LOOPSTART=" + std::to_string(kLoopStart),
                                                              "LOOPLENGTH=" + std::to_string(kLoopLength)}),
                             1);
        l.second = bgmtest::WithPositionsFrom(WithSerial(bgmtest::SweepOgg(kSecondFrames, {}), 2), 9000);
        l.whole = bgmtest::Reference(l.first);
        const Samples second = bgmtest::Reference(l.second);
        l.whole.insert(l.whole.end(), second.begin(), second.end());
        return l;
    }();
    return links;
}

Bytes CutChain(bool claimsTheEnd) {
    Bytes second = Links().second;
    // Every page after its first claims the link's end: the page seek lands at the link's first page,
    // and the loop return decodes its way from there to the loop start.
    if (claimsTheEnd) second = WithClaims(second, PagesOf(second).back().granule);
    return Joined(Links().first, second);
}

// The first pass up to the window's end, then the window, again and again.
Samples Expected(size_t frames) {
    const Samples& whole = Links().whole;
    Samples out(whole.begin(), whole.begin() + 2 * (kLoopStart + kLoopLength));
    while (out.size() < frames * 2)
        out.insert(out.end(), whole.begin() + 2 * kLoopStart, whole.begin() + 2 * (kLoopStart + kLoopLength));
    out.resize(frames * 2);
    return out;
}

// Pulls `frames` frames with calls of `limit` microseconds on `clock`, checking that each call reads at most
// `readsACall` times; the rewind too is left to the first call when `rewindLimit` is 0.
Samples PullWithinLimits(const Bytes& ogg, const plat::Clock& clock, int64_t limit, int64_t rewindLimit,
                         uint64_t readsACall, size_t frames) {
    MemorySource src;
    src.bytes = ogg;
    KT_BGM_DECODER d;
    d.SetCpuClock(clock);
    EXPECT_TRUE(d.Open(src.Source(), "bgm/cut.ogg"));
    EXPECT_TRUE(d.Rewind(false, rewindLimit));
    Samples out;
    for (int call = 0; call < 100000 && out.size() < frames * 2 && !d.Finished(); ++call) {
        const uint64_t reads = d.Reads(), staged = d.StagedCount();
        d.Decode(limit);
        EXPECT_LE(d.Reads() - reads, readsACall) << "call " << call;
        if (d.StagedCount() == staged) continue;
        const auto* p = reinterpret_cast<const int16_t*>(d.Staged().data());
        out.insert(out.end(), p, p + KT_BGM_DECODER::kHalfBytes / 2);
    }
    EXPECT_FALSE(d.Finished());
    out.resize(std::min(out.size(), frames * 2));
    return out;
}

// The loop return lands a page before the loop start on true positions, and at the link's first page when
// they all claim its end; either way each call reads within its limit, and the window plays as it is.
TEST(KtBgmDecoderMoves, ADropToTheLoopStartIsReadCallAfterCallWithinTheirLimit) {
    constexpr size_t kFrames = kLoopStart + kLoopLength + 4 * kLoopLength;
    for (const bool claimsTheEnd : {false, true}) {
        SCOPED_TRACE(claimsTheEnd ? "positions claiming the end" : "true positions");
        const Bytes chain = CutChain(claimsTheEnd);
        const Samples expected = Expected(kFrames);
        // A still clock: each call reads as far as its counts allow.
        const Samples free = PullWithinLimits(
            chain, bgmtest::StillCpuClock(), KT_BGM_DECODER::kNoCpuLimit, KT_BGM_DECODER::kNoCpuLimit,
            KT_BGM_DECODER::kMaxPasses + KT_BGM_DECODER::kMaxMoveSteps, kFrames);
        ASSERT_EQ(free.size(), kFrames * 2);
        EXPECT_LE(MaxDiff(free, 0, expected, 0, kLoopStart + kLoopLength), 0) << "the first pass";
        for (size_t pass = 0; pass < 4; ++pass)
            EXPECT_LE(MaxDiff(free, kLoopStart + kLoopLength * (pass + 1), expected, kLoopStart, kLoopLength),
                      kTolerance)
                << "window pass " << pass + 1;
        // Every reading of the clock costs 0.1 ms and a call may spend 5 ms, enough for a seek: at most 50
        // reads a call (claiming the end, a loop return drops some 350 reads' worth), the rewind left to the
        // first call, and the same music.
        const SteppingClock ticking(100);
        const Samples limited = PullWithinLimits(chain, ticking, 5000, 0, 50, kFrames);
        EXPECT_EQ(limited, free);
    }
}

// Interrupt, from another thread, wherever a call stands: the call reads at most once more, and the next
// call reads nothing until Rewind.
TEST(KtBgmDecoderMoves, InterruptFromAnotherThreadStopsAnyReadOfACallAfterOneMore) {
    const Bytes chain = CutChain(true);
    for (int at = 5; at < 400; at += 13) {
        SCOPED_TRACE("interrupted at clock reading " + std::to_string(at));
        MemorySource src;
        src.bytes = chain;
        KT_BGM_DECODER d;
        uint64_t readsThen = 0;
        const HookClock clock(at, [&] {
            readsThen = d.Reads();
            std::thread([&] { d.Interrupt(); }).join();
        });
        d.SetCpuClock(clock);
        ASSERT_TRUE(d.Open(src.Source(), "bgm/cut.ogg"));
        ASSERT_TRUE(d.Rewind(true));
        for (int call = 0; call < 1000 && !clock.Fired(); ++call) d.Decode();
        ASSERT_TRUE(clock.Fired());
        EXPECT_LE(d.Reads() - readsThen, 1u);
        const uint64_t after = d.Reads();
        d.Decode();
        EXPECT_EQ(d.Reads(), after);
    }
}

// The loop start lies in a link whose audio pages between its first and last carry no position:
// libvorbisfile's page seek reads the link again at every step back. No call reads more than its limit
// allows, so the seek is never made whole, and the music's share ends it with its line.
TEST(KtBgmDecoderMoves, ASeekNoCallCanFinishEndsTheMusicByItsShareWithOneLine) {
    const Bytes first = WithSerial(
        bgmtest::SweepOgg(kFirstFrames,
                          {"LOOPSTART=" + std::to_string(kFirstFrames + 30000), "LOOPLENGTH=10000"}),
        1);
    const Bytes chain = Joined(first, WithClaims(WithSerial(bgmtest::SweepOgg(8 * 44100, {}), 2), -1));
    MemorySource src;
    src.bytes = chain;
    KT_BGM_DECODER d;
    const SteppingClock ticking(1000);
    d.SetCpuClock(ticking);
    testsupport::LogCapture log;
    ASSERT_TRUE(d.Open(src.Source(), "bgm/unpositioned.ogg"));
    ASSERT_TRUE(d.Rewind(true));
    int calls = 0;
    for (; calls < 100000 && !d.Finished(); ++calls) {
        const uint64_t reads = src.reads;
        d.Decode(5000);
        ASSERT_LE(src.reads - reads, 5u) << "call " << calls;
    }
    EXPECT_TRUE(d.Finished());
    bgmtest::ExpectOneLine(log, "bgm/unpositioned.ogg", "of processor time for");
}

// One page of stream 7 (testsupport::OggPage).
Bytes Page(uint32_t sequence, uint8_t flags, int64_t granule, const std::vector<Bytes>& packets,
           bool lastEnds = true, Bytes* carried = nullptr) {
    return testsupport::OggPage(7, sequence, flags, granule, packets, lastEnds, carried);
}

constexpr int32_t kExactLoopStart = 300000;
constexpr int32_t kExactLoopLength = 20000;
constexpr int kPacketsAPage = 255;

// A file laid out against libvorbisfile's exact seek, of cheap packets (long blocks of silence, 1,024
// frames each): a page claiming 100 frames before the loop start, a page no packet ends on claiming 2^40
// (the bisection stops at the first), then a page whose one packet claims 0, two pages of 255 packets
// claiming 0, and the last page. The window's end is met on the last page; from the loop start the
// positions start again at every page, so the exact seek decoded its way through every page after it,
// between two reads of the source.
Bytes ExactSeekLayout() {
    std::vector<float> samples(2 * 44100 * 2, 0.0f);
    for (size_t i = 0; i < 44100; ++i) {  // a second of loud sweep, for one packet longer than a lacing value
        const double t = static_cast<double>(i);
        samples[2 * i] = samples[2 * i + 1] = static_cast<float>(0.8 * std::sin(0.00001 * t * t));
    }
    testsupport::OggEncodeOptions o;
    o.quality = 1.0f;
    o.comments = {"LOOPSTART=" + std::to_string(kExactLoopStart),
                  "LOOPLENGTH=" + std::to_string(kExactLoopLength)};
    const std::vector<Bytes> packets = testsupport::OggPackets(testsupport::EncodeOggVorbis(samples, o));
    // Which packets are long blocks, as libvorbis reads them from the headers.
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    auto isLong = [&](const Bytes& p) {
        ogg_packet op{const_cast<unsigned char*>(p.data()), static_cast<long>(p.size()), 0, 0, 0, 0};
        return vorbis_packet_blocksize(&info, &op) == 2048;
    };
    for (size_t i = 0; i < 3 && i < packets.size(); ++i) {
        ogg_packet op{const_cast<unsigned char*>(packets[i].data()),
                      static_cast<long>(packets[i].size()),
                      i == 0,
                      0,
                      0,
                      static_cast<ogg_int64_t>(i)};
        vorbis_synthesis_headerin(&info, &comment, &op);
    }
    const auto loud = std::find_if(packets.begin() + 3, packets.end(),
                                   [&](const Bytes& p) { return p.size() > 255 && isLong(p); });
    const Bytes quiet = packets.at(packets.size() - 10);
    const bool usable = loud != packets.end() && isLong(quiet);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (!usable) return {};

    Bytes carried;
    Bytes out = Page(0, 2, 0, {packets[0]});
    out = Joined(out, Page(1, 0, 0, {packets[1], packets[2]}));
    out = Joined(out, Page(2, 0, 3 * 1024, {quiet, quiet, quiet, quiet}));
    out = Joined(out, Page(3, 0, kExactLoopStart - 100, {quiet}));
    out = Joined(out, Page(4, 0, int64_t(1) << 40, {*loud}, false, &carried));
    out = Joined(out, Page(5, 1, 0, {carried}));
    const std::vector<Bytes> full(kPacketsAPage, quiet);
    out = Joined(out, Page(6, 0, 0, full));
    out = Joined(out, Page(7, 0, 0, full));
    // The window's end is met on the page before the last: libvorbisfile takes no position from a
    // stream's last page.
    out = Joined(out, Page(8, 0, kExactLoopStart + kExactLoopLength + 10000, {quiet}));
    return Joined(out, Page(9, 4, kExactLoopStart + kExactLoopLength + 11024, {quiet}));
}

TEST(KtBgmDecoderMoves, NoStretchBetweenTwoLooksAtTheLimitsDecodesMoreThanTwoPackets) {
    const Bytes ogg = ExactSeekLayout();
    ASSERT_FALSE(ogg.empty());
    MemorySource src;
    src.bytes = ogg;
    KT_BGM_DECODER d;
    const bgmtest::PacketCountingClock clock(d);
    d.SetCpuClock(clock);
    testsupport::LogCapture log;
    ASSERT_TRUE(d.Open(src.Source(), "bgm/exact.ogg"));
    ASSERT_EQ(d.LoopStart(), kExactLoopStart);
    ASSERT_EQ(d.LoopLength(), kExactLoopLength);
    ASSERT_TRUE(d.Rewind(true));
    // The first pass: 1,024 frames from every packet up to the window's end but the very first (three of
    // the first page's four, the page before the loop start, the loud packet, the two full pages, the page
    // after them). Each loop return drops 100 frames of the loud packet and plays on from there.
    constexpr size_t kFirstPass = (3 + 1 + 1 + 2 * kPacketsAPage + 1) * 1024;
    constexpr size_t kPass = 1024 - 100 + (2 * kPacketsAPage + 1) * 1024;
    const Samples out = bgmtest::Pull(d, kFirstPass + 2 * kPass + 1024);
    ASSERT_EQ(out.size(), 2 * (kFirstPass + 2 * kPass + 1024));
    EXPECT_FALSE(d.Finished());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_LE(clock.Most(), 2);
    // Each return lands on the loop start: the loud packet comes at once, not the first page's frames.
    auto loudest = [&](size_t from, size_t frames) {
        return MaxDiff(out, from, Samples(2 * frames), 0, frames);
    };
    EXPECT_GT(loudest(4 * 1024, 1024), 1000) << "the first pass";
    for (const size_t at : {kFirstPass, kFirstPass + kPass}) {
        EXPECT_LT(loudest(at - 20000, 20000), 100) << at;
        EXPECT_GT(loudest(at, 924), 1000) << at;
    }
}

}  // namespace kt_bgm_move_test
