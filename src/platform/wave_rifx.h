#pragma once
// Big-endian WAVE (RIFX, written by older Macintosh tools): the demuxer reads its header in the right byte
// order, yet this system's FFmpeg names its samples' codec little-endian, which plays as full-scale noise.
// Include only from the effect decoder.

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <cstdint>
#include <span>

namespace plat {

/// Whether `data` is a RIFX file.
bool IsRifx(std::span<const uint8_t> data);

/// The codec that reads the samples of a RIFX file whose demuxer reported `reported`: the big-endian form
/// of a PCM or float codec, the codec itself where byte order does not matter (8-bit, mu-law, A-law), and
/// AV_CODEC_ID_NONE for anything else (refused: what byte order its coded data has is anyone's guess).
AVCodecID RifxCodec(AVCodecID reported);

}  // namespace plat
