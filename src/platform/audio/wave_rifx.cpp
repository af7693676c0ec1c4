#include "platform/audio/wave_rifx.h"

#include <cstring>

#include "platform/system/byte_fields.h"

namespace plat {

namespace {

constexpr size_t kRiffHeaderBytes = 12;  // RIFX, size, WAVE
constexpr size_t kChunkHeaderBytes = 8;
constexpr uint32_t kPlainFormatBytes = 16;
constexpr uint16_t kExtensibleTag = 0xFFFE;
// An extensible format: the 16 plain bytes, cbSize, valid bits, channel mask, then the sub-format GUID,
// whose first two bytes (most significant first in RIFX) are the plain format tag of the samples.
constexpr size_t kSubFormatOffset = 24;

}  // namespace

bool IsRifx(std::span<const uint8_t> data) {
    return data.size() >= 4 && std::memcmp(data.data(), "RIFX", 4) == 0;
}

std::vector<uint8_t> RifxWithShortFormatChunk(std::span<const uint8_t> data) {
    if (!IsRifx(data) || data.size() < kRiffHeaderBytes) return {};
    size_t at = kRiffHeaderBytes;
    while (data.size() - at >= kChunkHeaderBytes) {
        const uint64_t length = LoadBe(data, at + 4, 4);
        const uint64_t padded = length + (length & 1);
        if (std::memcmp(data.data() + at, "fmt ", 4) != 0) {
            if (std::memcmp(data.data() + at, "data", 4) == 0) return {};  // no format before the samples
            if (padded > data.size() - at - kChunkHeaderBytes) return {};
            at += kChunkHeaderBytes + static_cast<size_t>(padded);
            continue;
        }
        if (length <= kPlainFormatBytes || padded > data.size() - at - kChunkHeaderBytes) return {};
        const size_t body = at + kChunkHeaderBytes;
        const size_t end = body + static_cast<size_t>(padded);
        std::vector<uint8_t> out;
        out.reserve(data.size());
        out.insert(out.end(), data.begin(), data.begin() + static_cast<ptrdiff_t>(body + kPlainFormatBytes));
        StoreBe32(out.data() + at + 4, kPlainFormatBytes);
        const uint16_t tag = static_cast<uint16_t>(out[body] << 8 | out[body + 1]);
        if (tag == kExtensibleTag) {
            if (length < kSubFormatOffset + 2) return {};
            out[body] = data[body + kSubFormatOffset];
            out[body + 1] = data[body + kSubFormatOffset + 1];
        }
        out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(end), data.end());
        // The file's own size field loses what the format chunk lost (a size that was already wrong stays
        // so).
        const auto riffSize = static_cast<uint32_t>(LoadBe(data, 4, 4));
        const auto removed = static_cast<uint32_t>(end - body - kPlainFormatBytes);
        if (riffSize >= removed) StoreBe32(out.data() + 4, riffSize - removed);
        return out;
    }
    return {};
}

AVCodecID RifxCodec(AVCodecID reported) {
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
