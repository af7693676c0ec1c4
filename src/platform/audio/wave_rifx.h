#pragma once
// Big-endian WAVE (RIFX, written by older Macintosh tools): the demuxer reads its header in the right byte
// order, yet this system's FFmpeg names its samples' codec little-endian, which plays as full-scale noise.
// It brings in FFmpeg's headers, so in src/ only the platform layer includes it (scripts/check-includes.sh).

// FFmpeg's headers use UINT64_C, which <cstdint> defines: it goes first.
#include <cstdint>
#include <span>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace plat {

/// Whether `data` is a RIFX file.
bool IsRifx(std::span<const uint8_t> data);

/// A copy of RIFX `data` whose format chunk is cut to the 16 bytes FFmpeg reads of a big-endian WAVE (it
/// refuses a longer one, which sox writes for 24-bit, 32-bit and float samples), an extensible format's tag
/// replaced by its sub-format's; every other byte is kept. Empty when the format chunk is 16 bytes already,
/// or is not found or not whole before the data.
std::vector<uint8_t> RifxWithShortFormatChunk(std::span<const uint8_t> data);

/// The codec that reads the samples of a RIFX file whose demuxer reported `reported`: the big-endian form
/// of a PCM or float codec, the codec itself where byte order does not matter (8-bit, mu-law, A-law), and
/// AV_CODEC_ID_NONE for anything else (refused: what byte order its coded data has is anyone's guess).
AVCodecID RifxCodec(AVCodecID reported);

}  // namespace plat
