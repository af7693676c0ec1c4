// Packets that give no sound: libvorbisfile's read decodes them one after the other until one gives some.
// What common tools write meets them once in a while and plays, loop after loop; a file laid out so that
// they come again and again, or so that the decoder is set up again before the music has given sound, is
// refused at open with one line. And a return to the start of a cut whose audio follows its headers after a
// jump in page numbers reads on past that jump.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/kt_bgm_decoder.h"
#include "bgm_test_util.h"

namespace kt_bgm_silence_test {

using bgmtest::Joined;
using bgmtest::MemorySource;
using bgmtest::PageAt;
using bgmtest::PagesOf;
using Bytes = std::vector<unsigned char>;
using Samples = std::vector<int16_t>;

constexpr uint32_t kSerial = 12345;  // the test encoder's
constexpr uint32_t kOtherSerial = 99;

// Three seconds of sweep: pages of some 10,000 frames, each of many packets.
const Bytes& Sweep() {
    static const Bytes sweep = bgmtest::SweepOgg(3 * 44100, {});
    return sweep;
}

Bytes PageBytes(const Bytes& ogg, const PageAt& p) {
    return Bytes(ogg.begin() + static_cast<std::ptrdiff_t>(p.at),
                 ogg.begin() + static_cast<std::ptrdiff_t>(p.End()));
}

// The pages of `ogg` from page `from` on.
Bytes FromPage(const Bytes& ogg, size_t from) {
    return Bytes(ogg.begin() + static_cast<std::ptrdiff_t>(PagesOf(ogg).at(from).at), ogg.end());
}

// The sweep with the headers' pages of a second stream in its opening: a page beginning it after the Vorbis
// stream's first page, and one ending it after the Vorbis headers (as Ogg Skeleton lies beside the music
// in a page tool's cut).
Bytes WithSecondStream(const Bytes& ogg) {
    const std::vector<PageAt> pages = PagesOf(ogg);
    Bytes out = PageBytes(ogg, pages[0]);
    out = Joined(out, testsupport::OggPage(kOtherSerial, 0, 2, 0, {Bytes{'f', 'i', 's', 'h'}}));
    out = Joined(out, PageBytes(ogg, pages[1]));
    out = Joined(out, testsupport::OggPage(kOtherSerial, 1, 4, 0, {}));
    return Joined(out, FromPage(ogg, 2));
}

// The sweep's audio packets, `perPage` to a page after its headers' pages, each page claiming the position
// `position(page index)` with `flags`; `before(page index)` goes before each page but the first (empty:
// nothing).
Bytes Repaged(const Bytes& opening, size_t perPage, uint8_t flags,
              const std::function<int64_t(uint32_t)>& position,
              const std::function<Bytes(uint32_t)>& before = nullptr) {
    const std::vector<Bytes> packets = testsupport::OggPackets(Sweep());
    Bytes out = opening;
    uint32_t sequence = 2;
    for (size_t i = 3; i + perPage <= packets.size(); i += perPage, ++sequence) {
        if (before && sequence > 2) out = Joined(out, before(sequence));
        const std::vector<Bytes> page(packets.begin() + static_cast<std::ptrdiff_t>(i),
                                      packets.begin() + static_cast<std::ptrdiff_t>(i + perPage));
        out = Joined(out, testsupport::OggPage(kSerial, sequence, flags, position(sequence), page));
    }
    return out;
}

// The sweep's first two pages (its headers), or with the second stream's opening pages.
Bytes Opening(bool secondStream) {
    const Bytes& source = secondStream ? WithSecondStream(Sweep()) : Sweep();
    const std::vector<PageAt> pages = PagesOf(source);
    return Bytes(source.begin(),
                 source.begin() + static_cast<std::ptrdiff_t>(pages[secondStream ? 3 : 1].End()));
}

Bytes BeginsTheSecondStreamAgain(uint32_t sequence) {
    return testsupport::OggPage(kOtherSerial, sequence, 2, 0, {Bytes{'f', 'i', 's', 'h'}});
}

struct Row {
    const char* name;
    Bytes bytes;
    const char* refusal;  // nullptr: plays
    // The most packets libvorbis may decode between two looks at a call's limits (0: not counted: a
    // stream begun again counts its headers' packets too).
    int64_t mostPackets = 3;
};

std::vector<Row> Rows() {
    const Bytes& sweep = Sweep();
    const std::vector<PageAt> pages = PagesOf(sweep);
    const Bytes audio = FromPage(sweep, 2);
    Bytes endPageAgain = PageBytes(sweep, pages.back());
    bgmtest::PutLittleEndian(endPageAgain.data() + 18, static_cast<uint32_t>(pages.size()), 4);
    bgmtest::SetChecksum(endPageAgain, PageAt{0, pages.back().headerBytes, pages.back().bodyBytes, 0});
    const Bytes twoStreams = WithSecondStream(sweep);
    return {
        // Writers' layouts.
        {"an FFmpeg cut: its pre-roll as negative positions, rising",
         bgmtest::WithPositionsFrom(sweep, -30000), nullptr},
        {"a joiner's end page repeated", Joined(sweep, endPageAgain), nullptr},
        {"a page tool's cut of a music joined to itself: the second part without its headers",
         Joined(sweep, audio), nullptr},
        {"a music joined to itself", Joined(sweep, sweep), nullptr, 0},
        {"a music of two streams joined to itself", Joined(twoStreams, twoStreams), nullptr, 0},
        {"a page flagged as the end inside the link", bgmtest::WithEndOfStreamAt(sweep, 3), nullptr},
        {"a stream begun again before every two audio packets",
         Repaged(
             Opening(true), 2, 0, [](uint32_t s) { return int64_t(s) * 2048; }, BeginsTheSecondStreamAgain),
         nullptr, 0},
        // Layouts that keep one read decoding.
        {"pages of one packet each flagged as the end, claiming the position before",
         Repaged(Opening(false), 1, 4, [](uint32_t) { return int64_t(4096); }), "give no sound"},
        {"pages of a skipped packet and one claiming a negative position",
         Joined(Opening(false),
                [] {
                    const std::vector<Bytes> packets = testsupport::OggPackets(Sweep());
                    Bytes out;
                    for (uint32_t s = 2; s < 40; ++s)
                        out = Joined(out, testsupport::OggPage(kSerial, s, 0, -1000000,
                                                               {Bytes{1}, packets.at(s + 2)}));
                    return out;
                }()),
         "give no sound"},
        // libvorbis adds the frames it trims to an int: this one wraps below 0, and the decoder then refuses
        // every later block, decoding the rest of the link in one read.
        {"a position wrapping libvorbis's count", bgmtest::WithPosition(sweep, 2, INT64_C(-2147483648)),
         "give no sound"},
        // From the link's first byte, libvorbisfile sets its decoder up at the headers, and again after the
        // stream begun again, before any sound.
        {"a stream begun again before the first audio page",
         Joined(Joined(Opening(true), BeginsTheSecondStreamAgain(2)),
                Repaged(
                    {}, 2, 0, [](uint32_t s) { return int64_t(s) * 2048; }, BeginsTheSecondStreamAgain)),
         "begins a stream again before the link's Vorbis stream has given sound"},
        {"a stream begun again before every audio packet",
         Repaged(
             Opening(true), 1, 0, [](uint32_t s) { return int64_t(s) * 1024; }, BeginsTheSecondStreamAgain),
         "begins a stream again before the link's Vorbis stream has given sound"},
    };
}

TEST(KtBgmDecoderSilence, WritersLayoutsPlayAndLayoutsThatKeepAReadDecodingAreRefused) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        MemorySource src;
        src.bytes = row.bytes;
        KT_BGM_DECODER d;
        const bgmtest::PacketCountingClock clock(d);
        d.SetCpuClock(clock);
        testsupport::LogCapture log;
        const bool opened = d.Open(src.Source(), "bgm/layout.ogg");
        EXPECT_EQ(opened, row.refusal == nullptr);
        if (!opened) {
            EXPECT_EQ(src.closes, 1);
            if (row.refusal != nullptr) bgmtest::ExpectOneLine(log, "bgm/layout.ogg", row.refusal);
            continue;
        }
        // Twice through and more, looped.
        ASSERT_TRUE(d.Rewind(true));
        const Samples out = bgmtest::Pull(d, 7 * 44100);
        EXPECT_EQ(out.size(), size_t(2 * 7 * 44100));
        EXPECT_FALSE(d.Finished());
        EXPECT_TRUE(log.lines.empty());
        if (row.mostPackets > 0) {
            EXPECT_LE(clock.Most(), row.mostPackets);
        }
    }
}

}  // namespace kt_bgm_silence_test
