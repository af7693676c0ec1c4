#include "platform/audio/ogg_hidden_page_finder.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace plat {

namespace {

constexpr uint64_t kHeaderBytes = 27;  // before the segment table
constexpr uint8_t kCapture[] = {'O', 'g', 'g', 'S'};
// Bytes of the window no candidate or page can need any more, kept until there are this many so that
// trimming stays a rare move.
constexpr uint64_t kTrimAt = uint64_t(1) << 20;

}  // namespace

void OggHiddenPageFinder::Feed(std::span<const uint8_t> bytes) {
    if (!why_.empty()) return;
    window_.insert(window_.end(), bytes.begin(), bytes.end());
    fed_ += bytes.size();
    Settle();
    Trim();
}

void OggHiddenPageFinder::Page(uint64_t start, uint64_t length) {
    if (!why_.empty() || start < windowStart_ || length > fed_ - start) return;
    read_ = std::max(read_, start + length);
    // Every place after the page's first byte where a page could begin: the capture pattern whole inside
    // the fed bytes, or cut off by their end (then Settle tells once the rest comes).
    const uint8_t* page = At(start);
    for (uint64_t i = 1; i < length;) {
        const auto* o =
            static_cast<const uint8_t*>(std::memchr(page + i, 'O', static_cast<size_t>(length - i)));
        if (o == nullptr) break;
        i = static_cast<uint64_t>(o - page);
        const uint64_t have = std::min<uint64_t>(sizeof(kCapture), fed_ - (start + i));
        if (std::memcmp(o, kCapture, static_cast<size_t>(have)) == 0)
            candidates_.push_back({start + i, start});
        ++i;
    }
    Settle();
}

void OggHiddenPageFinder::Skipped(uint64_t start, uint64_t length) {
    read_ = std::max(read_, start + length);
}

void OggHiddenPageFinder::Restart() {
    window_.clear();
    windowStart_ = fed_ = read_ = 0;
    candidates_.clear();
    patterns_ = 0;
    why_.clear();
}

int OggHiddenPageFinder::ValidPageAt(Candidate& c) {
    auto have = [&](uint64_t bytes) { return fed_ - c.at >= bytes; };
    if (!have(sizeof(kCapture))) return -1;
    const uint8_t* p = At(c.at);
    if (std::memcmp(p, kCapture, sizeof(kCapture)) != 0) return 0;
    if (!c.counted) {
        c.counted = true;
        if (++patterns_ > kMaxCapturePatterns) {
            why_ = "Ogg file refused: the Ogg capture pattern appears inside its pages more than " +
                   std::to_string(kMaxCapturePatterns) + " times";
            return 0;
        }
    }
    if (!have(kHeaderBytes)) return -1;
    const uint64_t headerBytes = kHeaderBytes + p[26];
    if (!have(headerBytes)) return -1;
    uint64_t bodyBytes = 0;
    for (uint64_t i = kHeaderBytes; i < headerBytes; ++i) bodyBytes += p[i];
    if (!have(headerBytes + bodyBytes)) return -1;
    // libogg's own checksum, over a copy of the header (it writes the checksum into the header it is given).
    std::array<uint8_t, kHeaderBytes + 255> header{};
    std::memcpy(header.data(), p, static_cast<size_t>(headerBytes));
    ogg_page page{header.data(), static_cast<long>(headerBytes), const_cast<uint8_t*>(p + headerBytes),
                  static_cast<long>(bodyBytes)};
    ogg_page_checksum_set(&page);
    return std::memcmp(header.data() + 22, p + 22, 4) == 0 ? 1 : 0;
}

void OggHiddenPageFinder::Settle() {
    for (size_t i = 0; i < candidates_.size() && why_.empty();) {
        const int valid = ValidPageAt(candidates_[i]);
        if (valid == 1) {
            why_ = "Ogg file refused: a page begins inside the page at byte " +
                   std::to_string(candidates_[i].outer) + ", at byte " + std::to_string(candidates_[i].at) +
                   " (a reader that seeks would find pages that reading it through does not)";
        } else if (valid == 0) {
            candidates_.erase(candidates_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void OggHiddenPageFinder::Trim() {
    uint64_t keep = std::min(read_, fed_);
    for (const Candidate& c : candidates_) keep = std::min(keep, c.at);
    if (keep - windowStart_ < kTrimAt) return;
    window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(keep - windowStart_));
    windowStart_ = keep;
}

}  // namespace plat
