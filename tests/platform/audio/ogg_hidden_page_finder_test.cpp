// A valid Ogg page that begins inside another page is found by a seeking reader and not by a front-to-back
// one (libvorbisfile's seeking open then chased a hidden link for ever): the gate for a seeking reader
// refuses such a file, wherever the hidden page ends, however the bytes come; a front-to-back gate lets it
// through, and capture patterns that begin no valid page pass up to a bound.
#include "platform/audio/ogg_hidden_page_finder.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/vorbis_setup_check.h"
#include "support/ogg_encoder.h"
#include "support/vorbis_setup_writer.h"

namespace {

using Gate = plat::VorbisSetupGate;

struct PageAt {
    size_t start = 0, headerBytes = 0, bodyBytes = 0;
};

std::vector<PageAt> Pages(const std::vector<unsigned char>& ogg) {
    std::vector<PageAt> pages;
    for (size_t at = 0; at + 27 <= ogg.size();) {
        PageAt p{at, 27u + ogg[at + 26], 0};
        for (size_t i = 27; i < p.headerBytes; ++i) p.bodyBytes += ogg[at + i];
        pages.push_back(p);
        at += p.headerBytes + p.bodyBytes;
    }
    return pages;
}

void SetChecksum(std::vector<unsigned char>& ogg, size_t start, size_t headerBytes, size_t bodyBytes) {
    ogg_page page{&ogg[start], static_cast<long>(headerBytes), &ogg[start + headerBytes],
                  static_cast<long>(bodyBytes)};
    ogg_page_checksum_set(&page);
}

// A real tone whose last audio page but one hides, 10 bytes before its end, the start of a one-segment page
// of 40 bytes whose last 30 bytes are the next page's first: valid only once the next page has come.
std::vector<unsigned char> PageRunningIntoTheNext() {
    std::vector<unsigned char> ogg = testsupport::EncodeSineOgg(88200, 440.0, {});
    const std::vector<PageAt> pages = Pages(ogg);
    if (pages.size() < 4) return {};
    const PageAt outer = pages[pages.size() - 2];
    const size_t end = outer.start + outer.headerBytes + outer.bodyBytes;
    const size_t at = end - 28 - 10;
    const unsigned char header[28] = {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      99,  0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 1, 40};
    std::memcpy(&ogg[at], header, sizeof header);
    SetChecksum(ogg, at, 28, 40);
    SetChecksum(ogg, outer.start, outer.headerBytes, outer.bodyBytes);
    return ogg;
}

std::string Judge(const std::vector<unsigned char>& file, Gate::Reader reader, bool byteByByte) {
    Gate gate(reader);
    if (byteByByte)
        for (const unsigned char& b : file) gate.Feed(std::span<const uint8_t>(&b, 1));
    else
        gate.Feed(std::span<const uint8_t>(file.data(), file.size()));
    return gate.Why();
}

std::vector<unsigned char> Patterns(int count) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < count; ++i) bytes.insert(bytes.end(), {'O', 'g', 'g', 'S', 0, 0, 0, 0});
    return bytes;
}

}  // namespace

TEST(OggHiddenPageFinder, APageInsideAnotherRefusesTheFileForASeekingReader) {
    std::vector<unsigned char> damagedInner = testsupport::TinyOggLink(3);
    for (const PageAt& p : Pages(damagedInner))
        damagedInner[p.start + p.headerBytes] ^= 1;  // none sums right
    const struct {
        const char* name;
        std::vector<unsigned char> file;
        const char* refusal;  // for a seeking reader; nullptr: passes
    } cases[] = {
        {"a whole link inside a packet", testsupport::TinyOggLinksWithPacket(testsupport::TinyOggLink(3)),
         "a page begins inside the page at byte"},
        {"a page running into the next page", PageRunningIntoTheNext(),
         "a page begins inside the page at byte"},
        {"a hidden link whose pages do not sum right", testsupport::TinyOggLinksWithPacket(damagedInner),
         nullptr},
        {"capture patterns up to the bound",
         testsupport::TinyOggLinksWithPacket(Patterns(plat::OggHiddenPageFinder::kMaxCapturePatterns)),
         nullptr},
        {"one more",
         testsupport::TinyOggLinksWithPacket(Patterns(plat::OggHiddenPageFinder::kMaxCapturePatterns + 1)),
         "capture pattern appears inside its pages more than 64 times"},
        {"a real tone", testsupport::EncodeSineOgg(88200, 440.0, {}), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        for (const bool byteByByte : {false, true}) {
            SCOPED_TRACE(byteByByte ? "fed a byte at a time" : "fed whole");
            const std::string why = Judge(c.file, Gate::Reader::kSeeking, byteByByte);
            if (c.refusal == nullptr)
                EXPECT_EQ(why, "");
            else
                EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
            // Read front to back the hidden pages are never met: nothing to refuse.
            EXPECT_EQ(Judge(c.file, Gate::Reader::kFrontToBack, byteByByte), "");
        }
    }
}
