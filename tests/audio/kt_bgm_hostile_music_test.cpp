// Music files that cost the player more than they play, or hang it, and files that could not be opened
// without a word: each either plays, or fails its open or ends with one line naming it; none hangs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/kt_bgm_decoder.h"
#include "bgm_test_util.h"
#include "platform/audio/vorbis_setup_check.h"
#include "platform/system/clock.h"
#include "support/vorbis_setup_writer.h"

namespace kt_bgm_hostile_test {

using bgmtest::MemorySource;
using testsupport::LogCapture;

// A processor clock that moves `step` microseconds each time it is read, and `jump` more at its first
// read after `jumpAfter` reads: decoding that costs as much as the test says.
class TickingClock final : public plat::Clock {
public:
    TickingClock(int64_t step, int64_t jump, int jumpAfter)
        : step_(step), jump_(jump), jumpAfter_(jumpAfter) {}
    int64_t Microseconds() const override {
        now_ += step_ + (reads_++ == jumpAfter_ ? jump_ : 0);
        return now_;
    }

private:
    int64_t step_, jump_;
    int jumpAfter_;
    mutable int64_t now_ = 0;
    mutable int reads_ = 0;
};

// The calling thread's processor time, a hundred times over: decoding charged as on a processor a hundred
// times slower than the one running the test. A music far costlier than its share is then ended on any
// machine, however fast, while its decoding still has to cost something real.
class HundredfoldCpuClock final : public plat::Clock {
public:
    int64_t Microseconds() const override { return 100 * thread_.Microseconds(); }

private:
    plat::ThreadCpuClock thread_;
};

// `ogg` behind an ID3v2 tag declaring `body` bytes, of which only `kept` are there when given (a damaged
// file).
std::vector<unsigned char> WithId3Tag(const std::vector<unsigned char>& ogg, size_t body,
                                      size_t kept = SIZE_MAX) {
    std::vector<unsigned char> file = {'I', 'D', '3', 4, 0, 0};
    for (int shift = 21; shift >= 0; shift -= 7)
        file.push_back(static_cast<unsigned char>((body >> shift) & 0x7F));
    file.resize(file.size() + std::min(body, kept), 'x');
    file.insert(file.end(), ogg.begin(), ogg.end());
    return file;
}

// `ogg` with a page inserted after its page `after`: a part of a packet that no page ends (255 bytes, one
// segment of 255), claiming position 2^40, as a file built to make libvorbisfile's exact seek decode on
// past the page that ends its bisection would have it. The decoder seeks by page and reads on itself: the
// page is only a hole.
std::vector<unsigned char> WithPositionNoPacketEndsOn(const std::vector<unsigned char>& ogg, size_t after) {
    const std::vector<bgmtest::PageAt> pages = bgmtest::PagesOf(ogg);
    const size_t cut = pages.at(after).End();
    std::vector<unsigned char> out(ogg.begin(), ogg.begin() + static_cast<std::ptrdiff_t>(cut));
    const bgmtest::PageAt page{out.size(), 28, 255, -1};
    out.insert(out.end(), ogg.begin() + static_cast<std::ptrdiff_t>(pages[after].at),
               ogg.begin() + static_cast<std::ptrdiff_t>(pages[after].at + 27));
    out.push_back(255);                  // one segment, which ends no packet
    out.resize(out.size() + 255, 0x55);  // the packet's part
    out[page.at + 5] = 0;                // not continued, not first, not last
    bgmtest::PutLittleEndian(out.data() + page.at + 6, uint64_t(1) << 40, 8);
    out[page.at + 26] = 1;
    bgmtest::SetChecksum(out, page);
    out.insert(out.end(), ogg.begin() + static_cast<std::ptrdiff_t>(cut), ogg.end());
    return out;
}

// `ogg` without its first page (its identification header), its second page flagged as beginning the
// stream: joined after another under the same serial number, the stream begins again without its header.
std::vector<unsigned char> WithoutIdentification(const std::vector<unsigned char>& ogg) {
    const std::vector<bgmtest::PageAt> pages = bgmtest::PagesOf(ogg);
    std::vector<unsigned char> out(ogg.begin() + static_cast<std::ptrdiff_t>(pages.at(1).at), ogg.end());
    bgmtest::PageAt second = pages[1];
    second.at = 0;
    out[5] |= 2;
    bgmtest::SetChecksum(out, second);
    return out;
}

// A second of music whose comment header holds `count` comments.
std::vector<unsigned char> WithComments(size_t count) {
    return bgmtest::SweepOgg(44100, std::vector<std::string>(count, "A=1"));
}

// Everything the decoder stages until it finishes (at most `seconds` of music), looped or not.
std::vector<int16_t> PullAll(KT_BGM_DECODER& d, double seconds) {
    return bgmtest::Pull(d, static_cast<size_t>(seconds * 44100));
}

TEST(KtBgmHostileMusic, EachFileOpensAndPlaysOrSaysWhyInOneLine) {
    const auto sweep = bgmtest::SweepOgg(3 * 44100, {});
    const HundredfoldCpuClock hundredfold;
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        bool opens;
        const char* line;                  // the one line expected (nullptr: none)
        const plat::Clock* cpu = nullptr;  // the decoding's processor clock; null: the thread's own
    } cases[] = {
        // libvorbisfile's seeking open found the hidden link and never returned.
        {"a link hidden inside a page", testsupport::TinyOggLinksWithPacket(testsupport::TinyOggLink(3)),
         false, "a page begins inside the page at byte"},
        // Two links of some 31 MiB of decode tables each: libvorbis rebuilt them at every switch, more
        // than ten seconds of processor time for each second played. Charged a hundredfold it is thousands
        // of times over its share, so however fast the machine it ends, after a few switches.
        {"two heavy links switching", bgmtest::CorpusFile("music/two-heavy-links-switching.ogg"), true,
         "of processor time for", &hundredfold},
        {"a real music behind a 100 KB ID3v2 tag", WithId3Tag(sweep, 100000), true, nullptr,
         &bgmtest::StillCpuClock()},
        {"not Ogg at all", std::vector<unsigned char>(5000, 'x'), false, "not an Ogg Vorbis stream"},
        {"an ID3v2 tag and nothing after it", WithId3Tag({}, 100), false, "not an Ogg Vorbis stream"},
        {"a tag longer than the file", WithId3Tag({}, 100000, 50000), false,
         "the stream ends inside its ID3v2 tag"},
        {"a page claiming a position no packet ends on", WithPositionNoPacketEndsOn(sweep, 3), true, nullptr,
         &bgmtest::StillCpuClock()},
        // Each makes libvorbis give no frames for one packet, no more: they play (the layouts that make
        // packets give none again and again are refused, kt_bgm_decoder_silence_test.cpp).
        {"an end-of-stream page inside the link", bgmtest::WithEndOfStreamAt(sweep, 2), true, nullptr,
         &bgmtest::StillCpuClock()},
        {"a page claiming a negative position", bgmtest::WithPosition(sweep, 2, -1000000), true, nullptr,
         &bgmtest::StillCpuClock()},
        // Files joined end to end under one serial number: the stream begins again with its header, or, a
        // part lost, without it.
        {"a music joined to itself", bgmtest::Joined(sweep, sweep), true, nullptr, &bgmtest::StillCpuClock()},
        {"the stream begun again without its header", bgmtest::Joined(sweep, WithoutIdentification(sweep)),
         true, nullptr, &bgmtest::StillCpuClock()},
        // libvorbis parses a comment header in one go, an allocation a comment, and frees them one by one.
        {"comments up to the bound", WithComments(plat::kMaxVorbisComments), true, nullptr,
         &bgmtest::StillCpuClock()},
        {"one comment more", WithComments(plat::kMaxVorbisComments + 1), false,
         "comment headers hold more than 65536 comments"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        MemorySource src;
        src.bytes = c.bytes;
        KT_BGM_DECODER d;
        if (c.cpu != nullptr) d.SetCpuClock(*c.cpu);
        LogCapture log;
        const bool opened = d.Open(src.Source(), "bgm/hostile.ogg");
        EXPECT_EQ(opened, c.opens);
        if (opened != c.opens) continue;
        if (c.opens) {
            ASSERT_TRUE(d.Rewind(true));
            PullAll(d, 10.0);
        } else {
            EXPECT_EQ(src.closes, 1);
        }
        if (c.line == nullptr) {
            EXPECT_TRUE(log.lines.empty());
            EXPECT_FALSE(d.Finished());
            continue;
        }
        EXPECT_TRUE(!c.opens || d.Finished());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("bgm/hostile.ogg"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.line), std::string::npos) << log.lines[0];
    }
}

TEST(KtBgmHostileMusic, BehindAnId3TagTheMusicPlaysSampleForSample) {
    const auto sweep = bgmtest::SweepOgg(44100, {"LOOPSTART=11025", "LOOPLENGTH=22050"});
    std::vector<std::vector<int16_t>> outs;
    for (const auto& bytes : {sweep, WithId3Tag(sweep, 100000), WithId3Tag(WithId3Tag(sweep, 10), 70000)}) {
        MemorySource src;
        src.bytes = bytes;
        KT_BGM_DECODER d;
        d.SetCpuClock(bgmtest::StillCpuClock());
        ASSERT_TRUE(d.Open(src.Source(), "bgm/tagged.ogg"));
        EXPECT_EQ(d.LoopLength(), 22050);
        ASSERT_TRUE(d.Rewind(false));
        outs.push_back(PullAll(d, 3.0));  // the window loops, as the tags say
    }
    ASSERT_GE(outs[0].size() / 2, size_t(3 * 44100));
    EXPECT_EQ(outs[1], outs[0]);
    EXPECT_EQ(outs[2], outs[0]);
}

TEST(KtBgmHostileMusic, DecodingPastHalfThePlayingTimeEndsTheMusicWithOneLine) {
    // The decoder's processor time, as its clock says, against the music it stages, looped: a first cost
    // within the first window's allowance and a steady cheap one play on, a music that costs more than
    // half of a window ends.
    const auto sweep = bgmtest::SweepOgg(6 * 44100, {});
    const int64_t firstWindow = KT_BGM_DECODER::kCpuWindowMicros + KT_BGM_DECODER::kCpuFirstWindowExtraMicros;
    const struct {
        const char* name;
        int64_t step, jump;
        int jumpAfter;
        bool ends;
    } cases[] = {
        {"cheap", 1, 0, 0, false},
        {"a costly start within the allowance", 1, firstWindow - 10000, 3, false},
        {"a costly start past it", 1, firstWindow + 1, 3, true},
        {"a costly second window", 1, KT_BGM_DECODER::kCpuWindowMicros + 1, 600, true},
        {"every read costly", 20000, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TickingClock clock(c.step, c.jump, c.jumpAfter);
        MemorySource src;
        src.bytes = sweep;
        KT_BGM_DECODER d;
        d.SetCpuClock(clock);
        LogCapture log;
        ASSERT_TRUE(d.Open(src.Source(), "bgm/costly.ogg"));
        ASSERT_TRUE(d.Rewind(true));
        PullAll(d, 10.0);
        EXPECT_EQ(d.Finished(), c.ends);
        if (!c.ends) {
            EXPECT_TRUE(log.lines.empty());
            continue;
        }
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("bgm/costly.ogg"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find("of processor time for"), std::string::npos) << log.lines[0];
    }
}

// libvorbisfile's seeking open finds a chained file's links by bisection, one level of recursion a link;
// where a later level fails, the headers each earlier level read are never freed (a vorbis_info and its
// codebooks a link, again at every open of the file). A chain it could fail on after reading a second link
// is refused before it sees the file, with one line; the sanitizer build's leak check at exit finds
// whatever such an open would have left. Chains of whole links open as before.
TEST(KtBgmHostileMusic, AChainLibvorbisfileCouldNotOpenWholeIsRefusedBeforeItReadsALink) {
    auto link = [](uint32_t serial) { return bgmtest::WithSerial(bgmtest::SweepOgg(11025, {}), serial); };
    const std::vector<unsigned char> a = link(1), b = link(2), c = link(3);
    const auto aPages = bgmtest::PagesOf(a), bPages = bgmtest::PagesOf(b), cPages = bgmtest::PagesOf(c);
    ASSERT_GE(aPages.size(), 3u);
    ASSERT_GE(bPages.size(), 3u);
    // A page of the first link copied after the second: the bisection lands on it and takes it for the
    // start of a third link (the shape of the fuzzer's file).
    const std::vector<unsigned char> strayPage(a.begin() + static_cast<long>(aPages[2].at),
                                               a.begin() + static_cast<long>(aPages[2].End()));
    // The third link's identification header claiming Vorbis version 1, which libvorbis refuses.
    std::vector<unsigned char> badIdent = c;
    badIdent[cPages[0].at + cPages[0].headerBytes + 7] = 1;
    bgmtest::SetChecksum(badIdent, cPages[0]);
    // The second link's headers alone: libvorbisfile reads on from them into the third link's first page
    // and starts its next search past it.
    const std::vector<unsigned char> bHeaders(b.begin(), b.begin() + static_cast<long>(bPages[1].End()));
    using bgmtest::Joined;
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* line;  // nullptr: opens without a line
    } cases[] = {
        {"a page of the first link after the second", Joined(Joined(Joined(a, b), strayPage), c),
         "which its link (from byte"},
        {"a third link whose headers libvorbis refuses", Joined(Joined(a, b), badIdent),
         "cannot be opened: its Vorbis headers are damaged"},
        {"a second link without audio", Joined(Joined(a, bHeaders), c), "no audio page with a position"},
        {"three links", Joined(Joined(a, b), c), nullptr},
        {"the first link again after the second", Joined(Joined(a, b), a), nullptr},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        for (const bool loop : {false, true}) {
            MemorySource src;
            src.bytes = cs.bytes;
            KT_BGM_DECODER d;
            d.SetCpuClock(bgmtest::StillCpuClock());
            LogCapture log;
            const bool opened = d.Open(src.Source(), "bgm/chain.ogg");
            EXPECT_EQ(opened, cs.line == nullptr);
            if (opened) {
                ASSERT_TRUE(d.Rewind(loop));
                PullAll(d, 1.0);
                EXPECT_TRUE(log.lines.empty());
                continue;
            }
            EXPECT_EQ(src.closes, 1);
            bgmtest::ExpectOneLine(log, "bgm/chain.ogg", cs.line);
        }
    }
}

}  // namespace kt_bgm_hostile_test
