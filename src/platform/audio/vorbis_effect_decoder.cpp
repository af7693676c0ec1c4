#include "platform/audio/vorbis_effect_decoder.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/audio/sample_rate_limits.h"
#include "platform/audio/vorbis_setup_check.h"
#include "platform/audio/wave_builder.h"
#include "platform/system/clock.h"

namespace plat {

namespace {

// Frames asked of libvorbisfile at a time (it gives at most one block, 4,096 frames for the longest).
constexpr int kVorbisReadFrames = 4096;

struct VorbisInput {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

size_t ReadVorbisInput(void* dst, size_t size, size_t count, void* source) {
    auto* in = static_cast<VorbisInput*>(source);
    if (size == 0) return 0;
    const size_t items = std::min(count, (in->size - in->pos) / size);
    std::memcpy(dst, in->data + in->pos, items * size);
    in->pos += items * size;
    return items;
}

// Owns an opened OggVorbis_File.
class VorbisFile {
public:
    VorbisFile() = default;
    ~VorbisFile() {
        if (open_) ov_clear(&file_);
    }
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;

    int Open(VorbisInput* input) {
        // No seek callbacks: the file is read front to back. Opened seekable, libvorbisfile measures every
        // part first and then skips a part whose audio lies on a single page.
        const ov_callbacks callbacks{&ReadVorbisInput, nullptr, nullptr, nullptr};
        const int rc = ov_open_callbacks(input, &file_, nullptr, 0, callbacks);
        open_ = rc == 0;  // on failure libvorbisfile has cleared the file itself
        return rc;
    }
    OggVorbis_File* Get() { return &file_; }

private:
    OggVorbis_File file_{};
    bool open_ = false;
};

// Vorbis lays channels out in its own order; swresample mixes FFmpeg's. For each count, the layout and,
// for each channel of it, the Vorbis channel that feeds it (Vorbis: L C R; FL FR RL RR; FL C FR RL RR;
// + LFE; FL C FR SL SR RC LFE; FL C FR SL SR RL RR LFE).
struct VorbisChannelOrder {
    uint64_t mask;
    int from[kMaxChannels];
};
constexpr VorbisChannelOrder kVorbisOrders[kMaxChannels] = {
    {AV_CH_LAYOUT_MONO, {0}},
    {AV_CH_LAYOUT_STEREO, {0, 1}},
    {AV_CH_LAYOUT_SURROUND, {0, 2, 1}},
    {AV_CH_LAYOUT_QUAD, {0, 1, 2, 3}},
    {AV_CH_LAYOUT_5POINT0_BACK, {0, 2, 1, 3, 4}},
    {AV_CH_LAYOUT_5POINT1_BACK, {0, 2, 1, 5, 3, 4}},
    {AV_CH_LAYOUT_6POINT1, {0, 2, 1, 6, 5, 3, 4}},
    {AV_CH_LAYOUT_7POINT1, {0, 2, 1, 7, 5, 6, 3, 4}},
};

// The bytes of the first page's body, where the first stream's first packet begins, when the first page
// (which the caller knows starts with "OggS") is a version-0 page that begins a stream and carries a
// packet; empty otherwise.
std::span<const uint8_t> FirstPacketStart(std::span<const uint8_t> data) {
    constexpr size_t kPageHeader = 27;
    if (data.size() < kPageHeader || data[4] != 0 || (data[5] & 0x02) == 0 || data[26] == 0) return {};
    const size_t body = kPageHeader + data[26];
    return body < data.size() ? data.subspan(body) : std::span<const uint8_t>();
}

bool OggBytesStartWith(std::span<const uint8_t> bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// Whether the first packet is not Vorbis's identification header: Ogg of another codec rather than
// damaged Vorbis.
bool FirstPacketIsNotVorbis(std::span<const uint8_t> data) {
    const std::span<const uint8_t> packet = FirstPacketStart(data);
    return packet.size() >= 7 && !OggBytesStartWith(packet, std::string_view("\x01vorbis", 7));
}

// The codec of an Ogg stream whose first packet is not Vorbis, named from its identification header's
// signature; empty when it is none of these.
std::string_view OggCodecName(std::span<const uint8_t> data) {
    // Octal escapes: a hex escape would swallow the letters after it.
    static constexpr struct {
        std::string_view signature;
        std::string_view name;
    } kCodecs[] = {
        {"OpusHead", "opus"}, {"\177FLAC", "flac"}, {"Speex   ", "speex"},  {"\200theora", "theora"},
        {"PCM     ", "pcm"},  {"CELT    ", "celt"}, {"\200daala", "daala"},
    };
    const std::span<const uint8_t> packet = FirstPacketStart(data);
    for (const auto& codec : kCodecs)
        if (OggBytesStartWith(packet, codec.signature)) return codec.name;
    return {};
}

// Where each part of a chained file starts: page 0, and every first page of a stream that follows a page
// of another. libvorbisfile finds a part's end only where the serial number changes; parts joined with the
// same number (two files of one encoder, joined) would run into each other, the second's first block
// played untrimmed. Damaged bytes between pages are skipped the way libogg resynchronises.
std::vector<size_t> VorbisPartStarts(std::span<const uint8_t> data) {
    constexpr size_t kFeedBytes = size_t(64) << 10;
    std::vector<size_t> starts = {0};
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    size_t fed = 0, at = 0;
    bool lastWasFirst = true;
    for (;;) {
        ogg_page page;
        const long n = ogg_sync_pageseek(&sync, &page);
        if (n < 0) {
            at += static_cast<size_t>(-n);
            continue;
        }
        if (n > 0) {
            const bool first = ogg_page_bos(&page) != 0;
            if (first && !lastWasFirst && at > 0) starts.push_back(at);
            lastWasFirst = first;
            at += static_cast<size_t>(n);
            continue;
        }
        if (fed == data.size()) break;
        const size_t chunk = std::min(kFeedBytes, data.size() - fed);
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(chunk));
        if (buffer == nullptr) break;
        std::memcpy(buffer, data.data() + fed, chunk);
        ogg_sync_wrote(&sync, static_cast<long>(chunk));
        fed += chunk;
    }
    ogg_sync_clear(&sync);
    return starts;
}

}  // namespace

VorbisEffectOpen DecodeVorbisEffect(std::span<const uint8_t> data, WaveBuilder& builder,
                                    const Deadline& deadline, std::string* why) {
    // libvorbis must never see a setup header it would build on the stack past any thread's size: the
    // whole file is in memory, so every part's headers are checked before the first is opened.
    if (std::string refused = CheckWholeVorbisFile(data); !refused.empty()) {
        *why = std::move(refused);
        return VorbisEffectOpen::Refused;
    }
    const std::vector<size_t> starts = VorbisPartStarts(data);
    // Reads that give no audio (holes, damaged packets, parts that do not open) each consume input; more of
    // them than the size can hold means the stream is going nowhere.
    const uint64_t maxIdleReads = data.size() / 2 + 256;
    uint64_t idleReads = 0;
    bool going = true;
    for (size_t part = 0; part < starts.size() && going; ++part) {
        // Opening a part takes its headers apart even when it then fails: thousands of tiny parts must
        // still end in time.
        if (deadline.Passed()) {
            builder.Cut("decoding took too long");
            break;
        }
        const size_t end = part + 1 < starts.size() ? starts[part + 1] : data.size();
        VorbisInput input{data.data() + starts[part], end - starts[part], 0};
        VorbisFile file;
        if (const int rc = file.Open(&input); rc != 0) {
            if (part == 0) {
                if (rc != OV_ENOTVORBIS || !FirstPacketIsNotVorbis(data)) return VorbisEffectOpen::NotVorbis;
                *why = std::string(OggCodecName(data));
                return VorbisEffectOpen::OtherCodec;
            }
            going = ++idleReads <= maxIdleReads;  // a later part that does not open is left out
            continue;
        }
        for (;;) {
            if (deadline.Passed()) {
                builder.Cut("decoding took too long");
                going = false;
                break;
            }
            float** pcm = nullptr;
            int link = 0;
            const long frames = ov_read_float(file.Get(), &pcm, kVorbisReadFrames, &link);
            if (frames == 0) break;  // the part's end
            if (frames < 0 || pcm == nullptr) {
                if (++idleReads > maxIdleReads) {
                    builder.Cut("more packets than the file's size can hold");
                    going = false;
                    break;
                }
                continue;  // a damaged page: go on after it
            }
            const vorbis_info* info = ov_info(file.Get(), -1);
            if (info == nullptr) break;
            if (!builder.Matches(info->channels, info->rate, AV_SAMPLE_FMT_FLTP)) {
                // The first part, or a part in another format: converted as its own.
                AVChannelLayout layout{};
                if (info->channels >= 1 && info->channels <= kMaxChannels)
                    av_channel_layout_from_mask(&layout, kVorbisOrders[info->channels - 1].mask);
                const bool started = builder.Begin(info->channels, info->rate, AV_SAMPLE_FMT_FLTP, &layout);
                av_channel_layout_uninit(&layout);
                if (!started) {
                    going = false;
                    break;
                }
            }
            const VorbisChannelOrder& order = kVorbisOrders[info->channels - 1];
            const uint8_t* planes[kMaxChannels] = {};
            for (int c = 0; c < info->channels; ++c)
                planes[c] = reinterpret_cast<const uint8_t*>(pcm[order.from[c]]);
            if (!builder.Add(planes, static_cast<int>(std::min<long>(frames, kVorbisReadFrames)))) {
                going = false;
                break;
            }
        }
    }
    builder.End();
    return VorbisEffectOpen::Opened;
}

}  // namespace plat
