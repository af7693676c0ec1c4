#pragma once
// Finds an Ogg page hidden inside another: a valid page (capture pattern, lengths and checksum right) that
// begins inside the header or body of a page met by a front-to-back read. No encoder writes one. A reader
// that seeks (libvorbisfile looks for a link's last page backwards from its end, and bisects to seek) and
// lands inside the outer page syncs onto the inner one, and so sees pages, even whole links, that a
// front-to-back read never counted: with such files refused, every page a seeking reader can find is one the
// front-to-back read saw.
//
// A real file holds the capture pattern inside a page only by chance, about once in 4 GiB of data; a file
// that holds it more than kMaxCapturePatterns times is refused too, which bounds the checksums computed to
// that many pages' worth.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat {

class OggHiddenPageFinder {
public:
    static constexpr uint32_t kMaxCapturePatterns = 64;

    /// Takes the next bytes of the stream, in order, before the pages among them are reported.
    void Feed(std::span<const uint8_t> bytes);
    /// A page of the front-to-back read: `length` bytes from `start` (a stream offset) that were fed.
    void Page(uint64_t start, uint64_t length);
    /// Bytes the front-to-back read skipped as no page (they are looked at no more).
    void Skipped(uint64_t start, uint64_t length);
    /// Why the stream must be refused; empty while no hidden page has been found.
    const std::string& Why() const { return why_; }
    /// The stream starts again from its first byte.
    void Restart();

private:
    struct Candidate {
        uint64_t at = 0;     // where the capture pattern would begin
        uint64_t outer = 0;  // the page it lies in
        bool counted = false;
    };

    // Settles every candidate whose bytes are all fed: a valid page refuses the stream, anything else is
    // dropped; candidates still waiting for bytes stay.
    void Settle();
    // 1 when a valid page begins at `c.at`, 0 when none does, -1 while bytes are missing to tell.
    int ValidPageAt(Candidate& c);
    const uint8_t* At(uint64_t offset) const { return window_.data() + (offset - windowStart_); }
    void Trim();

    std::vector<uint8_t> window_;  // the stream's bytes from windowStart_ to fed_
    uint64_t windowStart_ = 0;
    uint64_t fed_ = 0;
    uint64_t read_ = 0;  // bytes the front-to-back read has passed (as pages or skipped)
    std::vector<Candidate> candidates_;
    uint32_t patterns_ = 0;
    std::string why_;
};

}  // namespace plat
