#include "platform/audio/audio_frame_checks.h"

#include <algorithm>
#include <array>

namespace plat {

namespace {

// Reads bits most significant first; past the end it gives zeros and remembers that it ran out.
class FrameBits {
public:
    FrameBits(std::span<const uint8_t> bytes, size_t startByte)
        : bytes_(bytes), bit_(uint64_t(startByte) * 8) {}

    uint32_t Read(int count) {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i, ++bit_) {
            const uint64_t byte = bit_ / 8;
            if (byte >= bytes_.size()) {
                overrun_ = true;
                v <<= 1;
                continue;
            }
            v = (v << 1) | ((bytes_[static_cast<size_t>(byte)] >> (7 - bit_ % 8)) & 1u);
        }
        return v;
    }
    void Skip(uint64_t count) {
        bit_ += count;
        overrun_ = overrun_ || bit_ > uint64_t(bytes_.size()) * 8;
    }
    void AlignToByte() { Skip((8 - bit_ % 8) % 8); }
    bool Overrun() const { return overrun_; }

private:
    std::span<const uint8_t> bytes_;
    uint64_t bit_;
    bool overrun_ = false;
};

int ChannelsOf(const MpegFrameLayout& layout) {
    return layout.mode == 3 ? 1 : 2;
}

size_t HeaderBytes(const MpegFrameLayout& layout) {
    return layout.crc ? 6 : 4;
}

// Subbands that carry both channels; above it joint stereo codes one set of samples for both.
int StereoBound(const MpegFrameLayout& layout, int subbands) {
    return layout.mode == 1 ? std::min(4 + 4 * layout.modeExtension, subbands) : subbands;
}

// Layer I: 4-bit allocations (15 forbidden), a 6-bit scale factor for each allocated subband, then 12 samples
// of allocation + 1 bits each; all of it within the frame. (Scale factor 63 is reserved, but encoders write
// it for silent subbands.)
bool LayerOneContentFits(std::span<const uint8_t> frame, const MpegFrameLayout& layout) {
    constexpr int kSubbands = 32;
    const int channels = ChannelsOf(layout);
    const int bound = StereoBound(layout, kSubbands);
    FrameBits bits(frame, HeaderBytes(layout));
    std::array<std::array<uint32_t, 2>, kSubbands> allocation{};
    uint64_t used = HeaderBytes(layout) * 8;
    for (int sb = 0; sb < kSubbands; ++sb) {
        for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
            allocation[sb][ch] = bits.Read(4);
            if (allocation[sb][ch] == 15) return false;
            used += 4;
        }
        if (sb >= bound) allocation[sb][1] = allocation[sb][0];
    }
    for (int sb = 0; sb < kSubbands; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (allocation[sb][ch] != 0) used += 6;
    for (int sb = 0; sb < kSubbands; ++sb)
        for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch)
            if (allocation[sb][ch] != 0) used += 12 * (allocation[sb][ch] + 1);
    return !bits.Overrun() && used <= uint64_t(layout.length) * 8;
}

// Layer II allocation rows (ISO 11172-3 tables B.2a-d, ISO 13818-3 table B.1): the allocation field's width
// and, for each allocation 1 and up, the bits one group of three samples takes (3, 5 and 9 steps are coded
// three samples to a word).
struct LayerTwoRow {
    int width;
    std::array<uint8_t, 15> groupBits;
};
constexpr LayerTwoRow kRowWide = {4, {5, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45, 48}};
constexpr LayerTwoRow kRowMid = {4, {5, 7, 9, 10, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 48}};
constexpr LayerTwoRow kRowHigh = {3, {5, 7, 9, 10, 12, 15, 48}};
constexpr LayerTwoRow kRowTop = {2, {5, 7, 48}};
constexpr LayerTwoRow kRowLowWide = {4, {5, 7, 10, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45}};
constexpr LayerTwoRow kRowLowHigh = {3, {5, 7, 10, 12, 15, 18, 21}};
constexpr LayerTwoRow kRowHalfWide = {4, {5, 7, 9, 10, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42}};
constexpr LayerTwoRow kRowHalfTop = {2, {5, 7, 10}};

// The row of subband `sb` in table `table` (0-3: MPEG-1 B.2a-d, 4: MPEG-2 half rates); null past its limit.
const LayerTwoRow* LayerTwoRowOf(int table, int sb) {
    switch (table) {
        case 0:
        case 1:
            if (sb < 3) return &kRowWide;
            if (sb < 11) return &kRowMid;
            if (sb < 23) return &kRowHigh;
            return sb < (table == 0 ? 27 : 30) ? &kRowTop : nullptr;
        case 2:
        case 3:
            if (sb < 2) return &kRowLowWide;
            return sb < (table == 2 ? 8 : 12) ? &kRowLowHigh : nullptr;
        default:
            if (sb < 4) return &kRowHalfWide;
            if (sb < 11) return &kRowLowHigh;
            return sb < 30 ? &kRowHalfTop : nullptr;
    }
}

// Which table a Layer II frame uses, from its bitrate per channel and rate (as the standard and FFmpeg pick).
int LayerTwoTable(const MpegFrameLayout& layout) {
    if (!layout.mpeg1) return 4;
    const uint32_t perChannel = layout.bitrate / 1000 / static_cast<uint32_t>(ChannelsOf(layout));
    if ((layout.rate == 48000 && perChannel >= 56) || (perChannel >= 56 && perChannel <= 80)) return 0;
    if (layout.rate != 48000 && perChannel >= 96) return 1;
    if (layout.rate != 32000 && perChannel <= 48) return 2;
    return 3;
}

// Layer II: allocations by the table's rows, 2-bit scale factor selections, one to three 6-bit scale factors
// for each allocated subband, then twelve groups of samples; all of it within the frame.
bool LayerTwoContentFits(std::span<const uint8_t> frame, const MpegFrameLayout& layout) {
    constexpr int kMaxSubbands = 32;
    const int table = LayerTwoTable(layout);
    int subbands = 0;
    while (subbands < kMaxSubbands && LayerTwoRowOf(table, subbands) != nullptr) ++subbands;
    const int channels = ChannelsOf(layout);
    const int bound = StereoBound(layout, subbands);
    FrameBits bits(frame, HeaderBytes(layout));
    std::array<std::array<uint32_t, 2>, kMaxSubbands> allocation{};
    uint64_t used = HeaderBytes(layout) * 8;
    for (int sb = 0; sb < subbands; ++sb) {
        const int width = LayerTwoRowOf(table, sb)->width;
        for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
            allocation[sb][ch] = bits.Read(width);
            used += static_cast<uint64_t>(width);
        }
        if (sb >= bound) allocation[sb][1] = allocation[sb][0];
    }
    std::array<std::array<uint32_t, 2>, kMaxSubbands> selection{};
    for (int sb = 0; sb < subbands; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (allocation[sb][ch] != 0) {
                selection[sb][ch] = bits.Read(2);
                used += 2;
            }
    for (int sb = 0; sb < subbands; ++sb)
        for (int ch = 0; ch < channels; ++ch) {
            if (allocation[sb][ch] == 0) continue;
            used += selection[sb][ch] == 0 ? 18 : selection[sb][ch] == 2 ? 6 : 12;
        }
    for (int sb = 0; sb < subbands; ++sb) {
        const LayerTwoRow& row = *LayerTwoRowOf(table, sb);
        for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch)
            if (allocation[sb][ch] != 0) used += 12 * uint64_t(row.groupBits[allocation[sb][ch] - 1]);
    }
    return !bits.Overrun() && used <= uint64_t(layout.length) * 8;
}

// Bits after the CRC that it guards: Layer I's allocations, Layer II's allocations and scale factor
// selections (one for each allocated subband and channel), Layer III's side information.
uint64_t CrcGuardedBits(std::span<const uint8_t> frame, const MpegFrameLayout& layout) {
    const int channels = ChannelsOf(layout);
    if (layout.layer == 1) {
        const int bound = StereoBound(layout, 32);
        return 4 * uint64_t(bound * channels + (32 - bound));
    }
    if (layout.layer == 3)
        return 8 * uint64_t(layout.mpeg1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17));
    const int table = LayerTwoTable(layout);
    int subbands = 0;
    while (subbands < 32 && LayerTwoRowOf(table, subbands) != nullptr) ++subbands;
    const int bound = StereoBound(layout, subbands);
    FrameBits bits(frame, HeaderBytes(layout));
    uint64_t guarded = 0;
    for (int sb = 0; sb < subbands; ++sb) {
        const int width = LayerTwoRowOf(table, sb)->width;
        const int coded = sb < bound ? channels : 1;
        for (int ch = 0; ch < coded; ++ch) {
            const uint32_t allocation = bits.Read(width);
            guarded += static_cast<uint64_t>(width);
            // Above the joint-stereo bound one allocation serves both channels, each with its own selection.
            if (allocation != 0) guarded += 2 * uint64_t(sb < bound ? 1 : channels);
        }
    }
    return guarded;
}

}  // namespace

bool MpegFrameCrcMatches(std::span<const uint8_t> frame, const MpegFrameLayout& layout) {
    if (!layout.crc) return true;
    if (frame.size() < 6) return false;
    const uint64_t guarded = CrcGuardedBits(frame, layout);
    if (guarded > (uint64_t(frame.size()) - 6) * 8) return false;
    // CRC-16, polynomial 0x8005, starting at 0xFFFF, most significant bit first.
    uint32_t crc = 0xFFFF;
    const auto feed = [&crc](uint32_t bit) {
        const uint32_t top = (crc >> 15) & 1u;
        crc = (crc << 1) & 0xFFFFu;
        if ((top ^ bit) != 0) crc ^= 0x8005u;
    };
    for (const size_t at : {size_t{2}, size_t{3}})
        for (int i = 7; i >= 0; --i) feed((frame[at] >> i) & 1u);
    FrameBits bits(frame, 6);
    for (uint64_t i = 0; i < guarded; ++i) feed(bits.Read(1));
    return crc == (uint32_t(frame[4]) << 8 | frame[5]);
}

bool MpegFrameCheck::Next(std::span<const uint8_t> frame, const MpegFrameLayout& layout) {
    if (layout.layer == 1) return LayerOneContentFits(frame, layout);
    if (layout.layer == 2) return LayerTwoContentFits(frame, layout);
    // Layer III: the side information, then main data that may start in frames before (the bit reservoir).
    const bool mono = layout.mode == 3;
    const int channels = ChannelsOf(layout);
    const int granules = layout.mpeg1 ? 2 : 1;
    const size_t sideInfo = layout.mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    if (layout.length < HeaderBytes(layout) + sideInfo) return false;
    const uint32_t mainBytes = layout.length - static_cast<uint32_t>(HeaderBytes(layout) + sideInfo);
    FrameBits bits(frame, HeaderBytes(layout));
    const uint32_t borrowed = bits.Read(layout.mpeg1 ? 9 : 8);  // main_data_begin, bytes back
    bits.Read(layout.mpeg1 ? (mono ? 5 : 3) : (mono ? 1 : 2));  // private bits
    if (layout.mpeg1) bits.Read(4 * channels);                  // scale factor reuse
    uint64_t mainBits = 0;
    for (int gr = 0; gr < granules; ++gr)
        for (int ch = 0; ch < channels; ++ch) {
            mainBits += bits.Read(12);                // part2_3_length
            const uint32_t bigValues = bits.Read(9);  // pairs of big values, at most 576 lines
            bits.Read(8 + (layout.mpeg1 ? 4 : 9));    // global gain, scale factor sizes
            std::array<uint32_t, 3> tables{};
            if (bits.Read(1) != 0) {                  // window switching
                if (bits.Read(2) == 0) return false;  // needs a block type other than normal
                bits.Read(1);
                tables = {bits.Read(5), bits.Read(5), 0};
                bits.Read(9);
            } else {
                tables = {bits.Read(5), bits.Read(5), bits.Read(5)};
                bits.Read(7);
            }
            bits.Read(layout.mpeg1 ? 3 : 2);
            if (bigValues > 288) return false;
            // Huffman tables 4 and 14 do not exist.
            if (std::any_of(tables.begin(), tables.end(), [](uint32_t t) { return t == 4 || t == 14; }))
                return false;
        }
    if (bits.Overrun() || borrowed > reservoir_) return false;
    const uint64_t available = uint64_t(borrowed) + mainBytes;
    if (mainBits > available * 8) return false;
    const uint64_t left = available - (mainBits + 7) / 8;
    reservoir_ = static_cast<uint32_t>(std::min<uint64_t>(left, layout.mpeg1 ? 511 : 255));
    return true;
}

bool AdtsFrameCheck::Next(std::span<const uint8_t> frame) {
    // Scale factor bands of a long and of a short window, by sample rate index.
    static constexpr uint8_t kLongBands[13] = {41, 41, 47, 49, 49, 51, 47, 47, 43, 43, 43, 40, 40};
    static constexpr uint8_t kShortBands[13] = {12, 12, 12, 14, 14, 14, 15, 15, 15, 15, 15, 15, 15};
    if (frame.size() < 7) return false;
    const bool crc = (frame[1] & 1) == 0;
    const uint32_t profile = frame[2] >> 6;  // 0 Main, 1 LC, 2 SSR, 3 LTP
    const uint32_t rateIndex = (frame[2] >> 2) & 0x0F;
    const uint32_t configuration = (frame[2] & 1u) << 2 | frame[3] >> 6;
    const uint32_t blocks = frame[6] & 3u;
    if (rateIndex >= 13 || profile == 2) return false;
    FrameBits bits(frame, 7 + (crc ? 2 * (blocks + 1) : 0));
    // Fill and data elements may come first (FFmpeg's encoder names itself in one); a few are looked past.
    uint32_t element = bits.Read(3);
    for (int skipped = 0; skipped < 4 && (element == 4 || element == 6); ++skipped) {
        if (element == 6) {
            uint32_t count = bits.Read(4);
            if (count == 15) count += bits.Read(8) - 1;
            bits.Skip(uint64_t(count) * 8);
        } else {
            bits.Read(4);  // instance tag
            const bool align = bits.Read(1) != 0;
            uint32_t count = bits.Read(8);
            if (count == 255) count += bits.Read(8);
            if (align) bits.AlignToByte();
            bits.Skip(uint64_t(count) * 8);
        }
        element = bits.Read(3);
    }
    bits.Read(4);  // instance tag
    // An encoder starts with the element its channel configuration begins with: a program configuration
    // when the header names none, one channel, a channel pair, or the centre channel of a larger layout.
    if (configuration == 0) return element == 5 && !bits.Overrun();
    if (element != (configuration == 2 ? 1u : 0u)) return false;
    bool shared = true;  // the ics_info read belongs to the whole element
    if (element == 1) {
        shared = bits.Read(1) != 0;  // common window
        if (!shared) bits.Read(8);   // global gain of the first channel
    } else {
        bits.Read(8);
    }
    if (bits.Read(1) != 0) return false;  // reserved
    const uint32_t sequence = bits.Read(2);
    bits.Read(1);  // window shape
    bool predicted = false;
    if (sequence == 2) {
        if (bits.Read(4) > kShortBands[rateIndex]) return false;
        bits.Read(7);
    } else {
        if (bits.Read(6) > kLongBands[rateIndex]) return false;
        predicted = bits.Read(1) != 0;
        if (predicted && profile == 1) return false;  // prediction does not exist in AAC-LC
    }
    // The stereo mask mode follows a common window (past prediction data, when there is any); 3 is reserved.
    if (element == 1 && shared && !predicted && bits.Read(2) == 3) return false;
    if (bits.Overrun()) return false;
    // Windows change only through their transitions: long, start, short ..., stop, long.
    const int before = windowSequence_;
    windowSequence_ = static_cast<int>(sequence);
    if (before < 0) return true;
    const bool longBefore = before == 0 || before == 3;
    return longBefore ? sequence == 0 || sequence == 1 : sequence == 2 || sequence == 3;
}

}  // namespace plat
