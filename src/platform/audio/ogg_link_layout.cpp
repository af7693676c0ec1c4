#include "platform/audio/ogg_link_layout.h"

#include <algorithm>

namespace plat {

namespace {

bool LinkHasSerial(const std::vector<int>& serials, int serial) {
    return std::find(serials.begin(), serials.end(), serial) != serials.end();
}

std::string SerialText(int serial) {
    return std::to_string(static_cast<uint32_t>(serial));
}

constexpr const char* kLayoutRefused = "Ogg file refused: ";

}  // namespace

void OggLinkLayout::Page(uint64_t start, uint64_t length, int serial, bool beginsStream, int64_t granule) {
    lastPageBegan_ = beginsStream;
    lastSerial_ = serial;
    const uint64_t before = pagesEnd_;
    pagesEnd_ = start + length;
    if (!why_.empty()) return;
    // Bytes before a page of the link's Vorbis stream are never searched backwards (a hole in the music);
    // before any other page they may be, once a step.
    const bool vorbisPage = !beginsStream && link_.hasVorbis && serial == link_.vorbisSerial;
    if (started_ && !ignored_ && !vorbisPage && start - before > kMaxBytesBetweenPages) {
        why_ = std::string(kLayoutRefused) + std::to_string(start - before) +
               " bytes that begin no page lie before the page at byte " + std::to_string(start) +
               " (at most " + std::to_string(kMaxBytesBetweenPages) + ")";
        return;
    }
    if (!started_) {
        started_ = true;
        ignored_ = !beginsStream;  // no link to follow: libvorbisfile refuses the file at its first page
    }
    if (ignored_) return;
    Follow(start, serial, beginsStream, granule, vorbisPage);
    if (!why_.empty()) return;
    // The page is the current link's (which it may have begun).
    link_.pagesEnd = pagesEnd_;
    if (link_.hasVorbis && serial == link_.vorbisSerial) {
        link_.vorbisEnd = pagesEnd_;
        link_.reachBeforeVorbisEnd = link_.captureReach;
    }
}

void OggLinkLayout::FailedCapture(uint64_t claimEnd) {
    if (why_.empty() && !ignored_ && !links_.empty())
        link_.captureReach = std::max(link_.captureReach, claimEnd);
}

void OggLinkLayout::Follow(uint64_t start, int serial, bool beginsStream, int64_t granule, bool vorbisPage) {
    if (links_.empty()) {
        Begin(start, serial);
        return;
    }
    if (beginsStream) {
        if (link_.opening) {
            if (LinkHasSerial(link_.serials, serial)) {
                why_ = std::string(kLayoutRefused) + "two streams at the start of the link at byte " +
                       std::to_string(link_.start) + " have the serial number " + SerialText(serial);
                return;
            }
            link_.serials.push_back(serial);
        } else if (LinkHasSerial(link_.serials, serial)) {
            // One of the link's streams begins again: libvorbisfile reads it as part of the same link.
            if (link_.headersDone) link_.positionAfterHeaders = true;
        } else {
            Close(false);
            if (why_.empty()) Begin(start, serial);
        }
        return;
    }
    link_.opening = false;
    if (vorbisPage)
        link_.pagesAfterVorbis = 0;
    else
        ++link_.pagesAfterVorbis;
    if (!LinkHasSerial(link_.serials, serial)) {
        why_ = std::string(kLayoutRefused) + "the page at byte " + std::to_string(start) +
               " belongs to stream " + SerialText(serial) + ", which its link (from byte " +
               std::to_string(link_.start) + ") does not begin";
        return;
    }
    if (link_.headersDone && link_.hasVorbis && serial == link_.vorbisSerial && granule != -1)
        link_.positionAfterHeaders = true;
}

void OggLinkLayout::VorbisIdent(int serial) {
    if (!why_.empty() || ignored_ || !lastPageBegan_ || serial != lastSerial_) return;
    // libvorbisfile takes the first stream whose beginning page holds a whole identification header.
    if (link_.hasVorbis || !link_.opening || !LinkHasSerial(link_.serials, serial)) return;
    link_.hasVorbis = true;
    link_.vorbisSerial = serial;
    link_.vorbisEnd = pagesEnd_;  // told with the stream's first page, the page last given
}

void OggLinkLayout::VorbisHeadersDone(int serial) {
    if (link_.hasVorbis && serial == link_.vorbisSerial) link_.headersDone = true;
}

std::optional<int> OggLinkLayout::VorbisSerial() const {
    if (ignored_ || links_.empty() || !link_.hasVorbis) return std::nullopt;
    return link_.vorbisSerial;
}

void OggLinkLayout::Finish() {
    if (why_.empty() && !ignored_ && !links_.empty()) Close(true);
}

void OggLinkLayout::Begin(uint64_t start, int serial) {
    links_.push_back({start, start});
    link_ = Link{};
    link_.start = start;
    link_.serials.push_back(serial);
}

void OggLinkLayout::Close(bool last) {
    links_.back().end = link_.vorbisEnd != 0 ? link_.vorbisEnd : link_.pagesEnd;
    std::vector<int> mine = link_.serials;
    std::sort(mine.begin(), mine.end());
    for (const Link& other : closed_) {
        const bool same = other.serials == mine;
        const bool apart = std::none_of(mine.begin(), mine.end(),
                                        [&](int serial) { return LinkHasSerial(other.serials, serial); });
        if (!same && !apart) {
            why_ = std::string(kLayoutRefused) + "the link at byte " + std::to_string(link_.start) +
                   " shares some of its streams' serial numbers with the link at byte " +
                   std::to_string(other.start);
            return;
        }
    }
    if (link_.hasVorbis) {
        pagesAfterVorbis_ += link_.pagesAfterVorbis;
        if (pagesAfterVorbis_ > kMaxPagesAfterVorbis) {
            why_ = std::string(kLayoutRefused) + "its links end with more than " +
                   std::to_string(kMaxPagesAfterVorbis) +
                   " pages of other streams after their last Vorbis pages";
            return;
        }
    }
    // The first link's bisection starts from its headers; only the later ones start after that page.
    if (!last && links_.size() > 1 && link_.headersDone && !link_.positionAfterHeaders) {
        why_ = std::string(kLayoutRefused) + "the link at byte " + std::to_string(link_.start) +
               " has no audio page with a position before the next link";
        return;
    }
    // A link is read up to its Vorbis stream's last page: a capture before that page claiming bytes past it
    // would keep a reader waiting for them there, blind to that page. (Past the file's last page, the rule
    // for the whole file speaks.)
    if (link_.reachBeforeVorbisEnd > links_.back().end && !(last && link_.reachBeforeVorbisEnd > pagesEnd_)) {
        why_ = std::string(kLayoutRefused) +
               "a capture pattern before the last Vorbis page of the link at byte " +
               std::to_string(link_.start) + " claims a page that runs past it";
        return;
    }
    Link kept;
    kept.start = link_.start;
    kept.serials = std::move(mine);
    closed_.push_back(std::move(kept));
}

}  // namespace plat
