/*
 * Recognises big-endian WAVE data by its leading RIFX tag and maps the codec its demuxer reported
 * to the big-endian form that decodes its samples correctly.
 */
#include "platform/wave_rifx.h"

#include <cstring>

namespace plat {

bool IsRifx(std::span<const uint8_t> data) {
    // Input shorter than four bytes is never RIFX.
    return data.size() >= 4 && std::memcmp(data.data(), "RIFX", 4) == 0;
}

AVCodecID RifxCodec(AVCodecID reported) {
    // Both byte orders of a codec map to the big-endian form, so PCM_S16LE and PCM_S16BE both give
    // PCM_S16BE.
    switch (reported) {
        case AV_CODEC_ID_PCM_S16LE:
        case AV_CODEC_ID_PCM_S16BE:
            return AV_CODEC_ID_PCM_S16BE;
        case AV_CODEC_ID_PCM_S24LE:
        case AV_CODEC_ID_PCM_S24BE:
            return AV_CODEC_ID_PCM_S24BE;
        case AV_CODEC_ID_PCM_S32LE:
        case AV_CODEC_ID_PCM_S32BE:
            return AV_CODEC_ID_PCM_S32BE;
        case AV_CODEC_ID_PCM_F32LE:
        case AV_CODEC_ID_PCM_F32BE:
            return AV_CODEC_ID_PCM_F32BE;
        case AV_CODEC_ID_PCM_F64LE:
        case AV_CODEC_ID_PCM_F64BE:
            return AV_CODEC_ID_PCM_F64BE;
        // These are single bytes or companded bytes, so they come back unchanged.
        case AV_CODEC_ID_PCM_U8:
        case AV_CODEC_ID_PCM_S8:
        case AV_CODEC_ID_PCM_MULAW:
        case AV_CODEC_ID_PCM_ALAW:
            return reported;
        default:
            return AV_CODEC_ID_NONE;
    }
}

}  // namespace plat
