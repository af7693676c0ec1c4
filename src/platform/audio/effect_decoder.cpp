#include "platform/audio/effect_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "platform/audio/av_handles.h"
#include "platform/audio/av_log_bridge.h"
#include "platform/audio/iso_sample_tables.h"
#include "platform/audio/sound_signature.h"
#include "platform/audio/vorbis_effect_decoder.h"
#include "platform/audio/wave_builder.h"
#include "platform/audio/wave_rifx.h"
#include "platform/audio/worker/decode_worker_protocol.h"
#include "platform/system/clock.h"
#include "platform/system/log.h"

namespace plat {

namespace {

// Stretches of one format a sound effect may hold (files joined end to end): real ones hold two or three;
// each costs a resampler, so a stream whose format flips every frame is not followed through.
constexpr int kMaxStretches = 64;
// FFmpeg lines passed on per decode: enough to say what went wrong, never one per frame.
constexpr int kDecoderLogLines = 3;
constexpr size_t kMaxAllocation = size_t(256) << 20;
constexpr size_t kIoBufferBytes = size_t(128) << 10;
constexpr const char* kNotASoundFile =
    "not a sound file this player reads (WAVE, MP3, AAC or Ogg Vorbis), or damaged";

// The containers and decoders a sound effect may use; anything else FFmpeg knows is refused, which keeps
// the code a hostile file can reach small. Ogg Vorbis never reaches FFmpeg (libvorbisfile reads it). The
// container is named from the data's own signature, so no other demuxer ever probes the bytes.
constexpr const char* kContainers = "wav,w64,mp3,aac,mov";
constexpr const char* kDecoders =
    "pcm_u8,pcm_s8,pcm_s16le,pcm_s16be,pcm_s24le,pcm_s24be,pcm_s32le,pcm_s32be,pcm_f32le,pcm_f32be,"
    "pcm_f64le,pcm_f64be,pcm_mulaw,pcm_alaw,adpcm_ms,adpcm_ima_wav,mp1,mp1float,mp2,mp2float,mp3,mp3float,"
    "aac,aac_fixed";

struct MemoryInput {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

int ReadMemory(void* opaque, uint8_t* buf, int bufSize) {
    auto* m = static_cast<MemoryInput*>(opaque);
    const size_t left = m->size - m->pos;
    if (left == 0 || bufSize <= 0) return AVERROR_EOF;
    const size_t n = std::min(left, static_cast<size_t>(bufSize));
    std::memcpy(buf, m->data + m->pos, n);
    m->pos += n;
    return static_cast<int>(n);
}

int64_t SeekInput(void* opaque, int64_t offset, int whence) {
    auto* m = static_cast<MemoryInput*>(opaque);
    const auto size = static_cast<int64_t>(m->size);
    if (whence & AVSEEK_SIZE) return size;
    const int64_t base = av::SeekOrigin(whence, static_cast<int64_t>(m->pos), size);
    if (base < 0) return -1;
    if ((offset > 0 && offset > size - base) || (offset < 0 && offset < -base)) return -1;
    m->pos = static_cast<size_t>(base + offset);
    return base + offset;
}

struct FormatFree {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct DictFree {
    AVDictionary* dict = nullptr;
    ~DictFree() { av_dict_free(&dict); }
};

// A nested open (a playlist's segment, a reference to another file) would read outside the bytes given:
// every one is refused.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

struct Container {
    const char* demuxer;
    Wave::Format format;
};

Container ContainerOf(SoundContainer container) {
    switch (container) {
        case SoundContainer::Wave:
        case SoundContainer::Wave64:
            return {DemuxerOf(container), Wave::Format::Wav};
        case SoundContainer::Ogg:
            return {DemuxerOf(container), Wave::Format::OggVorbis};
        case SoundContainer::IsoMedia:
        case SoundContainer::Adts:
            return {DemuxerOf(container), Wave::Format::Aac};
        case SoundContainer::MpegAudio:
            return {DemuxerOf(container), Wave::Format::Mp3};
        case SoundContainer::None:
            break;
    }
    return {nullptr, Wave::Format::None};
}

}  // namespace

// One decode of one file: libvorbisfile reads Ogg Vorbis, FFmpeg demuxes and decodes everything else, and
// the builder turns any rate, layout and sample format into the mixer's, every step bounded by the size of
// the input.
class WaveDecoder {
public:
    WaveDecoder(const void* data, size_t size, std::string_view name, const Clock& clock,
                int64_t budgetMicros)
        : input_{static_cast<const uint8_t*>(data), data != nullptr ? size : 0, 0},
          label_(EffectLabel(name)),
          deadline_(clock, budgetMicros),
          builder_(label_, input_.size) {
        maxPackets_ = input_.size / 2 + 256;
        maxPacketBytes_ = static_cast<uint64_t>(input_.size) * 2 + 65536;
    }

    Wave Run() {
        if (input_.size == 0) return Fail("no sound data");
        const SoundSignature signature =
            FindSoundSignature(std::span<const uint8_t>(input_.data, input_.size));
        if (signature.container == SoundContainer::None) return Fail(kNotASoundFile);
        container_ = ContainerOf(signature.container);
        // Tags and junk in front of the audio never reach the demuxer, so no false frame sync in them can.
        input_.data += signature.start;
        input_.size -= signature.start;
        if (signature.container == SoundContainer::IsoMedia) {
            // FFmpeg builds its whole index while it opens the file, before the deadline can be checked.
            std::string refused = CheckIsoSampleTables(std::span<const uint8_t>(input_.data, input_.size));
            if (!refused.empty()) return Fail(std::move(refused));
        }
        rifxCopy_ = RifxWithShortFormatChunk(std::span<const uint8_t>(input_.data, input_.size));
        if (!rifxCopy_.empty()) input_ = {rifxCopy_.data(), rifxCopy_.size(), 0};
        // Frames that do not start as an encoder's might be program bytes after all: if FFmpeg finds them
        // damaged, the data is no sound, and its messages about the false frames are not worth a line.
        refuseDamage_ = !signature.encoderFrames;
        AvLogScope logScope(label_, kDecoderLogLines,
                            refuseDamage_ ? AvLogScope::Lines::Held : AvLogScope::Lines::Logged);
        logScope_ = &logScope;
        static std::once_flag capAllocations;
        // No single FFmpeg allocation for a sound effect needs more; a header claiming more is hostile.
        std::call_once(capAllocations, [] { av_max_alloc(kMaxAllocation); });
        if (container_.format == Wave::Format::OggVorbis)
            DecodeVorbis();
        else
            Decode();
        logScope_ = nullptr;
        wave_.samples_ = builder_.TakeSamples();
        if (damaged_) return Fail(kNotASoundFile);
        logScope.Release();
        if (!wave_.samples_.empty()) return std::move(wave_);
        if (!why_.empty()) return Fail(why_);
        return Fail(builder_.Why().empty() ? std::string("no samples decoded") : builder_.Why());
    }

private:
    Wave Fail(std::string why) {
        LogLine(EffectRefusedLine(label_, why));
        wave_.samples_.clear();
        wave_.error_ = std::move(why);
        return std::move(wave_);
    }

    static int Interrupt(void* opaque) {
        return static_cast<WaveDecoder*>(opaque)->deadline_.Passed() ? 1 : 0;
    }

    // Ogg Vorbis goes to libvorbisfile, whose lengths follow the granule positions part by part.
    void DecodeVorbis() {
        std::string refused;
        switch (DecodeVorbisEffect(std::span<const uint8_t>(input_.data, input_.size), builder_, deadline_,
                                   &refused)) {
            case VorbisEffectOpen::Opened:
                wave_.format_ = Wave::Format::OggVorbis;
                break;
            case VorbisEffectOpen::OtherCodec:
                why_ = "audio in an encoding this player does not decode";
                if (!refused.empty()) why_ += " (" + refused + ")";
                break;
            case VorbisEffectOpen::NotVorbis:
                why_ = kNotASoundFile;
                break;
            case VorbisEffectOpen::Refused:
                wave_.format_ = Wave::Format::OggVorbis;
                why_ = std::move(refused);
                break;
        }
    }

    // Leaves the decoded frames in builder_, or a reason in why_ (or the builder's).
    void Decode() {
        // MP3's resynchronisation seeks back and forth over up to 64 KiB of junk; inside one buffer that is
        // a pointer move, across refills of a small one it costs a hundred times more.
        const int ioBytes = static_cast<int>(std::clamp<size_t>(input_.size, 4096, kIoBufferBytes));
        auto* ioBuffer = static_cast<unsigned char*>(av_malloc(static_cast<size_t>(ioBytes)));
        if (ioBuffer == nullptr) {
            why_ = "out of memory";
            return;
        }
        std::unique_ptr<AVIOContext, av::IoFree> io(
            avio_alloc_context(ioBuffer, ioBytes, 0, &input_, &ReadMemory, nullptr, &SeekInput));
        if (!io) {
            av_free(ioBuffer);
            why_ = "out of memory";
            return;
        }
        const AVInputFormat* demuxer = av_find_input_format(container_.demuxer);
        if (demuxer == nullptr) {
            why_ = std::string("this system's FFmpeg lacks the ") + container_.demuxer + " demuxer";
            return;
        }
        AVFormatContext* rawFormat = avformat_alloc_context();
        if (rawFormat == nullptr) {
            why_ = "out of memory";
            return;
        }
        rawFormat->pb = io.get();
        rawFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
        rawFormat->interrupt_callback = AVIOInterruptCB{&WaveDecoder::Interrupt, this};
        rawFormat->io_open = &RefuseNestedOpen;
        DictFree options;
        av_dict_set(&options.dict, "format_whitelist", kContainers, 0);
        av_dict_set(&options.dict, "codec_whitelist", kDecoders, 0);
        av_dict_set(&options.dict, "protocol_whitelist", "", 0);
        if (avformat_open_input(&rawFormat, nullptr, demuxer, &options.dict) < 0) {
            // The context is freed on failure.
            why_ = kNotASoundFile;
            return;
        }
        std::unique_ptr<AVFormatContext, FormatFree> format(rawFormat);
        wave_.format_ = container_.format;
        const AVCodec* codec = nullptr;
        const int stream = ChooseStream(*format, &codec);
        if (stream < 0) {
            // A game maker must know what to convert the file from.
            why_ = stream == kNoDecoderForAudio
                       ? "audio in an encoding this player does not decode (" + RefusedEncoding(*format) + ")"
                       : "no audio stream";
            return;
        }
        // Only the stream that plays is read: no other stream's packets reach a parser or a decoder. The
        // header gave the decoder all it needs, so the streams are not probed any further.
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (static_cast<int>(i) != stream) format->streams[i]->discard = AVDISCARD_ALL;
        AVStream& played = *format->streams[stream];
        if (IsRifx(std::span<const uint8_t>(input_.data, input_.size))) {
            // Big-endian samples under a little-endian name: read them in their own order, or not at all.
            const AVCodecID id = RifxCodec(played.codecpar->codec_id);
            const AVCodec* bigEndian = id != AV_CODEC_ID_NONE ? avcodec_find_decoder(id) : nullptr;
            if (bigEndian == nullptr || av_match_list(bigEndian->name, kDecoders, ',') <= 0) {
                why_ = std::string("big-endian WAVE (RIFX) in an encoding this player does not read (") +
                       codec->name + ")";
                return;
            }
            played.codecpar->codec_id = id;
            codec = bigEndian;
        }
        std::unique_ptr<AVCodecContext, av::CodecFree> decoder(avcodec_alloc_context3(codec));
        if (!decoder || avcodec_parameters_to_context(decoder.get(), played.codecpar) < 0) {
            why_ = "decoder unavailable";
            return;
        }
        decoder->pkt_timebase = played.time_base;
        decoder->thread_count = 1;
        DictFree codecOptions;
        av_dict_set(&codecOptions.dict, "codec_whitelist", kDecoders, 0);
        if (avcodec_open2(decoder.get(), codec, &codecOptions.dict) < 0) {
            why_ = std::string("audio in an encoding this player does not decode (") + codec->name + ")";
            return;
        }
        std::unique_ptr<AVPacket, av::PacketFree> packet(av_packet_alloc());
        std::unique_ptr<AVFrame, av::FrameFree> frame(av_frame_alloc());
        if (!packet || !frame) {
            why_ = "out of memory";
            return;
        }
        uint64_t packets = 0, packetBytes = 0;
        bool going = true;
        bool flushed = false;
        while (going) {
            const int rc = av_read_frame(format.get(), packet.get());
            if (rc < 0) {
                // Past the deadline every read is refused, and a demuxer may take that for the end of the
                // file: whatever the code, the rest may be missing.
                if (Interrupt(this) != 0) builder_.Cut("decoding took too long");
                avcodec_send_packet(decoder.get(), nullptr);
                flushed = true;
            } else {
                const bool ours = packet->stream_index == stream;
                ++packets;
                packetBytes += static_cast<uint64_t>(std::max(packet->size, 0));
                if (packets > maxPackets_ || packetBytes > maxPacketBytes_) {
                    av_packet_unref(packet.get());
                    builder_.Cut("more packets than the file's size can hold");
                    break;
                }
                if (Interrupt(this) != 0) {
                    av_packet_unref(packet.get());
                    builder_.Cut("decoding took too long");
                    break;
                }
                const int sent = ours ? avcodec_send_packet(decoder.get(), packet.get()) : 0;
                av_packet_unref(packet.get());
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    if (FoundDamage()) break;
                    continue;  // a damaged packet: go on with the next
                }
            }
            for (;;) {
                const int got = avcodec_receive_frame(decoder.get(), frame.get());
                if (got < 0) {
                    if (got != AVERROR(EAGAIN) && got != AVERROR_EOF && FoundDamage()) going = false;
                    break;
                }
                going = Consume(*frame);
                av_frame_unref(frame.get());
                if (!going) break;
            }
            if (going && logScope_->Errors() > 0 && FoundDamage()) break;
            if (flushed) break;
        }
    }

    // FFmpeg found a frame damaged; true when that makes the data no sound (see Run).
    bool FoundDamage() {
        damaged_ = damaged_ || refuseDamage_;
        return damaged_;
    }

    static constexpr int kNoDecoderForAudio = -2;

    // The first audio stream in an encoding this player decodes (the header may not yet give its rate and
    // channels, which FFmpeg's own choice wants); -1 without audio, kNoDecoderForAudio when none decodes.
    static int ChooseStream(const AVFormatContext& format, const AVCodec** codec) {
        int result = -1;
        for (unsigned i = 0; i < format.nb_streams; ++i) {
            const AVStream& s = *format.streams[i];
            if (s.codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
            const AVCodec* found = avcodec_find_decoder(s.codecpar->codec_id);
            if (found != nullptr && av_match_list(found->name, kDecoders, ',') > 0) {
                *codec = found;
                return static_cast<int>(i);
            }
            result = kNoDecoderForAudio;
        }
        return result;
    }

    // The encoding of the first audio stream, by FFmpeg's codec name (what its tools call it), or by its
    // container tag when FFmpeg does not know the codec at all.
    static std::string RefusedEncoding(const AVFormatContext& format) {
        for (unsigned i = 0; i < format.nb_streams; ++i) {
            const AVCodecParameters& p = *format.streams[i]->codecpar;
            if (p.codec_type != AVMEDIA_TYPE_AUDIO) continue;
            if (p.codec_id != AV_CODEC_ID_NONE) return avcodec_get_name(p.codec_id);
            char tag[16];
            std::snprintf(tag, sizeof tag, "0x%04X", static_cast<unsigned>(p.codec_tag));
            return std::string("unknown format tag ") + tag;
        }
        return "unknown";
    }

    // Converts one decoded frame; false when decoding should stop. A frame in another format than the one
    // before starts a stretch of its own, as two files joined end to end (another rate, mono after stereo)
    // are: each is converted on its own, up to kMaxStretches of them.
    bool Consume(const AVFrame& f) {
        const auto format = static_cast<AVSampleFormat>(f.format);
        if (!builder_.InStretch()) {
            if (!started_ && !builder_.Begin(f.ch_layout.nb_channels, f.sample_rate, format, &f.ch_layout))
                return false;
            started_ = true;
        } else if (!builder_.Matches(f.ch_layout.nb_channels, f.sample_rate, format)) {
            // False frames in program bytes change their format at random.
            if (FoundDamage()) return false;
            if (++stretches_ >= kMaxStretches)
                return builder_.Stop("the sound's format changes more than " +
                                     std::to_string(kMaxStretches - 1) + " times inside the stream");
            if (!builder_.Begin(f.ch_layout.nb_channels, f.sample_rate, format, &f.ch_layout)) return false;
        }
        return builder_.Add(const_cast<const uint8_t* const*>(f.extended_data), f.nb_samples);
    }

    MemoryInput input_;
    // A big-endian WAVE with a format chunk FFmpeg would refuse, made readable (see wave_rifx.h).
    std::vector<uint8_t> rifxCopy_;
    std::string label_;
    Deadline deadline_;
    uint64_t maxPackets_ = 0;
    uint64_t maxPacketBytes_ = 0;
    Container container_{};
    bool started_ = false;                  // the builder's first stretch has begun
    int stretches_ = 1;                     // stretches in one format begun so far, once started
    bool refuseDamage_ = false;             // a damaged frame makes the data no sound
    bool damaged_ = false;                  // ... and one was found
    const AvLogScope* logScope_ = nullptr;  // FFmpeg's messages during Decode
    WaveBuilder builder_;
    std::string why_;
    Wave wave_;
};

Wave DecodeEffectHere(const void* data, size_t size, std::string_view name, const Clock& clock,
                      int64_t budgetMicros) {
    return WaveDecoder(data, size, name, clock, budgetMicros).Run();
}

}  // namespace plat
