#pragma once
// Finds the pages of an Ogg stream exactly where libogg's ogg_sync_pageseek finds them, at a cost in
// proportion to the bytes. libogg's sync takes every capture pattern ("OggS") for the start of a page: it
// waits for the body the segment table claims, checksums it and, when the checksum fails, steps one byte on
// to the next 'O'. Junk that repeats the pattern every few bytes, each claiming tens of kilobytes, makes it
// checksum thousands of times its own size. Here a capture's claimed page is checksummed from running
// checksums of the stream (prefix values, combined in constant time), so a byte is put through the
// checksum at most twice however many claims cover it.
//
// The sync also counts what libogg would spend on the same bytes: the claimed page of every capture that
// proves no page (FailedCaptureBytes), which is what a reader built on libogg pays each time it reads them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace plat {

class OggPageSync {
public:
    enum class Kind {
        kNeedMore,  // the bytes fed so far cannot tell what comes next
        kPage,      // a page: header and body
        kSkipped,   // bytes that begin no page
    };
    struct Event {
        Kind kind = Kind::kNeedMore;
        uint64_t start = 0;   // stream offset (bytes fed since the last reset)
        uint64_t length = 0;  // bytes of the page or of the skipped run
        // A skipped run that begins with a capture pattern whose claimed page was whole and failed its
        // checksum: where that page would have ended (0 for any other run).
        uint64_t claimEnd = 0;
        // A page's header and body, inside the sync's buffer: valid until the next Feed, Next or Reset.
        std::span<const uint8_t> header;
        std::span<const uint8_t> body;
    };

    /// Takes the next bytes of the stream.
    void Feed(std::span<const uint8_t> bytes);
    /// The next page or skipped run after the last one returned.
    Event Next();
    /// The stream starts again (a seek): what was fed is forgotten, and so are the failed captures, which
    /// count one reading of the stream. ChecksummedBytes goes on.
    void Reset();

    /// Bytes libogg would have checksummed for captures that proved no page: each claimed page that was
    /// whole in the bytes fed and failed its checksum.
    uint64_t FailedCaptureBytes() const { return failedCaptureBytes_; }
    /// The furthest stream offset a failed capture claimed (0 when none has failed).
    uint64_t FailedCaptureReach() const { return failedCaptureReach_; }
    /// Bytes this sync has put through the checksum.
    uint64_t ChecksummedBytes() const { return checksummedBytes_; }

private:
    // The checksum and the byte sum of the stream from the running values' origin up to an offset.
    struct Running {
        uint32_t crc = 0;
        uint32_t sum = 0;  // wraps; differences over a page's segment table are exact
    };

    // Whether the capture at the read position is judged from the running values (where an earlier
    // claimed page, checksummed from its own bytes, reaches): they are started there when not yet kept.
    bool FromRunningValues();
    // Whether a valid page of `length` bytes begins at the read position (all of it fed).
    bool ChecksumHolds(uint64_t length, bool fromRunning);
    const Running& RunningAt(uint64_t offset) const { return running_[offset - runningStart_]; }
    uint64_t RunningEnd() const { return runningStart_ + running_.size(); }
    // Keeps the running values up to `to`.
    void ExtendRunning(uint64_t to);
    // Drops the bytes and running values before the read position once enough have gathered.
    void Trim();
    const uint8_t* At(uint64_t offset) const { return data_.data() + (offset - dataStart_); }

    std::vector<uint8_t> data_;  // the stream from dataStart_ to fed_
    uint64_t dataStart_ = 0;
    uint64_t fed_ = 0;
    uint64_t read_ = 0;             // where the next page or skipped run begins
    std::vector<Running> running_;  // running_[i]: the values at runningStart_ + i
    uint64_t runningStart_ = 0;
    uint64_t directEnd_ = 0;  // the end of the last claimed page checksummed from its own bytes
    uint64_t failedCaptureBytes_ = 0;
    uint64_t failedCaptureReach_ = 0;
    uint64_t checksummedBytes_ = 0;
};

}  // namespace plat
