// What a Vorbis setup header may ask libvorbis to build: a codebook of more entries than any encoder
// writes put one pointer per entry on the stack (2,000,000 entries killed the player), and a few bytes of
// books could make it unpack gigabytes. Such a header is refused whole, before libvorbis reads it.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <span>
#include <string>
#include <vector>

#include "platform/audio/vorbis_setup_check.h"
#include "platform/audio/wave.h"
#include "support/log_capture.h"
#include "support/ogg_encoder.h"
#include "support/vorbis_setup_writer.h"

namespace vorbis_setup_test {

using testsupport::VorbisBookSpec;

std::vector<unsigned char> Tone(int serial = 12345) {
    testsupport::OggEncodeOptions o;
    o.channels = 1;
    o.serial = serial;
    return testsupport::EncodeSineOgg(44100, 440.0, o);
}

std::vector<unsigned char> Join(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string Check(const std::vector<VorbisBookSpec>& books) {
    const auto packet = testsupport::VorbisSetupWithBooks(books);
    return plat::CheckVorbisSetupHeader(std::span<const uint8_t>(packet.data(), packet.size()));
}

TEST(VorbisSetupCheck, BooksUpToTheBoundsPassAndOneMoreIsRefused) {
    const uint32_t kMaxBook = plat::kMaxVorbisBookEntries;
    const std::vector<VorbisBookSpec> sixteenFullBooks(16, VorbisBookSpec{kMaxBook, 1, 0});
    std::vector<VorbisBookSpec> seventeen = sixteenFullBooks;
    seventeen.push_back({3, 1, 0});
    // 2^21 values in four lattices of 65,536 eight-value vectors.
    const std::vector<VorbisBookSpec> valuesAtBound(4, VorbisBookSpec{65536, 8, 1});
    std::vector<VorbisBookSpec> valuesPast = valuesAtBound;
    valuesPast.push_back({3, 1, 1});
    const struct {
        const char* name;
        std::vector<VorbisBookSpec> books;
        const char* refusal;  // nullptr: passes
    } cases[] = {
        {"libvorbis-sized books", {{3125, 5, 1}, {6561, 8, 1}, {625, 4, 1}, {8, 1, 0}}, nullptr},
        {"one book at the entry bound", {{kMaxBook, 1, 0}}, nullptr},
        {"one book past it", {{kMaxBook + 1, 1, 0}}, "codebook 0 declares 65537 entries"},
        {"the reproducer's book after a real one",
         {{625, 4, 1}, {2000000, 1, 0}},
         "codebook 1 declares 2000000 entries"},
        {"the largest a header can write", {{(1u << 24) - 1, 1, 0}}, "declares 16777215 entries"},
        {"entries of all books at the bound", sixteenFullBooks, nullptr},
        {"one entry more in all", seventeen, "more than 1048576 entries"},
        {"values of all lookups at the bound", valuesAtBound, nullptr},
        {"values past it", valuesPast, "unpack more than 2097152 values"},
        {"a book of no dimension", {{8, 0, 0}}, "codebook 0 has no dimensions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string why = Check(c.books);
        if (c.refusal == nullptr) {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_NE(why.find("Vorbis setup header refused"), std::string::npos) << why;
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        }
    }
}

TEST(VorbisSetupCheck, DamagedHeadersAreLeftToLibvorbis) {
    // A header that breaks the format before a book asks for too much is libvorbis's to refuse: the check
    // says nothing, whatever the damage.
    auto packet = testsupport::VorbisSetupWithBooks({{625, 4, 1}, {2000000, 1, 0}});
    const std::vector<unsigned char> cut(packet.begin(), packet.begin() + 12);
    EXPECT_EQ(plat::CheckVorbisSetupHeader(std::span<const uint8_t>(cut.data(), cut.size())), "");
    packet[8] ^= 0xFF;  // the first book's sync pattern
    EXPECT_EQ(plat::CheckVorbisSetupHeader(std::span<const uint8_t>(packet.data(), packet.size())), "");
    const std::vector<unsigned char> notSetup = {1, 'v', 'o', 'r', 'b', 'i', 's', 0xFF, 0xFF};
    EXPECT_EQ(plat::CheckVorbisSetupHeader(std::span<const uint8_t>(notSetup.data(), notSetup.size())), "");
}

// Where the page that completes the setup header (the stream's third packet) starts and ends.
struct PageSpan {
    size_t start = 0, end = 0;
};
PageSpan SetupPage(const std::vector<unsigned char>& ogg) {
    PageSpan found;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(ogg.size()));
    std::copy(ogg.begin(), ogg.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(ogg.size()));
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0);
    size_t at = 0;
    int packets = 0;
    ogg_page page;
    while (packets < 3 && ogg_sync_pageout(&sync, &page) == 1) {
        if (ogg_page_bos(&page) != 0) ogg_stream_reset_serialno(&stream, ogg_page_serialno(&page));
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1) ++packets;
        found = {at, at + static_cast<size_t>(page.header_len + page.body_len)};
        at = found.end;
    }
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return found;
}

TEST(VorbisSetupGate, PassesEverythingBeforeThePageThatCompletesARefusedHeader) {
    // Fed a byte at a time, the gate passes every byte before the last of the page that completes the
    // setup header, and none from it on: libvorbis never holds the whole header.
    const auto hostile = testsupport::WithExtraVorbisBook(Tone(), {2000000, 1, 0});
    const PageSpan setup = SetupPage(hostile);
    ASSERT_GT(setup.start, 0u);
    plat::VorbisSetupGate gate;
    size_t passed = 0;
    for (size_t i = 0; i < hostile.size(); ++i) passed += gate.Feed(std::span<const uint8_t>(&hostile[i], 1));
    EXPECT_EQ(passed, setup.end - 1);
    EXPECT_TRUE(gate.Refused());
    EXPECT_NE(gate.Why().find("declares 2000000 entries"), std::string::npos) << gate.Why();

    // Fed in one piece, what passes ends where the refused page starts; a refusal sticks across a seek.
    plat::VorbisSetupGate whole;
    EXPECT_EQ(whole.Feed(std::span<const uint8_t>(hostile.data(), hostile.size())), setup.start);
    whole.Restart();
    EXPECT_EQ(whole.Feed(std::span<const uint8_t>(hostile.data(), hostile.size())), 0u);

    // A stream joined after a seek: the setup page without the stream's first page is not a header
    // libvorbisfile reads; after a restart at the file's start it is.
    plat::VorbisSetupGate seeking;
    const size_t tail = hostile.size() - setup.start;
    EXPECT_EQ(seeking.Feed(std::span<const uint8_t>(hostile.data() + setup.start, tail)), tail);
    seeking.Restart();
    EXPECT_EQ(seeking.Feed(std::span<const uint8_t>(hostile.data(), hostile.size())), setup.start);

    // The plain file passes whole.
    const auto plain = Tone();
    plat::VorbisSetupGate clean;
    EXPECT_EQ(clean.Feed(std::span<const uint8_t>(plain.data(), plain.size())), plain.size());
    EXPECT_FALSE(clean.Refused());
}

TEST(VorbisSetupCheck, EffectWithAHugeCodebookIsRefusedWithOneLine) {
    const auto plain = Tone();
    const auto hostile = testsupport::WithExtraVorbisBook(plain, {2000000, 1, 0});
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"the book in the only part", hostile},
        {"the book in a chained file's second part", Join(Tone(7), hostile)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        const plat::Wave w = plat::Wave::FromMemory(c.bytes.data(), c.bytes.size(), "se/boom.ogg");
        EXPECT_TRUE(w.IsEmpty());
        EXPECT_NE(w.Error().find("declares 2000000 entries"), std::string::npos) << w.Error();
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("se/boom.ogg"), std::string::npos) << log.lines[0];
    }
    // The same tone without the book plays, all of it.
    testsupport::LogCapture log;
    const plat::Wave w = plat::Wave::FromMemory(plain.data(), plain.size(), "se/tone.ogg");
    EXPECT_EQ(w.Frames(), 44100u);
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace vorbis_setup_test
