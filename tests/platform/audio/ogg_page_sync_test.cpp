// The page sync finds the pages and skips the bytes that libogg's sync does, however the bytes come, and
// puts each byte through the checksum at most twice where libogg checksums junk that repeats the capture
// pattern thousands of times over.
#include "platform/audio/ogg_page_sync.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "platform/audio/vorbis_setup_check.h"
#include "support/ogg_encoder.h"

namespace {

struct Found {
    bool page = false;
    uint64_t start = 0, length = 0;
    bool operator==(const Found&) const = default;
};

// libogg's own sync over `bytes`, fed in pieces of `piece` bytes.
std::vector<Found> LiboggEvents(const std::vector<unsigned char>& bytes, size_t piece) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::vector<Found> found;
    uint64_t at = 0;
    for (size_t fed = 0; fed < bytes.size();) {
        const size_t n = std::min(piece, bytes.size() - fed);
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(n));
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(fed), n, buffer);
        ogg_sync_wrote(&sync, static_cast<long>(n));
        fed += n;
        for (;;) {
            ogg_page page;
            const long got = ogg_sync_pageseek(&sync, &page);
            if (got == 0) break;
            const uint64_t length = static_cast<uint64_t>(got < 0 ? -got : got);
            found.push_back({got > 0, at, length});
            at += length;
        }
    }
    ogg_sync_clear(&sync);
    return found;
}

std::vector<Found> SyncEvents(const std::vector<unsigned char>& bytes, size_t piece,
                              plat::OggPageSync& sync) {
    std::vector<Found> found;
    for (size_t fed = 0; fed < bytes.size();) {
        const size_t n = std::min(piece, bytes.size() - fed);
        sync.Feed(std::span<const uint8_t>(bytes.data() + fed, n));
        fed += n;
        for (;;) {
            const plat::OggPageSync::Event e = sync.Next();
            if (e.kind == plat::OggPageSync::Kind::kNeedMore) break;
            if (e.kind == plat::OggPageSync::Kind::kPage) {
                EXPECT_EQ(e.header.size() + e.body.size(), e.length);
                EXPECT_TRUE(
                    std::equal(e.header.begin(), e.header.end(), bytes.begin() + static_cast<long>(e.start)));
                EXPECT_TRUE(std::equal(e.body.begin(), e.body.end(),
                                       bytes.begin() + static_cast<long>(e.start + e.header.size())));
            }
            found.push_back({e.kind == plat::OggPageSync::Kind::kPage, e.start, e.length});
        }
    }
    return found;
}

std::vector<unsigned char> Joined(std::initializer_list<std::vector<unsigned char>> parts) {
    std::vector<unsigned char> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace

TEST(OggPageSync, FindsWhatLiboggFindsHoweverTheBytesCome) {
    const auto tone = testsupport::EncodeSineOgg(3 * 44100, 440.0, {});
    auto damaged = tone;
    damaged[damaged.size() / 2] ^= 0x40;
    // A page of the tone copied with one body byte changed after its checksum: a capture whose claimed page
    // is whole and wrong, followed by the real pages it overlaps.
    auto doubled = Joined({std::vector<unsigned char>(tone.begin(), tone.begin() + 6000), tone});
    doubled[5000] ^= 1;
    std::mt19937 random(7);
    std::vector<unsigned char> noise(40000);
    for (auto& b : noise) b = static_cast<unsigned char>(random());
    for (size_t i = 0; i + 4 < noise.size(); i += 997)
        std::copy_n("OggS", 4, noise.begin() + static_cast<long>(i));
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"a real file", tone},
        {"a damaged byte", damaged},
        {"a damaged copy overlapping the real pages", doubled},
        {"capture bait after the music", Joined({tone, testsupport::OggCaptureBait(30000)})},
        {"capture bait before the music", Joined({testsupport::OggCaptureBait(30000), tone})},
        {"noise with capture patterns, then the music, then zeros",
         Joined({noise, tone, std::vector<unsigned char>(5000, 0)})},
    };
    for (const auto& c : cases) {
        for (const size_t piece : {size_t(1) << 30, size_t(4096), size_t(1)}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            if (piece == 1 && c.bytes.size() > 100000) continue;
            plat::OggPageSync sync;
            EXPECT_EQ(SyncEvents(c.bytes, piece, sync), LiboggEvents(c.bytes, piece));
        }
    }
}

TEST(OggPageSync, ChecksumsEachByteAtMostTwiceWhateverTheCapturesClaim) {
    const auto tone = testsupport::EncodeSineOgg(44100, 440.0, {});
    for (const size_t bait : {size_t(64) << 10, size_t(1) << 20}) {
        const auto bytes =
            Joined({testsupport::OggCaptureBait(bait), tone, testsupport::OggCaptureBait(bait)});
        plat::OggPageSync sync;
        const auto found = SyncEvents(bytes, 65536, sync);
        ASSERT_FALSE(found.empty());
        EXPECT_LE(sync.ChecksummedBytes(), 2 * bytes.size());
        // What libogg would have spent: each capture, one every 7 bytes, claims some 41 KB.
        EXPECT_GT(sync.FailedCaptureBytes(), 1000 * bait);
    }
}

// A reader given a file up to its last page (what the music decoder gives libvorbisfile) finds the pages the
// whole file's reading finds, unless a capture before that page claims bytes past it: that reader waits at
// the capture for bytes that never come and misses the pages after it, so the file is refused.
TEST(VorbisSetupGate, ASeekingReadersFileIsJudgedUpToItsLastPage) {
    const auto tone = testsupport::EncodeSineOgg(44100, 440.0, {});
    plat::OggPageSync walk;
    const auto found = SyncEvents(tone, tone.size(), walk);
    ASSERT_GE(found.size(), 3u);
    const Found last = found.back();
    ASSERT_TRUE(last.page);
    ASSERT_EQ(last.start + last.length, tone.size());
    // A capture claiming 255 segments of 255 bytes, far more than the last page holds after it.
    std::vector<unsigned char> capture = {'O', 'g', 'g', 'S'};
    capture.resize(26, 0);
    capture.push_back(255);
    capture.resize(capture.size() + 255, 255);
    ASSERT_LT(last.length, 255u * 255u);
    const std::vector<unsigned char> before(tone.begin(), tone.begin() + static_cast<long>(last.start));
    const std::vector<unsigned char> lastPage(tone.begin() + static_cast<long>(last.start), tone.end());
    const std::vector<unsigned char> zeros(size_t(70) << 10, 0);
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        uint64_t pagesEnd;
        const char* why;
    } cases[] = {
        {"junk after the last page", Joined({tone, zeros}), tone.size(), ""},
        {"a capture claiming past the last page", Joined({before, capture, lastPage, zeros}),
         tone.size() + capture.size(),
         "Ogg file refused: a capture pattern before its last page claims a page that runs past it"},
        {"the same capture after the last page", Joined({tone, capture, zeros}), tone.size(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::VorbisSetupGate gate(plat::VorbisSetupGate::Reader::kSeeking);
        gate.Feed(std::span<const uint8_t>(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(gate.Why(), "");
        gate.Finish();
        EXPECT_EQ(gate.PagesEnd(), c.pagesEnd);
        EXPECT_EQ(gate.Why(), c.why);
    }
}
