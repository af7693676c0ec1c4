#include "platform/image/jpeg_layout.h"

#include <algorithm>
#include <array>

namespace plat {

namespace {

// A scan that codes the DC values of its blocks for the first time spends at least one bit on each block:
// the shortest Huffman code is one bit long, and a sequential scan adds at least one more for the AC
// values. So n bytes of such a scan hold at most 8n blocks. Real encoders come close for a flat picture
// (libjpeg's progressive DC scan of a flat grey one spends exactly a bit a block), so the bound has no
// slack to lose. Arithmetic coding can spend less than a bit on a block; a file of that rare kind that
// claims more blocks than its data has bits is refused as well, and told that its coding is why.
constexpr uint64_t kJpegBlocksPerByte = 8;
constexpr size_t kJpegCoefficients = 64;

uint64_t JpegRoundUpDivide(uint64_t value, uint64_t by) {
    return (value + by - 1) / by;
}

uint32_t JpegField16(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t(bytes[at]) << 8 | bytes[at + 1];
}

bool IsFrameMarker(uint8_t marker) {
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsProgressiveFrame(uint8_t marker) {
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

bool IsArithmeticFrame(uint8_t marker) {
    return marker >= 0xC9;  // among the frame markers: C9..CB and CD..CF
}

// Where the coded data that starts at `at` ends: at the first byte of the next marker, or at the end of the
// bytes. A 0xFF followed by 0x00 is a stuffed data byte and a restart marker belongs to the scan; a run of
// 0xFF bytes is fill before whatever follows it.
size_t EndOfCodedData(std::span<const uint8_t> bytes, size_t at) {
    while (at < bytes.size()) {
        if (bytes[at] != 0xFF) {
            ++at;
            continue;
        }
        size_t next = at + 1;
        while (next < bytes.size() && bytes[next] == 0xFF) ++next;
        if (next >= bytes.size()) return bytes.size();
        const uint8_t follower = bytes[next];
        if (follower != 0x00 && (follower < 0xD0 || follower > 0xD7)) return at;
        at = next + 1;
    }
    return bytes.size();
}

}  // namespace

JpegLayout JpegLayout::Read(std::span<const uint8_t> bytes) {
    JpegLayout layout;
    size_t at = 2;  // after the start-of-image marker
    while (at < bytes.size()) {
        // libjpeg skips whatever stands before a marker's 0xFF, and any fill 0xFF bytes.
        while (at < bytes.size() && bytes[at] != 0xFF) ++at;
        while (at < bytes.size() && bytes[at] == 0xFF) ++at;
        if (at >= bytes.size()) break;
        const uint8_t marker = bytes[at++];
        if (marker == 0xD9) {
            layout.endMarker_ = true;
            break;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (bytes.size() - at < 2) break;
        const size_t length = JpegField16(bytes, at);
        if (length < 2 || length > bytes.size() - at) break;  // libjpeg refuses it or runs out inside
        const std::span<const uint8_t> body = bytes.subspan(at + 2, length - 2);
        at += length;
        if (IsFrameMarker(marker) && !layout.hasFrame_) {
            if (body.size() < 6) continue;
            layout.hasFrame_ = true;
            layout.progressive_ = IsProgressiveFrame(marker);
            layout.arithmetic_ = IsArithmeticFrame(marker);
            layout.height_ = JpegField16(body, 1);
            layout.width_ = JpegField16(body, 3);
            const size_t count = std::min<size_t>(body[5], (body.size() - 6) / 3);
            for (size_t i = 0; i < count; ++i) {
                const uint8_t sampling = body[6 + i * 3 + 1];
                layout.components_.push_back({body[6 + i * 3], uint8_t(std::max(sampling >> 4, 1)),
                                              uint8_t(std::max(sampling & 0x0F, 1))});
            }
        } else if (marker == 0xDA) {
            Scan scan;
            const size_t count = body.empty() ? 0 : body[0];
            if (body.size() >= 1 + count * 2 + 3) {
                for (size_t i = 0; i < count; ++i) {
                    const uint8_t id = body[1 + i * 2];
                    for (size_t c = 0; c < layout.components_.size(); ++c)
                        if (layout.components_[c].id == id) {
                            scan.components.push_back(c);
                            break;
                        }
                }
                const size_t params = 1 + count * 2;
                scan.firstCoefficient = body[params];
                scan.lastCoefficient = body[params + 1];
                scan.approxHigh = uint8_t(body[params + 2] >> 4);
                scan.approxLow = uint8_t(body[params + 2] & 0x0F);
            }
            const size_t end = EndOfCodedData(bytes, at);
            scan.dataBytes = end - at;
            at = end;
            layout.scans_.push_back(std::move(scan));
        }
    }
    return layout;
}

JpegLayout::Blocks JpegLayout::MaxSampling() const {
    Blocks most{1, 1};
    for (const Component& c : components_) {
        most.across = std::max<uint64_t>(most.across, c.hSampling);
        most.down = std::max<uint64_t>(most.down, c.vSampling);
    }
    return most;
}

JpegLayout::Blocks JpegLayout::BlocksOf(size_t component) const {
    if (component >= components_.size()) return {};
    const Blocks most = MaxSampling();
    const Component& c = components_[component];
    return {JpegRoundUpDivide(uint64_t(width_) * c.hSampling, most.across * 8),
            JpegRoundUpDivide(uint64_t(height_) * c.vSampling, most.down * 8)};
}

JpegLayout::Blocks JpegLayout::InterleavedMcus() const {
    const Blocks most = MaxSampling();
    return {JpegRoundUpDivide(width_, most.across * 8), JpegRoundUpDivide(height_, most.down * 8)};
}

uint64_t JpegLayout::BlockCount(size_t component) const {
    const Blocks blocks = BlocksOf(component);
    return blocks.across * blocks.down;
}

uint64_t JpegLayout::StoredBlockCount() const {
    uint64_t blocks = 0;
    for (size_t i = 0; i < components_.size(); ++i) {
        const Component& c = components_[i];
        const Blocks of = BlocksOf(i);
        blocks += JpegRoundUpDivide(of.across, c.hSampling) * c.hSampling *
                  (JpegRoundUpDivide(of.down, c.vSampling) * c.vSampling);
    }
    return blocks;
}

uint64_t JpegLayout::ScanBlockCount(const Scan& scan) const {
    if (scan.components.size() == 1) return BlockCount(scan.components.front());
    uint64_t blocksPerMcu = 0;
    for (const size_t c : scan.components)
        if (c < components_.size())
            blocksPerMcu += uint64_t(components_[c].hSampling) * components_[c].vSampling;
    const Blocks mcus = InterleavedMcus();
    return mcus.across * mcus.down * blocksPerMcu;
}

bool JpegLayout::DataHoldsEveryBlock(std::string& error) const {
    const std::string size = std::to_string(width_) + "x" + std::to_string(height_);
    std::vector<bool> coded(components_.size(), false);
    for (size_t s = 0; s < scans_.size(); ++s) {
        const Scan& scan = scans_[s];
        // A sequential file codes every value of its blocks in one scan (libjpeg ignores the spectral
        // fields there, as some baseline encoders write them as zeros).
        if (progressive_ && (scan.firstCoefficient != 0 || scan.approxHigh != 0)) continue;
        uint64_t blocks = 0;
        for (const size_t c : scan.components) {
            blocks += BlockCount(c);
            coded[c] = true;
        }
        if (blocks > scan.dataBytes * kJpegBlocksPerByte && arithmetic_) {
            error = "arithmetic-coded JPEG refused: its scan " + std::to_string(s + 1) + " codes " +
                    std::to_string(blocks) + " blocks of the " + size + " image in " +
                    std::to_string(scan.dataBytes) +
                    " bytes, less than the bit a block that Huffman coding spends and the player needs";
            return false;
        }
        if (blocks > scan.dataBytes * kJpegBlocksPerByte) {
            error = "image size " + size + " is more than the " + std::to_string(scan.dataBytes) +
                    " bytes of JPEG scan " + std::to_string(s + 1) + " can hold";
            return false;
        }
    }
    const auto missing = std::find(coded.begin(), coded.end(), false);
    if (missing != coded.end()) {
        error = "JPEG data cut short: no scan codes component " +
                std::to_string(missing - coded.begin() + 1) + " of the " + size + " image";
        return false;
    }
    return true;
}

bool JpegLayout::ScansProgress(std::string& error) const {
    if (scans_.size() > kMaxScans) {
        error = "JPEG of " + std::to_string(scans_.size()) + " scans, more than " + std::to_string(kMaxScans);
        return false;
    }
    if (!progressive_) return true;
    // For each component, the bit each coefficient was last brought to; -1: not coded yet.
    std::vector<std::array<int, kJpegCoefficients>> bit(components_.size());
    for (auto& bits : bit) bits.fill(-1);
    for (size_t s = 0; s < scans_.size(); ++s) {
        const Scan& scan = scans_[s];
        const size_t last = std::min<size_t>(scan.lastCoefficient, kJpegCoefficients - 1);
        for (const size_t c : scan.components)
            for (size_t k = scan.firstCoefficient; k <= last; ++k) {
                const int was = bit[c][k];
                if (was == 0 || scan.approxHigh != std::max(was, 0)) {
                    const std::string where = "JPEG scan " + std::to_string(s + 1) + " ";
                    const std::string what =
                        "coefficient " + std::to_string(k) + " of component " + std::to_string(c + 1);
                    if (was == 0)
                        error = where + "codes " + what + " again, which earlier scans left exact";
                    else if (was < 0)
                        error = where + "refines " + what + ", which no earlier scan coded";
                    else
                        error = where + "refines " + what + " from bit " + std::to_string(scan.approxHigh) +
                                ", where earlier scans left it at bit " + std::to_string(was);
                    return false;
                }
                bit[c][k] = scan.approxLow;
            }
    }
    return true;
}

bool JpegLayout::ScanWorkFits(std::string& error) const {
    const uint64_t stored = StoredBlockCount();
    // Saturated: a damaged frame may claim 255 components of any sampling in each of millions of scans.
    uint64_t covered = 0;
    for (const Scan& scan : scans_) {
        const uint64_t blocks = ScanBlockCount(scan);
        covered = blocks > UINT64_MAX - covered ? UINT64_MAX : covered + blocks;
    }
    if (covered <= stored * kMaxScanWork) return true;
    // stored > 0 here, as covered passes it.
    const uint64_t times = covered / stored, tenth = covered % stored * 10 / stored;
    error = "JPEG refused: its " + std::to_string(scans_.size()) + " scans ask too much decoding work, " +
            std::to_string(times) + "." + std::to_string(tenth) + " times the blocks of the " +
            std::to_string(width_) + "x" + std::to_string(height_) + " image, more than the " +
            std::to_string(kMaxScanWork) + " times a picture may ask";
    return false;
}

uint64_t JpegLayout::WholeImageCoefficientBytes() const {
    if (!progressive_ && !scans_.empty() && scans_.front().components.size() >= components_.size()) return 0;
    return StoredBlockCount() * kJpegCoefficients * 2;
}

bool JpegLayout::ScansComplete() const {
    // For each component, one flag a coefficient: brought to full precision by some scan.
    std::vector<std::array<bool, kJpegCoefficients>> full(components_.size());
    for (auto& flags : full) flags.fill(false);
    for (const Scan& scan : scans_) {
        const bool whole = !progressive_ || scan.approxLow == 0;
        if (!whole) continue;
        const size_t first = progressive_ ? scan.firstCoefficient : 0;
        const size_t last = progressive_ ? std::min<size_t>(scan.lastCoefficient, kJpegCoefficients - 1)
                                         : kJpegCoefficients - 1;
        for (const size_t c : scan.components)
            for (size_t k = first; k <= last; ++k) full[c][k] = true;
    }
    for (const auto& flags : full)
        if (std::find(flags.begin(), flags.end(), false) != flags.end()) return false;
    return true;
}

}  // namespace plat
