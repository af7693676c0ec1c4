// A damaged or lost page leaves a hole in an Ogg stream: libvorbisfile skips what it lost and reads on, as
// other players do. The music plays past it and ends or loops only at the stream's real end; a stream that
// is nothing but holes still ends.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/kt_bgm_decoder.h"
#include "bgm_test_util.h"

namespace kt_bgm_hole_test {

using bgmtest::Joined;
using bgmtest::kTolerance;
using bgmtest::MaxDiff;
using bgmtest::MemorySource;
using bgmtest::PageAt;
using bgmtest::PagesOf;
using bgmtest::PutLittleEndian;
using bgmtest::SetChecksum;
using bgmtest::WithSerial;
using Bytes = std::vector<unsigned char>;

// `count` empty pages of the stream inserted after page `after`, each numbered out of sequence: every one
// (and the real page after them) reads as a hole with no audio.
Bytes WithEmptyPagesAfter(const Bytes& ogg, size_t after, size_t count) {
    const std::vector<PageAt> pages = PagesOf(ogg);
    const size_t cut = pages.at(after).at + pages[after].headerBytes + pages[after].bodyBytes;
    Bytes out(ogg.begin(), ogg.begin() + static_cast<std::ptrdiff_t>(cut));
    for (size_t i = 0; i < count; ++i) {
        PageAt p{out.size(), 27, 0, -1};
        out.insert(out.end(), ogg.begin() + static_cast<std::ptrdiff_t>(pages[after].at),
                   ogg.begin() + static_cast<std::ptrdiff_t>(pages[after].at + 27));
        unsigned char* h = out.data() + p.at;
        h[5] = 0;                                               // not continued, not first, not last
        PutLittleEndian(h + 6, UINT64_MAX, 8);                  // no packet ends here
        PutLittleEndian(h + 18, 1000000 + 2 * uint64_t(i), 4);  // a gap before each
        h[26] = 0;                                              // no segments
        SetChecksum(out, p);
    }
    out.insert(out.end(), ogg.begin() + static_cast<std::ptrdiff_t>(cut), ogg.end());
    return out;
}

// Whether everything from frame `from` on is silence (what a finished music stages after its tail).
bool SilentFrom(const std::vector<int16_t>& out, size_t from) {
    for (size_t i = from * 2; i < out.size(); ++i)
        if (out[i] != 0) return false;
    return out.size() > from * 2;
}

struct Played {
    std::vector<int16_t> out;
    bool finished = false;
};

// Opens `ogg` as the music does and pulls `frames` frames, checking that every Decode call stages a block
// (nothing spins through the stream without output).
Played Play(const Bytes& ogg, bool loop, size_t frames) {
    MemorySource src;
    src.bytes = ogg;
    KT_BGM_DECODER d;
    d.SetCpuClock(bgmtest::StillCpuClock());
    Played played;
    EXPECT_TRUE(d.Open(src.Source(), "bgm/holes.ogg"));
    EXPECT_TRUE(d.Rewind(loop));
    while (played.out.size() < frames * 2) {
        const uint64_t before = d.StagedCount();
        d.Decode();
        EXPECT_EQ(d.StagedCount(), before + 1) << "at frame " << played.out.size() / 2;
        if (d.StagedCount() == before) break;
        const auto* p = reinterpret_cast<const int16_t*>(d.Staged().data());
        played.out.insert(played.out.end(), p, p + KT_BGM_DECODER::kHalfBytes / 2);
    }
    played.out.resize(frames * 2);  // silence after a call that staged nothing (already a failure)
    played.finished = d.Finished();
    return played;
}

// One byte flipped in the middle of a page's body: the page fails its checksum and is dropped, and the
// music plays on after it to the real end, losing no more than that page held. With loop on it goes back
// to its start at the real end, not at the hole.
TEST(KtBgmDecoderHoles, DamagedPagePlaysOnToTheRealEnd) {
    const Bytes clean = bgmtest::SweepOgg(4 * 44100, {});
    const std::vector<PageAt> pages = PagesOf(clean);
    const size_t k = pages.size() / 2;  // an audio page with audio pages before and after it
    ASSERT_TRUE(k >= 3 && k + 1 < pages.size()) << pages.size() << " pages";
    Bytes damaged = clean;
    damaged[pages[k].at + pages[k].headerBytes + pages[k].bodyBytes / 2] ^= 0x5A;
    const size_t whole = bgmtest::Reference(clean).size() / 2;
    // libvorbisfile itself, reading on past the hole: what the music has to play.
    const std::vector<int16_t> ref = bgmtest::Reference(damaged);
    const size_t frames = ref.size() / 2;
    const size_t pageHeld = static_cast<size_t>(pages[k].granule - pages[k - 1].granule);
    ASSERT_LT(frames, whole);  // the fixture does hold a hole
    ASSERT_GE(frames + pageHeld, whole);

    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop on" : "loop off");
        const Played p = Play(damaged, loop, 2 * frames + 4096);
        EXPECT_EQ(p.finished, !loop);
        EXPECT_LE(MaxDiff(p.out, 0, ref, 0, frames), kTolerance);
        if (loop) {
            EXPECT_LE(MaxDiff(p.out, frames, ref, 0, frames), kTolerance);  // back to the start at the end
        } else {
            EXPECT_TRUE(SilentFrom(p.out, frames));
        }
    }
}

// Two copies of one file joined end to end play both, under one serial number (the second copy restarts
// the page numbers: a hole, and its first packet laps onto the first copy's last one as libvorbisfile reads
// it) or under two. A chained part of another layout still ends the music there.
TEST(KtBgmDecoderHoles, JoinedCopiesPlayBothAndAnotherLayoutEndsThere) {
    const Bytes one = bgmtest::SweepOgg(44100, {});
    const std::vector<int16_t> ref = bgmtest::Reference(one);
    const size_t frames = ref.size() / 2;
    const struct {
        const char* what;
        Bytes ogg;
        bool both;  // whether both parts play
    } cases[] = {
        {"one serial", Joined(one, one), true},
        {"two serials", Joined(one, WithSerial(one, 777)), true},
        {"then mono at 22,050 Hz", Joined(one, WithSerial(bgmtest::SweepOgg(22050, {}, 1, 22050), 777)),
         false},
    };
    for (const auto& c : cases) {
        // What libvorbisfile reads from both copies, the second ending the stream whole.
        const std::vector<int16_t> expected = c.both ? bgmtest::Reference(c.ogg) : ref;
        const size_t played = expected.size() / 2;
        ASSERT_GE(played, (c.both ? 2 : 1) * frames) << c.what;
        for (const bool loop : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (loop ? ", loop on" : ", loop off"));
            const Played p = Play(c.ogg, loop, played + frames + 4096);
            EXPECT_EQ(p.finished, !loop);
            EXPECT_LE(MaxDiff(p.out, 0, expected, 0, played), kTolerance);
            EXPECT_LE(MaxDiff(p.out, played - frames, ref, 0, frames), kTolerance) << "the last part whole";
            if (loop) {
                EXPECT_LE(MaxDiff(p.out, played, ref, 0, frames), kTolerance) << "back to the start";
            } else {
                EXPECT_TRUE(SilentFrom(p.out, played));
            }
        }
    }
}

// A run of holes with no audio between them is read as an error that cannot be recovered, not followed to
// its end: every Decode call still stages a block; the music ends (loop off) or goes back to its start
// (loop on) where the run begins.
TEST(KtBgmDecoderHoles, LongRunOfHolesEndsOrLoopsLikeAReadError) {
    const Bytes clean = bgmtest::SweepOgg(4 * 44100, {});
    const std::vector<PageAt> pages = PagesOf(clean);
    const size_t k = pages.size() / 2;
    ASSERT_TRUE(k >= 3 && k + 1 < pages.size()) << pages.size() << " pages";
    // Far more holes than a few Decode calls read: a decoder that followed the run would stage nothing for
    // several calls in a row.
    const Bytes holes = WithEmptyPagesAfter(clean, k, 20 * KT_BGM_DECODER::kMaxHolesInARow);
    // What plays before the run: the file cut after page k.
    const std::vector<int16_t> before = bgmtest::Reference(
        Bytes(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(pages[k + 1].at)));
    const size_t frames = before.size() / 2;
    ASSERT_GT(frames, 44100u / 2);
    ASSERT_GT(bgmtest::Reference(holes).size() / 2, frames + 44100);  // audio follows the run

    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop on" : "loop off");
        const Played p = Play(holes, loop, 3 * frames);
        EXPECT_EQ(p.finished, !loop);
        EXPECT_LE(MaxDiff(p.out, 0, before, 0, frames), kTolerance);
        if (loop) {
            EXPECT_LE(MaxDiff(p.out, frames, before, 0, frames), kTolerance);
        } else {
            EXPECT_TRUE(SilentFrom(p.out, frames));
        }
    }
}

// A page tool's cut keeps the page numbers of the pages it kept: its audio follows its headers after a jump,
// which libvorbisfile reports as a hole before the first frame whenever it reads the file from its first
// byte. That hole is no damage: a looping music without a window goes back to its start at its end, pass
// after pass, and plays what libvorbisfile decodes of it from its start each time (with positions from 0,
// from past 0 as a cut has them, and tagged with a loop start alone, which only a read error goes back to).
TEST(KtBgmDecoderHoles, ACutWhoseAudioFollowsItsHeadersAfterAJumpLoopsFromItsStart) {
    auto cut = [](Bytes ogg, int64_t positionsFrom) {
        ogg = bgmtest::WithPositionsFrom(ogg, positionsFrom);
        for (const PageAt& p : PagesOf(ogg)) {
            uint32_t sequence = 0;
            for (size_t i = 0; i < 4; ++i) sequence |= uint32_t(ogg[p.at + 18 + i]) << (8 * i);
            if (sequence < 2) continue;  // the headers' pages
            PutLittleEndian(ogg.data() + p.at + 18, sequence + 12, 4);
            SetChecksum(ogg, p);
        }
        return ogg;
    };
    const struct {
        const char* what;
        Bytes ogg;
    } cases[] = {
        {"positions from 0", cut(bgmtest::SweepOgg(44100, {}), 0)},
        {"positions from past 0", cut(bgmtest::SweepOgg(44100, {}), 238272)},
        {"a loop start alone", cut(bgmtest::SweepOgg(44100, {"LOOPSTART=10000"}), 238272)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int16_t> once = bgmtest::Reference(c.ogg);
        const size_t frames = once.size() / 2;
        ASSERT_GT(frames, 40000u);
        const Played p = Play(c.ogg, true, 4 * frames);
        EXPECT_FALSE(p.finished);
        for (size_t pass = 0; pass < 4; ++pass)
            EXPECT_EQ(
                std::vector<int16_t>(p.out.begin() + static_cast<std::ptrdiff_t>(2 * pass * frames),
                                     p.out.begin() + static_cast<std::ptrdiff_t>(2 * (pass + 1) * frames)),
                once)
                << "pass " << pass;
    }
}

}  // namespace kt_bgm_hole_test
