#pragma once
// What real encoders' MPEG audio and ADTS frames always show past their headers, and program bytes that
// happen to hold a few frame headers in a row rarely do: every bit the frame's fields claim fits in the
// frame, no field holds a value the standard forbids, and the first frame of a run borrows no bits from
// before it (an encoder's bit reservoir starts empty). The frame-run finder asks this of a run it would take
// on little evidence (a few frames after zero padding), and of a run whose frames the decoder later reports
// damaged. Each check reads only the bytes of its frame.

#include <cstddef>
#include <cstdint>
#include <span>

namespace plat {

/// The header fields of one MPEG audio frame that say how its body is laid out.
struct MpegFrameLayout {
    int layer = 0;       // 1, 2 or 3
    bool mpeg1 = false;  // MPEG-1 (else MPEG-2 or 2.5: half the granules, smaller side information)
    bool crc = false;    // a 16-bit CRC follows the header
    int mode = 0;        // 0 stereo, 1 joint stereo, 2 two channels, 3 one channel
    int modeExtension = 0;
    uint32_t rate = 0;     // Hz
    uint32_t bitrate = 0;  // bit/s
    uint32_t length = 0;   // bytes, header included
};

/// Whether the CRC after the header of an MPEG audio frame whose protection bit asks for one (`layout.crc`)
/// matches the bits it guards: header bytes 2 and 3, then the allocations (Layer I), the allocations and
/// scale factor selections (Layer II) or the side information (Layer III). Encoders that write a CRC write it
/// right; bytes that are no sound match one frame in 65,536. True when the frame has no CRC.
bool MpegFrameCrcMatches(std::span<const uint8_t> frame, const MpegFrameLayout& layout);

/// Follows the frames of one MPEG audio run in order.
class MpegFrameCheck {
public:
    /// Whether `frame` (the frame's bytes from its header on, cut at the end of the data) holds what an
    /// encoder writes; the next call takes the frame after it.
    bool Next(std::span<const uint8_t> frame, const MpegFrameLayout& layout);

private:
    uint32_t reservoir_ = 0;  // Layer III: bytes of main data the frames so far leave for the next to borrow
};

/// Follows the frames of one ADTS run in order.
class AdtsFrameCheck {
public:
    /// Whether `frame` (the frame's bytes from its header on, cut at the end of the data) starts its audio as
    /// an encoder does; the next call takes the frame after it.
    bool Next(std::span<const uint8_t> frame);

private:
    int windowSequence_ = -1;  // of the frame before, -1 before the first
};

}  // namespace plat
