// What a Vorbis setup header may ask libvorbis to build: a codebook of more entries than any encoder
// writes put one pointer per entry on the stack (2,000,000 entries killed the player), and a few bytes of
// books could make it unpack gigabytes. Such a header is refused whole, before libvorbis reads it; so is
// one the check cannot read to its end as libvorbis reads it, and a file whose links together ask for
// more than one file may.
#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/vorbis_setup_check.h"
#include "platform/audio/vorbis_setup_reader.h"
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

std::string CheckPacket(const std::vector<unsigned char>& packet, int channels = 2) {
    return plat::CheckVorbisSetupPacket(std::span<const uint8_t>(packet.data(), packet.size()), channels);
}

std::string Check(const std::vector<VorbisBookSpec>& books) {
    return CheckPacket(testsupport::VorbisSetupWithBooks(books));
}

// Whether libvorbis itself reads the setup header `setup` (after an identification header of `channels`
// channels and a comment header) without an error. It unpacks only: nothing it builds to decode.
bool LibvorbisReads(const std::vector<unsigned char>& setup, int channels) {
    std::vector<unsigned char> packets[] = {testsupport::VorbisIdentHeader(channels),
                                            testsupport::VorbisCommentHeader(), setup};
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    int rc = 0;
    for (int i = 0; i < 3 && rc == 0; ++i) {
        ogg_packet p{};
        p.packet = packets[i].data();
        p.bytes = static_cast<long>(packets[i].size());
        p.b_o_s = i == 0 ? 1 : 0;
        p.packetno = i;
        rc = vorbis_synthesis_headerin(&info, &comment, &p);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return rc == 0;
}

// The setup header an encoder wrote into `ogg` (its third packet) and the channel count of its first.
struct EncodedSetup {
    std::vector<unsigned char> packet;
    int channels = 0;
};
EncodedSetup SetupOf(const std::vector<unsigned char>& ogg) {
    EncodedSetup found;
    const std::vector<std::vector<unsigned char>> packets = testsupport::OggPackets(ogg);
    if (packets.size() < 3 || packets[0].size() < 12) return found;
    found.channels = packets[0][11];
    found.packet = packets[2];
    return found;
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

using Writer = testsupport::VorbisBitWriter;

// A setup header whose sections are the smallest a decoder accepts but for one, written by `section`.
testsupport::VorbisSetupSpec With(testsupport::VorbisSetupSpec::Section testsupport::VorbisSetupSpec::*field,
                                  testsupport::VorbisSetupSpec::Section section,
                                  std::vector<VorbisBookSpec> books = {{16, 1, 0}, {16, 2, 1}}) {
    testsupport::VorbisSetupSpec spec;
    spec.books = std::move(books);
    spec.*field = std::move(section);
    return spec;
}
constexpr auto kBooks = &testsupport::VorbisSetupSpec::rawBooks;
constexpr auto kFloors = &testsupport::VorbisSetupSpec::floors;
constexpr auto kResidues = &testsupport::VorbisSetupSpec::residues;
constexpr auto kMappings = &testsupport::VorbisSetupSpec::mappings;
constexpr auto kModes = &testsupport::VorbisSetupSpec::modes;
constexpr auto kTimes = &testsupport::VorbisSetupSpec::times;

// One floor of type 1 with one partition of class 0, that class written by `cls`, then `posts` points.
testsupport::VorbisSetupSpec::Section Floor1(std::function<void(Writer&)> cls, std::vector<uint32_t> posts) {
    return [cls, posts](Writer& w) {
        w.Put(0, 6);
        w.Put(1, 16);
        w.Put(1, 5);  // one partition
        w.Put(0, 4);  // of class 0
        cls(w);
        w.Put(0, 2);  // multiplier
        w.Put(8, 4);  // range bits
        for (const uint32_t x : posts) w.Put(x, 8);
    };
}

// One residue of `type`, `partitions` classes (class 0 cascading to `stageBook`, when given), classed by
// `classBook`; `count` residues like it.
testsupport::VorbisSetupSpec::Section Residues(uint32_t type, uint32_t partitions, uint32_t classBook,
                                               int stageBook = -1, uint32_t count = 1) {
    return [=](Writer& w) {
        w.Put(count - 1, 6);
        for (uint32_t r = 0; r < count; ++r) {
            w.Put(type, 16);
            w.Put(0, 24);
            w.Put(0, 24);
            w.Put(0, 24);
            w.Put(partitions - 1, 6);
            w.Put(classBook, 8);
            for (uint32_t j = 0; j < partitions; ++j) {
                w.Put(j == 0 && stageBook >= 0 ? 1 : 0, 3);
                w.Put(0, 1);
            }
            if (stageBook >= 0) w.Put(static_cast<uint64_t>(stageBook), 8);
        }
    };
}

// One mapping of type 0: `submaps` submaps (channels muxed by `mux`), coupling `pairs`, `reserved` bits,
// each submap onto floor `floor` and residue 0.
testsupport::VorbisSetupSpec::Section Mapping(uint32_t submaps,
                                              std::vector<std::pair<uint32_t, uint32_t>> pairs,
                                              int channelBits, uint32_t reserved = 0, uint32_t floor = 0,
                                              std::vector<uint32_t> mux = {}) {
    return [=](Writer& w) {
        w.Put(0, 6);
        w.Put(0, 16);
        w.Put(submaps > 1 ? 1 : 0, 1);
        if (submaps > 1) w.Put(submaps - 1, 4);
        w.Put(pairs.empty() ? 0 : 1, 1);
        if (!pairs.empty()) {
            w.Put(pairs.size() - 1, 8);
            for (const auto& [m, a] : pairs) {
                w.Put(m, channelBits);
                w.Put(a, channelBits);
            }
        }
        w.Put(reserved, 2);
        for (const uint32_t c : mux) w.Put(c, 4);
        for (uint32_t s = 0; s < submaps; ++s) {
            w.Put(0, 8);
            w.Put(floor, 8);
            w.Put(0, 8);
        }
    };
}

testsupport::VorbisSetupSpec::Section Mode(uint32_t window, uint32_t mapping) {
    return [=](Writer& w) {
        w.Put(0, 6);
        w.Put(0, 1);
        w.Put(window, 16);
        w.Put(0, 16);
        w.Put(mapping, 8);
    };
}

TEST(VorbisSetupCheck, HeadersAreReadToTheirEndAsLibvorbisReadsThem) {
    // Each header is one that the check used to pass on unread, or read otherwise than libvorbis. Now each
    // is read to its framing bit as libvorbis reads it, and refused with a reason where libvorbis would
    // refuse it, or would build more than the bounds allow from it.
    const VorbisBookSpec kZeroEntriesWithLookup{0, 2, 1};
    const VorbisBookSpec kEightMillion{(1u << 23) - 1, 1, 0};
    const VorbisBookSpec kClassBook16x2{65536, 16, 0};  // 2 classes over 16 dimensions: 65,536 words
    testsupport::VorbisSetupSpec zeroThenHuge;
    zeroThenHuge.books = {kZeroEntriesWithLookup, kEightMillion};
    zeroThenHuge.classBook = 1;
    testsupport::VorbisSetupSpec zeroThenSmall = zeroThenHuge;
    zeroThenSmall.books = {kZeroEntriesWithLookup, {16, 1, 0}};
    testsupport::VorbisSetupSpec noFraming;
    noFraming.framing = false;
    const auto oneClass = [](Writer& w) {
        w.Put(0, 3);  // one dimension
        w.Put(0, 2);  // no subclasses
        w.Put(0, 8);  // no book
    };
    const struct {
        const char* name;
        testsupport::VorbisSetupSpec spec;
        int channels;
        const char* refusal;  // nullptr: passes
        bool libvorbisReads;
    } cases[] = {
        // Codebooks.
        {"a zero-entry book with a lookup stores no values", zeroThenSmall, 2, nullptr, true},
        {"and the next book is read where libvorbis reads it", zeroThenHuge, 2,
         "codebook 1 declares 8388607 entries", true},
        {"lengths as runs longer than a code of that length holds",
         With(kBooks,
              [](Writer& w) {
                  w.Put(0, 8);
                  w.Put(0x564342, 24);
                  w.Put(1, 16);
                  w.Put(4, 24);
                  w.Put(1, 1);  // ordered
                  w.Put(0, 5);  // from length 1
                  w.Put(3, 3);  // three codes of one bit
                  w.Put(1, 1);
                  w.Put(0, 4);
              }),
         2, "code lengths do not form a code", false},
        {"sparse lengths, every other entry unused",
         With(kBooks,
              [](Writer& w) {
                  w.Put(0, 8);
                  w.Put(0x564342, 24);
                  w.Put(1, 16);
                  w.Put(8, 24);
                  w.Put(0, 1);  // unordered
                  w.Put(1, 1);  // sparse
                  for (int e = 0; e < 8; ++e) {
                      w.Put(e % 2 == 0 ? 1 : 0, 1);
                      if (e % 2 == 0) w.Put(1, 5);  // length 2
                  }
                  w.Put(0, 4);
              }),
         2, nullptr, true},
        {"a lookup of type 3",
         With(kBooks,
              [](Writer& w) {
                  w.Put(0, 8);
                  w.Put(0x564342, 24);
                  w.Put(1, 16);
                  w.Put(2, 24);
                  w.Put(1, 1);
                  w.Put(0, 5);
                  w.Put(2, 2);
                  w.Put(3, 4);
              }),
         2, "lookup type 3", false},
        {"dimensions times entries past 24 bits", With(kTimes, {}, {{65536, 256, 0}}), 2,
         "more dimensions times entries than the format allows", false},
        // The sections after the codebooks, which the check used to skip.
        {"a time slot of type 1", With(kTimes, [](Writer& w) { w.Put(0, 6), w.Put(1, 16); }), 2,
         "time slot 0 has type 1", false},
        {"a floor of type 2", With(kFloors, [](Writer& w) { w.Put(0, 6), w.Put(2, 16); }), 2,
         "floor 0 has type 2", false},
        {"floor 0 on a book that does not exist",
         With(kFloors,
              [](Writer& w) {
                  w.Put(0, 6), w.Put(0, 16);
                  w.Put(8, 8), w.Put(22050, 16), w.Put(256, 16), w.Put(6, 6), w.Put(80, 8);
                  w.Put(0, 4), w.Put(7, 8);
              }),
         2, "floor 0 names codebook 7 of 2", false},
        {"floor 0 on a book without values",
         With(kFloors,
              [](Writer& w) {
                  w.Put(0, 6), w.Put(0, 16);
                  w.Put(8, 8), w.Put(22050, 16), w.Put(256, 16), w.Put(6, 6), w.Put(80, 8);
                  w.Put(0, 4), w.Put(0, 8);
              }),
         2, "uses codebook 0, which has no values", false},
        {"floor 1 whose subclass book does not exist",
         With(kFloors, Floor1([](Writer& w) { w.Put(0, 3), w.Put(0, 2), w.Put(9, 8); }, {100})), 2,
         "floor 0 names codebook 8 of 2", false},
        {"floor 1 with two points at one place", With(kFloors, Floor1(oneClass, {0})), 2,
         "two points at one place", false},
        {"floor 1 with 64 points",
         With(kFloors,
              [](Writer& w) {
                  w.Put(0, 6), w.Put(1, 16);
                  w.Put(8, 5);  // eight partitions of class 0, of eight points each
                  for (int j = 0; j < 8; ++j) w.Put(0, 4);
                  w.Put(7, 3), w.Put(0, 2), w.Put(0, 8);
                  w.Put(0, 2), w.Put(8, 4);
                  for (uint32_t x = 1; x <= 56; ++x) w.Put(x, 8);  // the first seven partitions' points
              }),
         2, "more than 63 points", false},
        {"a residue of type 3", With(kResidues, Residues(3, 1, 0)), 2, "residue 0 has type 3", false},
        {"a residue whose class book has too few words", With(kResidues, Residues(0, 5, 1)), 2,
         "classes need more words than codebook 1 has", false},
        {"a residue stage on a book without values", With(kResidues, Residues(2, 2, 1, 0)), 2,
         "residue 0 uses codebook 0, which has no values", false},
        {"64 residues on one 65,536-word class book",
         With(kResidues, Residues(2, 2, 0, -1, 64), {kClassBook16x2}), 2, "would build", true},
        {"one residue on it", With(kResidues, Residues(2, 2, 0, -1, 1), {kClassBook16x2}), 2, nullptr, true},
        {"a mapping coupling a channel with itself", With(kMappings, Mapping(1, {{1, 1}}, 1)), 2,
         "couples channels 1 and 1 of 2", false},
        {"channel 2 coupled in a stream of three", With(kMappings, Mapping(1, {{0, 2}}, 2)), 3, nullptr,
         true},
        {"the same on a stereo stream", With(kMappings, Mapping(1, {{0, 2}}, 1)), 2, "couples channels",
         false},
        {"coupling in a mono stream", With(kMappings, Mapping(1, {{0, 0}}, 0)), 1, "couples channels 0 and 0",
         false},
        {"a mapping's reserved bits", With(kMappings, Mapping(1, {}, 0, 2)), 2, "sets its reserved bits",
         false},
        {"a mapping onto a floor that does not exist", With(kMappings, Mapping(1, {}, 0, 0, 1)), 2,
         "names floor 1 of 1", false},
        {"a channel in a submap that does not exist", With(kMappings, Mapping(2, {}, 0, 0, 0, {0, 2})), 2,
         "submap 2 of 2", false},
        {"a mode on a mapping that does not exist", With(kModes, Mode(0, 1)), 2, "names mapping 1 of 1",
         false},
        {"a mode of window type 1", With(kModes, Mode(1, 0)), 2, "window or transform", false},
        {"no framing bit", noFraming, 2, "framing bit is not set", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto packet = testsupport::WriteVorbisSetup(c.spec).bytes;
        EXPECT_EQ(LibvorbisReads(packet, c.channels), c.libvorbisReads);
        const std::string why = CheckPacket(packet, c.channels);
        if (c.refusal == nullptr) {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_NE(why.find("Vorbis setup header refused"), std::string::npos) << why;
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        }
    }
}

TEST(VorbisSetupGate, JudgesEachHeaderByTheSameRuleAsThePacketCheck) {
    // The gate the decoders run and the packet check share one rule: a header in a one-link file gets the
    // packet check's verdict, word for word, with the channel count of the link's identification header.
    testsupport::VorbisSetupSpec residues = With(kResidues, Residues(2, 2, 0, -1, 64), {{65536, 16, 0}});
    testsupport::VorbisSetupSpec cut;
    cut.books = {{16, 1, 0}, {81, 4, 1}};
    std::vector<unsigned char> cutBytes = testsupport::WriteVorbisSetup(cut).bytes;
    cutBytes.resize(cutBytes.size() / 2);
    const EncodedSetup real = SetupOf(Tone());
    const struct {
        const char* name;
        std::vector<unsigned char> packet;
        int channels;
        bool refused;
    } cases[] = {
        {"an encoder's header", real.packet, real.channels, false},
        {"a book past the entry bound", testsupport::VorbisSetupWithBooks({{65537, 1, 0}}), 1, true},
        {"values past the bound",
         testsupport::VorbisSetupWithBooks(
             {{65536, 8, 1}, {65536, 8, 1}, {65536, 8, 1}, {65536, 8, 1}, {3, 1, 1}}),
         1, true},
        {"one header that builds more than a file may", testsupport::WriteVorbisSetup(residues).bytes, 2,
         true},
        {"a header cut short", cutBytes, 2, true},
        {"channel 2 coupled in a stream of three",
         testsupport::WriteVorbisSetup(With(kMappings, Mapping(1, {{0, 2}}, 2))).bytes, 3, false},
        {"the same on a stereo stream",
         testsupport::WriteVorbisSetup(With(kMappings, Mapping(1, {{0, 2}}, 1))).bytes, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string packetWhy = CheckPacket(c.packet, c.channels);
        EXPECT_EQ(!packetWhy.empty(), c.refused) << packetWhy;
        const auto file = testsupport::TinyOggLinks(1, c.packet, c.channels);
        EXPECT_EQ(plat::CheckWholeVorbisFile(std::span<const uint8_t>(file.data(), file.size())), packetWhy);
    }
}

TEST(VorbisSetupCheck, AHeaderCutShortIsRefusedInEverySection) {
    // Cut a byte into each section of a whole header (and anywhere inside an encoder's): libvorbis refuses
    // every one, and so does the check, naming where it ran out, instead of leaving it to libvorbis.
    testsupport::VorbisSetupSpec spec;
    spec.books = {{16, 1, 0}, {81, 4, 1}};
    const testsupport::VorbisSetupPacket whole = testsupport::WriteVorbisSetup(spec);
    ASSERT_EQ(CheckPacket(whole.bytes), "");
    const char* sections[] = {"codebook", "time slots", "floor", "residue", "mapping", "mode"};
    for (size_t s = 0; s < std::size(sections); ++s) {
        SCOPED_TRACE(sections[s]);
        const std::vector<unsigned char> cut(
            whole.bytes.begin(), whole.bytes.begin() + static_cast<long>(whole.sectionBits[s] / 8 + 1));
        EXPECT_FALSE(LibvorbisReads(cut, 2));
        const std::string why = CheckPacket(cut);
        EXPECT_NE(why.find("the header ends inside"), std::string::npos) << why;
        EXPECT_NE(why.find(sections[s]), std::string::npos) << why;
    }
    const EncodedSetup real = SetupOf(Tone());
    ASSERT_EQ(CheckPacket(real.packet, real.channels), "");
    for (const size_t size :
         {size_t(8), real.packet.size() / 3, real.packet.size() / 2, real.packet.size() - 1}) {
        SCOPED_TRACE(size);
        const std::vector<unsigned char> cut(real.packet.begin(),
                                             real.packet.begin() + static_cast<long>(size));
        EXPECT_NE(CheckPacket(cut, real.channels).find("the header ends inside"), std::string::npos);
    }
}

TEST(VorbisSetupCheck, RealEncoderHeadersPass) {
    // libvorbisenc's headers at its lowest, middle and highest quality, mono to 7.1 and at low and high
    // rates, each well inside the bounds of one file. (Five channels stand for six: libvorbisenc's own
    // set-up leaks a residue for six at 44.1 kHz and up, which the sanitizer build would report.)
    for (const int channels : {1, 2, 5, 8}) {
        for (const float quality : {-0.1f, 0.5f, 1.0f}) {
            for (const long rate : {22050L, 48000L}) {
                SCOPED_TRACE(std::to_string(channels) + " channels, quality " + std::to_string(quality) +
                             ", " + std::to_string(rate) + " Hz");
                testsupport::OggEncodeOptions o;
                o.channels = channels;
                o.quality = quality;
                o.rate = rate;
                const auto ogg = testsupport::EncodeSineOgg(2048, 440.0, o);
                const EncodedSetup setup = SetupOf(ogg);
                ASSERT_EQ(setup.channels, channels);
                EXPECT_EQ(CheckPacket(setup.packet, channels), "");
                plat::VorbisSetupCost cost;
                EXPECT_EQ(plat::ReadVorbisSetup(setup.packet, channels, &cost), "");
                EXPECT_LT(cost.bytes * 32, plat::kMaxVorbisFileSetupBytes) << cost.bytes;
                EXPECT_EQ(plat::CheckWholeVorbisFile(std::span<const uint8_t>(ogg.data(), ogg.size())), "");
            }
        }
    }
}

TEST(VorbisSetupGate, AFileIsBoundedOverAllItsLinks) {
    // Links are counted from the pages that begin a stream, and what their setup headers build is summed:
    // each link alone passes, the file does not.
    const auto small = testsupport::VorbisSetupWithBooks({{16, 1, 0}});
    const auto heavy = testsupport::VorbisSetupWithBooks(std::vector<VorbisBookSpec>(4, {65536, 8, 1}));
    plat::VorbisSetupCost heavyCost;
    ASSERT_EQ(plat::ReadVorbisSetup(heavy, 1, &heavyCost), "");
    const int heavyLinks = static_cast<int>(plat::kMaxVorbisFileSetupBytes / heavyCost.bytes);
    ASSERT_GE(heavyLinks, 2);
    const int kMaxLinks = static_cast<int>(plat::kMaxVorbisLinks);
    const struct {
        const char* name;
        int links;
        const std::vector<unsigned char>* setup;
        const char* refusal;
    } cases[] = {
        {"small links up to the bound", kMaxLinks, &small, nullptr},
        {"one more", kMaxLinks + 1, &small, "begins more than 256 streams"},
        {"thirty thousand", 30000, &small, "begins more than 256 streams"},
        {"heavy links up to the bytes of a file", heavyLinks, &heavy, nullptr},
        {"one more", heavyLinks + 1, &heavy, "from the setup headers of"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + std::to_string(c.links) + " links");
        const auto file = testsupport::TinyOggLinks(c.links, *c.setup);
        const std::string why =
            plat::CheckWholeVorbisFile(std::span<const uint8_t>(file.data(), file.size()));
        if (c.refusal == nullptr)
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    }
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
