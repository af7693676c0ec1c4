// The layout of a chained file's links, as pages come front to back: whole links pass (joined copies of
// one file, a link coming back after another, streams multiplexed in a link); a layout on which
// libvorbisfile's seeking open could fail after reading a later link is refused with one reason.
#include "platform/audio/ogg_link_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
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
    std::vector<uint64_t> starts;  // of each link after the first
    std::vector<plat::OggLinkLayout::Span> links;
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
    Judged judged{layout.Why(), {}, layout.Links()};
    for (size_t i = 1; i < judged.links.size(); ++i) judged.starts.push_back(judged.links[i].start);
    return judged;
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

// What a player reads of each link: from its first page to its Vorbis stream's last page, leaving out the
// pages of other streams after that one and the bytes before the next link.
TEST(OggLinkLayout, EachLinkSpansItsPagesUpToItsLastVorbisPage) {
    using Span = plat::OggLinkLayout::Span;
    const struct {
        const char* name;
        std::vector<PageSpec> pages;
        size_t gapAt;
        std::vector<std::pair<uint64_t, uint64_t>> spans;
    } cases[] = {
        {"one link", Link(1), SIZE_MAX, {{0, 400}}},
        {"three links", Chain({Link(1), Link(2), Link(3)}), SIZE_MAX, {{0, 400}, {400, 800}, {800, 1200}}},
        {"bytes before the second link", Chain({Link(1), Link(2)}), 4, {{0, 400}, {400 + 5000, 800 + 5000}}},
        {"a hole in the first link's music", Chain({Link(1), Link(2)}), 2, {{0, 5400}, {5400, 5800}}},
        {"pages of another stream after the last Vorbis page",
         Chain({{Begin(1), {7, true, 0, false, false}, Headers(1), Audio(1), Audio(7), Audio(7)}, Link(2)}),
         SIZE_MAX,
         {{0, 400}, {600, 1000}}},
        {"a link without a Vorbis stream: to its last page",
         Chain({Link(1), {{9, true, 0, false, false}, Audio(9), Audio(9)}}),
         SIZE_MAX,
         {{0, 400}, {400, 700}}},
        {"the same file joined to itself: one link", Chain({Link(1), Link(1)}), SIZE_MAX, {{0, 800}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Judged j = Judge(c.pages, c.gapAt, 5000);
        EXPECT_EQ(j.why, "");
        std::vector<std::pair<uint64_t, uint64_t>> spans;
        for (const Span& span : j.links) spans.emplace_back(span.start, span.end);
        EXPECT_EQ(spans, c.spans);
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

// A link is read up to its Vorbis stream's last page: a failed capture before that page claiming bytes past
// it is refused, in any link; one that claims no further, or lies after that page, is not; past the file's
// last page the rule for the whole file speaks (VorbisSetupGate::Finish).
TEST(OggLinkLayout, ACaptureClaimingPastALinksLastVorbisPageIsRefused) {
    const struct {
        const char* name;
        int link;  // 0 or 1: which link of the two the capture lies in
        uint64_t claimEnd;
        bool trailing;  // a page of another stream after the second link's last Vorbis page
        const char* why;
    } cases[] = {
        {"first link, past its last page", 0, 401, false,
         "a capture pattern before the last Vorbis page of the link at byte 0 claims a page that runs past "
         "it"},
        {"first link, up to its last page", 0, 400, false, ""},
        {"last link, past its last Vorbis page but not the file's", 1, 901, true,
         "a capture pattern before the last Vorbis page of the link at byte 400 claims a page that runs past "
         "it"},
        {"last link, past the file's last page", 1, 1001, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::OggLinkLayout layout;
        uint64_t at = 0;
        auto page = [&](const PageSpec& p) {
            layout.Page(at, 100, p.serial, p.bos, p.granule);
            if (p.ident) layout.VorbisIdent(p.serial);
            if (p.headersDone) layout.VorbisHeadersDone(p.serial);
            at += 100;
        };
        for (int link = 0; link < 2; ++link) {
            const int serial = link + 1;
            page(Begin(serial));
            if (link == 1) page({9, true, 0, false, false});
            page(Headers(serial));
            page(Audio(serial, -1));
            if (link == c.link) layout.FailedCapture(c.claimEnd);  // in the bytes before the last Vorbis page
            page(Audio(serial));
        }
        if (c.trailing) page(Audio(9));
        layout.Finish();
        EXPECT_EQ(layout.Why(), *c.why == 0 ? std::string() : std::string("Ogg file refused: ") + c.why);
    }
}
