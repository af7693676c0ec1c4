#include "platform/audio/ogg_page_sync.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace plat {

namespace {

constexpr uint64_t kSyncHeaderBytes = 27;  // before the segment table
constexpr uint64_t kSyncChecksumAt = 22;   // the page checksum: 4 bytes, little-endian
constexpr uint64_t kSyncAfterChecksum = kSyncChecksumAt + 4;
constexpr uint64_t kSyncMaxPageBytes = kSyncHeaderBytes + 255 + 255 * 255;
// Bytes before the read position kept until there are this many, so that trimming stays a rare move.
constexpr uint64_t kSyncTrimAt = uint64_t(256) << 10;

// Ogg's checksum: CRC-32 with the polynomial 0x04c11db7, most significant bit first, starting from 0 with
// nothing added at the end. As a polynomial over GF(2), the checksum of a message M of n bytes is
// M(x) * x^32 mod P, so the checksum of A followed by B is crc(A) * x^(8 |B|) + crc(B): a range's checksum
// comes from two running values and one multiplication.
constexpr uint32_t kOggCrcPolynomial = 0x04c11db7;

struct CrcTables {
    std::array<uint32_t, 256> byte{};  // byte[b] = b(x) * x^32 mod P
    std::vector<uint32_t> zeros;       // zeros[n] = x^(8n) mod P: n zero bytes appended

    CrcTables() : zeros(kSyncMaxPageBytes + 1) {
        for (uint32_t b = 0; b < 256; ++b) {
            uint32_t r = b << 24;
            for (int i = 0; i < 8; ++i) r = (r << 1) ^ ((r & 0x80000000u) != 0 ? kOggCrcPolynomial : 0);
            byte[b] = r;
        }
        zeros[0] = 1;
        for (size_t n = 1; n < zeros.size(); ++n) zeros[n] = Step(zeros[n - 1], 0);
    }
    uint32_t Step(uint32_t crc, uint8_t b) const { return (crc << 8) ^ byte[(crc >> 24) ^ b]; }
    // a * b mod P, four bits of b at a time.
    uint32_t MulMod(uint32_t a, uint32_t b) const {
        std::array<uint32_t, 16> multiples{};
        auto timesX = [](uint32_t v) { return (v << 1) ^ ((v & 0x80000000u) != 0 ? kOggCrcPolynomial : 0); };
        multiples[1] = a;
        for (size_t bit = 2; bit < 16; bit <<= 1) {
            multiples[bit] = timesX(multiples[bit >> 1]);
            for (size_t low = 1; low < bit; ++low) multiples[bit | low] = multiples[bit] ^ multiples[low];
        }
        uint32_t r = 0;
        for (int shift = 28; shift >= 0; shift -= 4)
            r = (r << 4) ^ byte[r >> 28] ^ multiples[(b >> shift) & 15];
        return r;
    }
};

const CrcTables& Tables() {
    static const CrcTables tables;
    return tables;
}

uint32_t StoredChecksum(const uint8_t* header) {
    return uint32_t(header[kSyncChecksumAt]) | uint32_t(header[kSyncChecksumAt + 1]) << 8 |
           uint32_t(header[kSyncChecksumAt + 2]) << 16 | uint32_t(header[kSyncChecksumAt + 3]) << 24;
}

}  // namespace

void OggPageSync::Feed(std::span<const uint8_t> bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    fed_ += bytes.size();
}

void OggPageSync::Reset() {
    data_.clear();
    dataStart_ = fed_ = read_ = 0;
    running_.clear();
    runningStart_ = 0;
    directEnd_ = 0;
    failedCaptureBytes_ = failedCaptureReach_ = 0;
}

OggPageSync::Event OggPageSync::Next() {
    Trim();
    const uint64_t have = fed_ - read_;
    // As libogg: nothing is decided before a whole page header could be there.
    if (have < kSyncHeaderBytes) return {};
    const uint8_t* p = At(read_);
    uint64_t claimEnd = 0;
    if (std::memcmp(p, "OggS", 4) == 0) {
        const uint64_t headerBytes = kSyncHeaderBytes + p[26];
        if (have < headerBytes) return {};
        const bool fromRunning = FromRunningValues();
        uint64_t bodyBytes = 0;
        if (fromRunning) {
            ExtendRunning(read_ + headerBytes);
            bodyBytes = RunningAt(read_ + headerBytes).sum - RunningAt(read_ + kSyncHeaderBytes).sum;
        } else {
            for (uint64_t i = kSyncHeaderBytes; i < headerBytes; ++i) bodyBytes += p[i];
        }
        const uint64_t length = headerBytes + bodyBytes;
        if (have < length) return {};
        if (ChecksumHolds(length, fromRunning)) {
            Event page{Kind::kPage,
                       read_,
                       length,
                       0,
                       std::span<const uint8_t>(p, headerBytes),
                       std::span<const uint8_t>(p + headerBytes, bodyBytes)};
            read_ += length;
            return page;
        }
        failedCaptureBytes_ += length;
        failedCaptureReach_ = std::max(failedCaptureReach_, read_ + length);
        claimEnd = read_ + length;
    }
    // On to the next byte that could begin a capture pattern, as libogg steps.
    const auto* next = static_cast<const uint8_t*>(std::memchr(p + 1, 'O', static_cast<size_t>(have - 1)));
    const uint64_t skipped = next != nullptr ? static_cast<uint64_t>(next - p) : have;
    Event run{Kind::kSkipped, read_, skipped, claimEnd, {}, {}};
    read_ += skipped;
    return run;
}

bool OggPageSync::FromRunningValues() {
    const uint64_t start = read_;
    if (!running_.empty() && start >= runningStart_ && start < RunningEnd()) return true;
    // No claimed page checksummed so far reaches here: this one from its own bytes, as libogg would.
    // Claimed pages checksummed that way never overlap, so together they cost the stream's size.
    if (start >= directEnd_) return false;
    running_.assign(1, Running{});
    runningStart_ = start;
    return true;
}

bool OggPageSync::ChecksumHolds(uint64_t length, bool fromRunning) {
    const uint64_t start = read_;
    const uint64_t end = start + length;
    const uint8_t* p = At(start);
    if (!fromRunning) {
        std::array<uint8_t, kSyncHeaderBytes + 255> header{};
        const size_t headerBytes = kSyncHeaderBytes + p[26];
        std::memcpy(header.data(), p, headerBytes);
        ogg_page page{header.data(), static_cast<long>(headerBytes), const_cast<uint8_t*>(p + headerBytes),
                      static_cast<long>(length - headerBytes)};
        ogg_page_checksum_set(&page);
        checksummedBytes_ += length;
        directEnd_ = end;
        return std::memcmp(header.data() + kSyncChecksumAt, p + kSyncChecksumAt, 4) == 0;
    }
    // Within a claimed page already checksummed: from the running values, each byte put through once. The
    // page as it is, less its checksum field as it stands (the field counts as zeros): its bytes' checksum
    // is crc(end) - crc(start) * x^(8 length), the field's that of its 4 bytes followed by the rest.
    const CrcTables& crc = Tables();
    ExtendRunning(end);
    uint32_t field = 0;
    for (uint64_t i = kSyncChecksumAt; i < kSyncAfterChecksum; ++i) field = crc.Step(field, p[i]);
    const uint32_t sum = RunningAt(end).crc ^ crc.MulMod(RunningAt(start).crc, crc.zeros[length]) ^
                         crc.MulMod(field, crc.zeros[length - kSyncAfterChecksum]);
    return sum == StoredChecksum(p);
}

void OggPageSync::ExtendRunning(uint64_t to) {
    const uint64_t from = RunningEnd() - 1;
    if (to <= from) return;
    const CrcTables& crc = Tables();
    const size_t kept = running_.size();
    running_.resize(kept + static_cast<size_t>(to - from));
    Running value = running_[kept - 1];
    Running* out = running_.data() + kept;
    const uint8_t* in = At(from);
    for (uint64_t i = 0; i < to - from; ++i) {
        value.crc = crc.Step(value.crc, in[i]);
        value.sum += in[i];
        out[i] = value;
    }
    checksummedBytes_ += to - from;
}

void OggPageSync::Trim() {
    const uint64_t drop = read_ - dataStart_;
    if (drop < kSyncTrimAt || drop < data_.size() / 2) return;
    data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(drop));
    dataStart_ = read_;
    if (RunningEnd() <= read_) {
        running_.clear();
    } else if (runningStart_ < read_) {
        running_.erase(running_.begin(),
                       running_.begin() + static_cast<std::ptrdiff_t>(read_ - runningStart_));
        runningStart_ = read_;
    }
}

}  // namespace plat
