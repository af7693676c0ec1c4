// The layout of a chained file's links, as pages come front to back: whole links pass (joined copies of
// one file, a link coming back after another, streams multiplexed in a link); a layout on which
// libvorbisfile's seeking open could fail after reading a later link is refused with one reason.
#include "platform/audio/ogg_link_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct PageSpec {
    int serial = 0;
    bool bos = false;
    int64_t granule = -1;
    bool ident = false;        // its first packet is a whole Vorbis identification header
    bool headersDone = false;  // the stream's three headers are whole with it
};

PageSpec Begin(int serial) {
    return {serial, true, 0, true, false};
}
PageSpec Headers(int serial) {
    return {serial, false, 0, false, true};
}
PageSpec Audio(int serial, int64_t granule = 4096) {
    return {serial, false, granule, false, false};
}

// A whole Vorbis link: its first page, its headers, audio.
std::vector<PageSpec> Link(int serial) {
    return {Begin(serial), Headers(serial), Audio(serial, -1), Audio(serial)};
}

std::vector<PageSpec> Chain(std::initializer_list<std::vector<PageSpec>> parts) {
    std::vector<PageSpec> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

struct Judged {
    std::string why;
    std::vector<uint64_t> starts;
};

// Each page stands at 100 times its index, 100 bytes long; `gapAt` pages are preceded by `gap` bytes that
// begin no page.
Judged Judge(const std::vector<PageSpec>& pages, size_t gapAt = SIZE_MAX, uint64_t gap = 0) {
    plat::OggLinkLayout layout;
    for (size_t i = 0; i < pages.size(); ++i) {
        const PageSpec& p = pages[i];
        layout.Page(100 * i + (i >= gapAt ? gap : 0), 100, p.serial, p.bos, p.granule);
        if (p.ident) layout.VorbisIdent(p.serial);
        if (p.headersDone) layout.VorbisHeadersDone(p.serial);
    }
    layout.Finish();
    return {layout.Why(), layout.LinkStarts()};
}

}  // namespace

TEST(OggLinkLayout, WholeLinksPassAndTheirStartsAreKept) {
    const struct {
        const char* name;
        std::vector<PageSpec> pages;
        std::vector<uint64_t> starts;
    } cases[] = {
        {"one link", Link(1), {}},
        {"three links", Chain({Link(1), Link(2), Link(3)}), {400, 800}},
        {"one file joined to itself: one link", Chain({Link(1), Link(1)}), {}},
        {"a link back after another", Chain({Link(1), Link(2), Link(1)}), {400, 800}},
        {"two streams in one link",
         {Begin(1), {7, true, 0, false, false}, Headers(1), Audio(7), Audio(1), Audio(7)},
         {}},
        {"the last link without audio", Chain({Link(1), Link(2), {Begin(3), Headers(3)}}), {400, 800}},
        {"a first page that begins no stream: left to libvorbisfile",
         Chain({{Audio(1)}, Link(2), Link(1)}),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Judged j = Judge(c.pages);
        EXPECT_EQ(j.why, "");
        EXPECT_EQ(j.starts, c.starts);
    }
}

TEST(OggLinkLayout, ALayoutTheSeekingOpenCouldFailOnIsRefused) {
    const struct {
        const char* name;
        std::vector<PageSpec> pages;
        const char* why;
    } cases[] = {
        {"a page of the first link after the second", Chain({Link(1), Link(2), {Audio(1)}, Link(3)}),
         "the page at byte 800 belongs to stream 1, which its link (from byte 400) does not begin"},
        {"a link sharing one serial number with the one before",
         Chain({Link(1), {Begin(2), {1, true, 0, false, false}, Headers(2), Audio(2), Audio(1)}}),
         "the link at byte 400 shares some of its streams' serial numbers with the link at byte 0"},
        {"two streams of one serial number at a link's start",
         {Begin(1), {1, true, 0, false, false}, Headers(1), Audio(1)},
         "two streams at the start of the link at byte 0 have the serial number 1"},
        {"a second link without audio before the third", Chain({Link(1), {Begin(2), Headers(2)}, Link(3)}),
         "the link at byte 400 has no audio page with a position before the next link"},
        {"a second link whose audio pages have no position",
         Chain({Link(1), {Begin(2), Headers(2), Audio(2, -1)}, Link(3)}),
         "the link at byte 400 has no audio page with a position before the next link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Judge(c.pages).why, std::string("Ogg file refused: ") + c.why);
    }
}

// libvorbisfile's search for a link's last Vorbis page steps back 64 KB at a time and reads on to where it
// started each time: a long run of bytes that begin no page costs it the run's square, each page of another
// stream after the last Vorbis page a step.
TEST(OggLinkLayout, WhatTheBackwardSearchWouldStepOverIsBounded) {
    const uint64_t most = plat::OggLinkLayout::kMaxBytesBetweenPages;
    const auto chain = Chain({Link(1), Link(2)});
    EXPECT_EQ(Judge(chain, 4, most).why, "");
    EXPECT_EQ(Judge(chain, 4, most + 1).why, "Ogg file refused: " + std::to_string(most + 1) +
                                                 " bytes that begin no page lie before the page at byte " +
                                                 std::to_string(400 + most + 1) + " (at most " +
                                                 std::to_string(most) + ")");
    EXPECT_EQ(Judge(chain, 2, most + 1).why, "") << "a hole in the music";
    EXPECT_NE(Judge({Begin(1), {7, true, 0, false, false}, Headers(1), Audio(1), Audio(7)}, 4, most + 1).why,
              "")
        << "before a page of another stream";

    auto trailing = [](uint32_t pages) {
        std::vector<PageSpec> link = {Begin(1), {7, true, 0, false, false}, Headers(1), Audio(1)};
        link.insert(link.end(), pages, Audio(7));
        return link;
    };
    EXPECT_EQ(Judge(trailing(plat::OggLinkLayout::kMaxPagesAfterVorbis)).why, "");
    EXPECT_EQ(Judge(trailing(plat::OggLinkLayout::kMaxPagesAfterVorbis + 1)).why,
              "Ogg file refused: its links end with more than 256 pages of other streams after their last "
              "Vorbis pages");
}
