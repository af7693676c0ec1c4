// Opening a music reads and checksums in proportion to the file's bytes, whatever lies before or after its
// Ogg data: libvorbisfile is given the file up to the end of its last page, so junk after the music is read
// once, by the check before it, and the music plays as it plays without it; junk before the music that
// would cost libvorbisfile's page search thousands of times its size is refused with one line. The work is
// counted in bytes, never timed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "audio/kt_bgm_decoder.h"
#include "bgm_test_util.h"

namespace kt_bgm_open_cost_test {

using bgmtest::Joined;
using bgmtest::MemorySource;
using testsupport::LogCapture;
using Bytes = std::vector<unsigned char>;

// Every block the decoder stages playing the music once to its end, and a block of the silence after it.
std::vector<int16_t> PlayOnce(KT_BGM_DECODER& d) {
    EXPECT_TRUE(d.Rewind(false));
    return bgmtest::Pull(d, 3 * 44100);
}

// A decoder on the still processor clock that has opened `file` from memory, the source counting what the
// open read.
struct OpenedMusic {
    MemorySource src;
    KT_BGM_DECODER d;
    bool opened = false;

    OpenedMusic(const Bytes& file, const char* name) {
        src.bytes = file;
        d.SetCpuClock(bgmtest::StillCpuClock());
        opened = d.Open(src.Source(), name);
    }
};

// Reading the whole file once for the check, libvorbisfile's open and the links' headers read again come
// to little more than two readings of the file.
constexpr uint64_t kMaxReadingsPerOpen = 3;

TEST(KtBgmOpenCost, JunkAfterTheMusicIsReadOnceAndThePlayIsTheSame) {
    const Bytes sweep = bgmtest::SweepOgg(2 * 44100, {});
    std::mt19937 random(11);
    Bytes noise(64 << 10);
    for (auto& b : noise) b = static_cast<unsigned char>(random());
    MemorySource plain;
    plain.bytes = sweep;
    KT_BGM_DECODER reference;
    reference.SetCpuClock(bgmtest::StillCpuClock());
    ASSERT_TRUE(reference.Open(plain.Source(), "bgm/plain.ogg"));
    const std::vector<int16_t> expected = PlayOnce(reference);
    ASSERT_GE(expected.size() / 2, size_t(2 * 44100));
    ASSERT_TRUE(reference.Finished());

    const struct {
        const char* name;
        Bytes tail;
    } cases[] = {
        // libvorbisfile looked for the last page from the end, 64 KB back at a time, reading to the end
        // each time: 16 steps for 1 MiB.
        {"1 MiB of zeros", Bytes(1 << 20, 0)},
        // Each capture checksummed its claimed 41 KB before the search stepped one byte on.
        {"256 KiB of capture bait", testsupport::OggCaptureBait(256 << 10)},
        {"64 KiB of random bytes", noise},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySource src;
        src.bytes = Joined(sweep, c.tail);
        KT_BGM_DECODER d;
        d.SetCpuClock(bgmtest::StillCpuClock());
        LogCapture log;
        ASSERT_TRUE(d.Open(src.Source(), "bgm/tail.ogg"));
        EXPECT_LE(src.bytesRead, kMaxReadingsPerOpen * src.bytes.size());
        EXPECT_LE(d.OpenChecksummedBytes(), kMaxReadingsPerOpen * src.bytes.size());
        EXPECT_EQ(d.TotalFrames(), reference.TotalFrames());
        EXPECT_EQ(PlayOnce(d), expected);
        EXPECT_TRUE(log.lines.empty());
    }
}

// However long the junk after a music, its open (a seeking reader's, which reads the whole file first)
// reads no more than the most a music may have, and refuses it there with one line.
TEST(KtBgmOpenCost, AMusicLargerThanTheBoundIsRefusedOnceItsBytesPassIt) {
    // The sweep, then zeros without end.
    struct EndlessSource {
        Bytes music;
        uint64_t pos = 0;
        uint64_t bytesRead = 0;
    } endless{bgmtest::SweepOgg(44100, {})};
    KT_BGM_SOURCE source;
    source.handle = &endless;
    source.read = [](void* dst, size_t size, size_t count, void* h) -> size_t {
        auto* e = static_cast<EndlessSource*>(h);
        auto* out = static_cast<unsigned char*>(dst);
        const size_t n = size * count;
        for (size_t i = 0; i < n; ++i, ++e->pos) out[i] = e->pos < e->music.size() ? e->music[e->pos] : 0;
        e->bytesRead += n;
        return count;
    };
    source.seek = [](void* h, int64_t offset, int origin) -> int {
        if (origin != SEEK_SET || offset < 0) return -1;  // it has no end to seek from
        static_cast<EndlessSource*>(h)->pos = static_cast<uint64_t>(offset);
        return 0;
    };
    source.tell = [](void* h) -> long { return static_cast<long>(static_cast<EndlessSource*>(h)->pos); };
    KT_BGM_DECODER d;
    d.SetCpuClock(bgmtest::StillCpuClock());
    LogCapture log;
    EXPECT_FALSE(d.Open(source, "bgm/endless.ogg"));
    EXPECT_GT(endless.bytesRead, KT_BGM_DECODER::kMaxMusicBytes);
    EXPECT_LE(endless.bytesRead, KT_BGM_DECODER::kMaxMusicBytes + (1 << 20));
    bgmtest::ExpectOneLine(log, "bgm/endless.ogg", "larger than the 128 MiB a music may have");
}

TEST(KtBgmOpenCost, CaptureBaitBeforeTheMusicIsRefusedWithOneLine) {
    // Music longer than a capture's claim (noise takes many bytes a second): the pages after the bait are
    // found, and libvorbisfile, looking for the first of them, would checksum a claimed page for every 7
    // bytes of bait.
    std::mt19937 random(5);
    std::vector<float> noise(3 * 2 * 44100);
    for (float& v : noise) v = static_cast<float>(random() % 2001) / 2000.0f - 0.5f;
    const Bytes music = testsupport::EncodeOggVorbis(noise, {});
    ASSERT_GT(music.size(), size_t(48) << 10);
    MemorySource src;
    src.bytes = Joined(testsupport::OggCaptureBait(256 << 10), music);
    KT_BGM_DECODER d;
    d.SetCpuClock(bgmtest::StillCpuClock());
    LogCapture log;
    EXPECT_FALSE(d.Open(src.Source(), "bgm/bait.ogg"));
    EXPECT_EQ(src.closes, 1);
    EXPECT_LE(src.bytesRead, kMaxReadingsPerOpen * src.bytes.size());
    EXPECT_LE(d.OpenChecksummedBytes(), kMaxReadingsPerOpen * src.bytes.size());
    bgmtest::ExpectOneLine(log, "bgm/bait.ogg", "capture patterns");
}

// libvorbisfile looks for a link's last page backwards from the next link, 64 KB at a time, reading on to
// where it started at each step: junk before a link cost it the junk's square (60 MiB of zeros: seconds). A
// hole inside the music is never searched that way and plays on.
TEST(KtBgmOpenCost, ALongRunOfJunkBeforeALinkIsRefusedAndAHoleInTheMusicPlays) {
    const Bytes sweep = bgmtest::SweepOgg(4 * 44100, {});
    const auto pages = bgmtest::PagesOf(sweep);
    ASSERT_GE(pages.size(), 4u);
    const auto middle = static_cast<long>(pages[pages.size() / 2].at);
    const Bytes zeros(2 << 20, 0);
    const struct {
        const char* name;
        Bytes bytes;
        const char* line;  // nullptr: plays
    } cases[] = {
        {"before a second link", Joined(Joined(sweep, zeros), bgmtest::WithSerial(sweep, 777)),
         "bytes that begin no page lie before the page at byte"},
        {"inside the music",
         Joined(Joined(Bytes(sweep.begin(), sweep.begin() + middle), zeros),
                Bytes(sweep.begin() + middle, sweep.end())),
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        OpenedMusic music(c.bytes, "bgm/gap.ogg");
        EXPECT_EQ(music.opened, c.line == nullptr);
        EXPECT_LE(music.src.bytesRead, kMaxReadingsPerOpen * c.bytes.size());
        if (c.line == nullptr) {
            EXPECT_TRUE(log.lines.empty());
            continue;
        }
        bgmtest::ExpectOneLine(log, "bgm/gap.ogg", c.line);
    }
}

// A page of stream `serial` holding `body`, its checksum set.
Bytes StreamPage(uint32_t serial, uint32_t sequence, const Bytes& body, bool begins) {
    Bytes page(27, 0);
    std::memcpy(page.data(), "OggS", 4);
    page[5] = begins ? 2 : 0;
    bgmtest::PutLittleEndian(page.data() + 6, sequence + 1, 8);  // a position
    bgmtest::PutLittleEndian(page.data() + 14, serial, 4);
    bgmtest::PutLittleEndian(page.data() + 18, sequence, 4);
    size_t left = body.size();
    do {
        const size_t lace = std::min<size_t>(left, 255);
        page.push_back(static_cast<unsigned char>(lace));
        left -= lace;
        if (lace < 255) break;
    } while (true);
    page[26] = static_cast<unsigned char>(page.size() - 27);
    page.insert(page.end(), body.begin(), body.end());
    bgmtest::SetChecksum(page, bgmtest::PagesOf(page).front());
    return page;
}

// `link` with `junk` put before its last page, where libvorbisfile's seeking open of the whole chain read it
// again for every earlier link.
Bytes HoleBeforeLastPage(const Bytes& link, const Bytes& junk) {
    const auto at = static_cast<long>(bgmtest::PagesOf(link).back().at);
    return Joined(Joined(Bytes(link.begin(), link.begin() + at), junk), Bytes(link.begin() + at, link.end()));
}

// A chain is opened link by link, each up to its Vorbis stream's last page: whatever holes, bait and pages of
// other streams its links hold, the open reads and checksums each byte a bounded number of times, and the
// music plays as it plays without them; what cannot be read so is refused with its line.
TEST(KtBgmOpenCost, AChainsOpenReadsEachByteABoundedNumberOfTimes) {
    Bytes tiny;  // sixteen links of a few pages each, then a longer one
    for (uint32_t i = 0; i < 16; ++i)
        tiny = Joined(tiny, bgmtest::WithSerial(bgmtest::SweepOgg(2205, {}), 100 + i));
    const Bytes last = bgmtest::WithSerial(bgmtest::SweepOgg(2 * 44100, {}), 900);
    ASSERT_GE(bgmtest::PagesOf(last).size(), 4u);
    const Bytes hole(3 << 20, 0);
    const Bytes bait = testsupport::OggCaptureBait(700);

    // One link that also begins a second stream, whose pages follow its last Vorbis page after bait.
    const Bytes vorbis = bgmtest::WithSerial(bgmtest::SweepOgg(44100, {}), 1);
    const auto vorbisPages = bgmtest::PagesOf(vorbis);
    const auto firstEnd = static_cast<long>(vorbisPages.front().End());
    Bytes multiplexed(vorbis.begin(), vorbis.begin() + firstEnd);
    multiplexed = Joined(multiplexed, StreamPage(2, 0, Bytes(20, 7), true));
    multiplexed.insert(multiplexed.end(), vorbis.begin() + firstEnd, vorbis.end());
    multiplexed = Joined(Joined(multiplexed, Bytes(64 << 10, 0)), testsupport::OggCaptureBait(8 << 10));
    for (uint32_t i = 1; i <= 256; ++i)
        multiplexed = Joined(multiplexed, StreamPage(2, i, Bytes(133, 0x11), false));

    const struct {
        const char* name;
        Bytes file;
        Bytes plain;       // the same music without its junk; empty when the file is refused
        const char* line;  // the refusal's
    } cases[] = {
        {"tiny links, then a hole before a page of the last link's own stream",
         Joined(tiny, HoleBeforeLastPage(last, hole)), Joined(tiny, last), nullptr},
        {"the same hole ending in bait, before a later page of the link",
         Joined(tiny,
                Joined(last, HoleBeforeLastPage(bgmtest::WithSerial(bgmtest::SweepOgg(6 * 44100, {}), 901),
                                                Joined(hole, bait)))),
         Joined(tiny, Joined(last, bgmtest::WithSerial(bgmtest::SweepOgg(6 * 44100, {}), 901))), nullptr},
        {"pages of another stream after bait after the last Vorbis page", Joined(tiny, multiplexed),
         Joined(tiny, vorbis), nullptr},
        {"bait right before a link's last page, claiming past it",
         Joined(HoleBeforeLastPage(last, Joined(hole, bait)), tiny),
         {},
         "a capture pattern before the last Vorbis page of the link at byte 0 claims a page that runs past "
         "it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        OpenedMusic music(c.file, "bgm/chain.ogg");
        EXPECT_LE(music.src.bytesRead, kMaxReadingsPerOpen * c.file.size());
        EXPECT_LE(music.d.OpenChecksummedBytes(), kMaxReadingsPerOpen * c.file.size());
        if (c.line != nullptr) {
            EXPECT_FALSE(music.opened);
            bgmtest::ExpectOneLine(log, "bgm/chain.ogg", c.line);
            continue;
        }
        ASSERT_TRUE(music.opened);
        EXPECT_TRUE(log.lines.empty());
        OpenedMusic plain(c.plain, "bgm/plain.ogg");
        ASSERT_TRUE(plain.opened);
        EXPECT_EQ(PlayOnce(music.d), PlayOnce(plain.d));
    }
}

}  // namespace kt_bgm_open_cost_test
