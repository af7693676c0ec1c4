/*
 * Decodes a whole sound file held in memory into interleaved 16-bit stereo at the mixer's rate.
 * Wave::FromMemory builds a WaveDecoder and calls Run once. Decode feeds FFmpeg through a
 * memory-backed AVIO context, reads packets of the best audio stream, and hands each decoded frame
 * to Consume, which sets up swresample on the first frame and converts through Append; Drain takes
 * the resampler's tail at the end. Output length, packet count and packet bytes are capped from
 * the input size, and a deadline works through FFmpeg's interrupt callback. A problem before any
 * sample becomes a failed Wave, while one after samples exist is logged and the samples are kept.
 */
#include "platform/wave.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/audio_mixer.h"
#include "platform/av_handles.h"
#include "platform/av_log_bridge.h"
#include "platform/log.h"

namespace plat {

namespace {

// Wall-clock bound on one decode, on top of the work caps below (which are what normally stop a hostile
// file); it only ever cuts a sound short, nothing else depends on it.
constexpr auto kMaxDecodeTime = std::chrono::seconds(5);
// FFmpeg lines passed on per decode: enough to say what went wrong, never one per frame.
constexpr int kDecoderLogLines = 3;
// 256 MiB, set as FFmpeg's per-allocation limit once per process in Run.
constexpr size_t kMaxAllocation = size_t(256) << 20;

// The containers and decoders a sound effect may use; anything else FFmpeg knows is refused, which keeps
// the code a hostile file can reach small.
constexpr const char* kContainers = "wav,w64,mp3,aac,mov,ogg";
// The same list is given both when opening the input and when opening the codec.
constexpr const char* kDecoders =
    "pcm_u8,pcm_s8,pcm_s16le,pcm_s16be,pcm_s24le,pcm_s24be,pcm_s32le,pcm_s32be,pcm_f32le,pcm_f32be,"
    "pcm_f64le,pcm_f64be,pcm_mulaw,pcm_alaw,adpcm_ms,adpcm_ima_wav,mp1,mp1float,mp2,mp2float,mp3,mp3float,"
    "aac,aac_fixed,vorbis";

// A read cursor over the caller's bytes. pos stays within 0..size because ReadMemory advances by
// at most what is left and SeekInput refuses targets outside the data.
struct MemoryInput {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// The AVIO read callback copies up to bufSize bytes from pos and reports AVERROR_EOF once nothing
// is left.
int ReadMemory(void* opaque, uint8_t* buf, int bufSize) {
    auto* m = static_cast<MemoryInput*>(opaque);
    const size_t left = m->size - m->pos;
    if (left == 0 || bufSize <= 0) return AVERROR_EOF;
    const size_t n = std::min(left, static_cast<size_t>(bufSize));
    std::memcpy(buf, m->data + m->pos, n);
    m->pos += n;
    return static_cast<int>(n);
}

// AVSEEK_SIZE only asks for the total size and leaves pos alone. Otherwise the target is base +
// offset, with av::SeekOrigin picking the base from whence. The checks are written as subtractions
// so the sum cannot overflow, and a target below zero or past size gives -1.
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

// avformat_close_input takes the pointer's address and frees the context together with its
// streams.
struct FormatFree {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
// Frees whatever entries remain in the dictionary after the open call on every return path,
// including options the call did not take.
struct DictFree {
    AVDictionary* dict = nullptr;
    ~DictFree() { av_dict_free(&dict); }
};

// Matches the demuxer name by prefix; a null or unlisted name gives None.
Wave::Format FormatOfContainer(const char* name) {
    const std::string_view n = name != nullptr ? name : "";
    if (n.starts_with("wav") || n.starts_with("w64")) return Wave::Format::Wav;
    if (n.starts_with("mp3")) return Wave::Format::Mp3;
    if (n.starts_with("aac") || n.starts_with("mov")) return Wave::Format::Aac;
    if (n.starts_with("ogg")) return Wave::Format::OggVorbis;
    return Wave::Format::None;
}

}  // namespace

// One decode of one file: FFmpeg demuxes and decodes, swresample turns any rate, layout and sample format
// into the mixer's, and every step is bounded by the size of the input.
class WaveDecoder {
public:
    // A null data pointer counts as size 0, so Run fails with "no sound data".
    WaveDecoder(const void* data, size_t size, std::string_view name)
        : input_{static_cast<const uint8_t*>(data), data != nullptr ? size : 0, 0},
          label_(name.empty() ? std::string("sound data") : std::string(name)),
          deadline_(std::chrono::steady_clock::now() + kMaxDecodeTime) {
        // The 4096 added to the size gives very small files room; the product is then clamped to
        // kMaxFrames.
        const uint64_t bySize = (static_cast<uint64_t>(input_.size) + 4096) * Wave::kMaxFramesPerInputByte;
        sizeCapFrames_ = std::min<uint64_t>(bySize, Wave::kMaxFrames);
        // Allows one packet per two input bytes plus 256, and packet payloads of twice the input
        // plus 64 KiB; decoding is cut when either is exceeded.
        maxPackets_ = input_.size / 2 + 256;
        maxPacketBytes_ = static_cast<uint64_t>(input_.size) * 2 + 65536;
    }

    Wave Run() {
        if (input_.size == 0) return Fail("no sound data");
        const AvLogScope logScope(label_, kDecoderLogLines);
        static std::once_flag capAllocations;
        // No single FFmpeg allocation for a sound effect needs more; a header claiming more is hostile.
        std::call_once(capAllocations, [] { av_max_alloc(kMaxAllocation); });
        Decode();
        // Samples, or an error already in wave_, return as they are; otherwise why_ or a default
        // reason becomes the failure.
        if (!wave_.samples_.empty() || !wave_.error_.empty()) return std::move(wave_);
        return Fail(why_.empty() ? std::string("no samples decoded") : why_);
    }

private:
    // Logs, clears any samples and stores the reason; wave_ is moved out, so a decoder runs once.
    Wave Fail(std::string why) {
        LogLine("audio: " + label_ + ": " + why + "; it plays nothing");
        wave_.samples_.clear();
        wave_.error_ = std::move(why);
        return std::move(wave_);
    }

    // Returns 1 once the deadline has passed. FFmpeg polls it during reads, and the packet loop
    // also calls it directly.
    static int Interrupt(void* opaque) {
        return std::chrono::steady_clock::now() > static_cast<WaveDecoder*>(opaque)->deadline_ ? 1 : 0;
    }

    // Leaves samples in wave_, or a reason in why_ (and a failed wave via error_ for fatal set-up errors).
    void Decode() {
        // The buffer comes from av_malloc because it is handed to the AVIO context; it is freed
        // here by hand only when that context could not be made.
        auto* ioBuffer = static_cast<unsigned char*>(av_malloc(4096));
        if (ioBuffer == nullptr) {
            why_ = "out of memory";
            return;
        }
        std::unique_ptr<AVIOContext, av::IoFree> io(
            avio_alloc_context(ioBuffer, 4096, 0, &input_, &ReadMemory, nullptr, &SeekInput));
        if (!io) {
            av_free(ioBuffer);
            why_ = "out of memory";
            return;
        }
        AVFormatContext* rawFormat = avformat_alloc_context();
        if (rawFormat == nullptr) {
            why_ = "out of memory";
            return;
        }
        rawFormat->pb = io.get();
        // Custom I/O keeps avformat_close_input from closing pb, which io owns.
        rawFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
        rawFormat->interrupt_callback = AVIOInterruptCB{&WaveDecoder::Interrupt, this};
        // The probe needs at least 2 KiB of room; reading the stream information needs no more than 1 MiB.
        rawFormat->probesize = static_cast<int64_t>(std::clamp<size_t>(input_.size, 2048, size_t(1) << 20));
        DictFree options;
        av_dict_set(&options.dict, "format_whitelist", kContainers, 0);
        av_dict_set(&options.dict, "codec_whitelist", kDecoders, 0);
        // No URL is given because all input comes from pb.
        if (avformat_open_input(&rawFormat, nullptr, nullptr, &options.dict) < 0) {
            // The context is freed on failure.
            why_ = "not a sound file this player reads (WAVE, MP3, AAC or Ogg Vorbis), or damaged";
            return;
        }
        // Declared after io, so it is destroyed first, while pb is still alive.
        std::unique_ptr<AVFormatContext, FormatFree> format(rawFormat);
        // Set before the later steps, so a Wave that fails afterwards still reports its container.
        wave_.format_ = FormatOfContainer(format->iformat != nullptr ? format->iformat->name : nullptr);
        if (avformat_find_stream_info(format.get(), nullptr) < 0) {
            why_ = "unreadable stream information";
            return;
        }
        const AVCodec* codec = nullptr;
        const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream < 0 || codec == nullptr) {
            why_ = stream == AVERROR_DECODER_NOT_FOUND ? "audio in an encoding this player does not decode"
                                                       : "no audio stream";
            return;
        }
        std::unique_ptr<AVCodecContext, av::CodecFree> decoder(avcodec_alloc_context3(codec));
        if (!decoder || avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar) < 0) {
            why_ = "decoder unavailable";
            return;
        }
        decoder->pkt_timebase = format->streams[stream]->time_base;
        // Keeps decoding on this one thread.
        decoder->thread_count = 1;
        DictFree codecOptions;
        // avcodec_open2 takes its own options, so the codec whitelist is set again for it.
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
        // Each pass reads one packet, or on end or error sends the flush request once, then takes
        // every frame the decoder has ready; the pass after flushing is the last.
        while (going) {
            const int rc = av_read_frame(format.get(), packet.get());
            if (rc < 0) {
                // A read error other than end of file after the deadline counts as a timeout; any
                // error still flushes the decoder so buffered frames come out.
                if (rc != AVERROR_EOF && Interrupt(this) != 0) Cut("decoding took too long");
                avcodec_send_packet(decoder.get(), nullptr);
                flushed = true;
            } else {
                // Packets of other streams count against the caps but are not decoded.
                const bool ours = packet->stream_index == stream;
                ++packets;
                packetBytes += static_cast<uint64_t>(std::max(packet->size, 0));
                if (packets > maxPackets_ || packetBytes > maxPacketBytes_) {
                    av_packet_unref(packet.get());
                    Cut("more packets than the file's size can hold");
                    break;
                }
                if (Interrupt(this) != 0) {
                    av_packet_unref(packet.get());
                    Cut("decoding took too long");
                    break;
                }
                const int sent = ours ? avcodec_send_packet(decoder.get(), packet.get()) : 0;
                av_packet_unref(packet.get());
                // EAGAIN falls through so the waiting frames are taken out.
                if (sent < 0 && sent != AVERROR(EAGAIN)) continue;  // a damaged packet: go on with the next
            }
            for (;;) {
                const int got = avcodec_receive_frame(decoder.get(), frame.get());
                if (got < 0) break;
                going = Consume(*frame);
                av_frame_unref(frame.get());
                if (!going) break;
            }
            if (flushed) break;
        }
        // Skipped when Consume stopped decoding, so a stopped or cut wave gets no tail.
        if (going) Drain();
        if (wave_.samples_.empty() && why_.empty()) why_ = "no samples decoded";
    }

    // Builds a converter from the frame's layout, rate_ and sampleFormat_ to S16 stereo at
    // kAudioRate. An unspecified or invalid layout is replaced by the default layout for
    // channels_. A failure with a real layout retries once with an unspecified one of the same
    // count; that call cannot recurse again because its order is UNSPEC.
    bool SetUpResampler(const AVFrame& f) {
        AVChannelLayout in{};
        if (f.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&f.ch_layout) == 0)
            av_channel_layout_default(&in, channels_);
        else if (av_channel_layout_copy(&in, &f.ch_layout) < 0)
            return false;
        AVChannelLayout out{};
        av_channel_layout_default(&out, 2);
        SwrContext* raw = nullptr;
        bool ok = swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_S16, kAudioRate, &in,
                                      static_cast<AVSampleFormat>(sampleFormat_), rate_, 0, nullptr) == 0;
        resampler_.reset(raw);
        if (ok && channels_ == 1) {
            // One channel plays at full level on both sides (not the -3 dB of a centre speaker).
            const double matrix[2] = {1.0, 1.0};
            ok = swr_set_matrix(resampler_.get(), matrix, 1) == 0;
        }
        ok = ok && swr_init(resampler_.get()) == 0;
        // Both layouts are released on every path from here on, before any retry.
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (!ok && f.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
            // A layout swresample cannot mix (custom orders): take the channels in the usual order.
            AVFrame plain{};
            plain.ch_layout.order = AV_CHANNEL_ORDER_UNSPEC;
            plain.ch_layout.nb_channels = channels_;
            return SetUpResampler(plain);
        }
        return ok;
    }

    // Converts one decoded frame; false when decoding should stop.
    bool Consume(const AVFrame& f) {
        // The first frame fixes channels, rate and sample format for the whole stream; a later
        // frame that differs ends decoding with what exists so far.
        const int channels = f.ch_layout.nb_channels;
        if (!resampler_) {
            if (channels < 1 || channels > kMaxChannels) return Stop("more than eight channels");
            if (f.sample_rate < 1 || f.sample_rate > kMaxSampleRate) return Stop("sample rate out of range");
            channels_ = channels;
            rate_ = f.sample_rate;
            sampleFormat_ = f.format;
            if (!SetUpResampler(f)) return Stop("channel layout or sample format not convertible");
        } else if (channels != channels_ || f.sample_rate != rate_ || f.format != sampleFormat_) {
            LogLine("audio: " + label_ + ": the sound's format changes inside the stream, rest ignored");
            return false;
        }
        // Frames without samples are skipped, but decoding goes on.
        if (f.nb_samples <= 0) return true;
        // Counted before the cap is taken, so this frame's own output fits under it.
        inputFrames_ += static_cast<uint64_t>(f.nb_samples);
        const uint64_t cap = Cap();
        const uint64_t have = wave_.samples_.size() / 2;
        if (have >= cap) return CutAtCap();
        // INT32_MAX / 4 keeps want times 4, the byte size of that many stereo 16-bit frames,
        // within an int.
        const int room = static_cast<int>(std::min<uint64_t>(cap - have, INT32_MAX / 4));
        // swr_get_out_samples bounds what this input plus any buffered samples can give.
        const int want = std::min(swr_get_out_samples(resampler_.get(), f.nb_samples), room);
        if (want <= 0) return true;
        // The const_cast is needed because uint8_t** does not convert to const uint8_t**
        // implicitly.
        return Append(const_cast<const uint8_t**>(f.extended_data), f.nb_samples, want);
    }

    // The resampler's delayed tail at the end of the stream.
    void Drain() {
        if (!resampler_) return;
        const uint64_t cap = Cap();
        const uint64_t have = wave_.samples_.size() / 2;
        if (have >= cap) return;
        // Null input makes swr_convert empty its buffered tail, limited here to 4096 frames and to
        // what the cap leaves.
        const int want = static_cast<int>(std::min<uint64_t>({cap - have, 4096}));
        Append(nullptr, 0, want);
    }

    // Grows the buffer by want stereo frames of two samples each, converts into that space, then
    // shrinks it to the frames actually written.
    bool Append(const uint8_t** in, int inFrames, int want) {
        const size_t old = wave_.samples_.size();
        wave_.samples_.resize(old + static_cast<size_t>(want) * 2);
        auto* out = reinterpret_cast<uint8_t*>(wave_.samples_.data() + old);
        const int got = swr_convert(resampler_.get(), &out, want, in, inFrames);
        wave_.samples_.resize(old + static_cast<size_t>(std::max(got, 0)) * 2);
        if (got < 0) return Stop("conversion to the mixer's format failed");
        if (wave_.samples_.size() / 2 >= Cap()) return CutAtCap();
        return true;
    }

    // Longest output the input so far may give.
    uint64_t Cap() const {
        // The most output that the frames read so far could give at the lowest plausible input
        // rate, plus one frame for the division's rounding, and never above the size cap.
        const uint64_t byRate = inputFrames_ * kAudioRate / Wave::kMinPlausibleRate + 1;
        return std::min(byRate, sizeCapFrames_);
    }

    // The message names the bound that applies: the rate bound when it is the smaller one,
    // otherwise the size cap, worded by whether that cap reached kMaxFrames. Output is trimmed to
    // the cap, and false stops decoding.
    bool CutAtCap() {
        const uint64_t byRate = inputFrames_ * kAudioRate / Wave::kMinPlausibleRate + 1;
        if (byRate <= sizeCapFrames_)
            Cut("sample rate too low for its length");
        else if (sizeCapFrames_ >= Wave::kMaxFrames)
            Cut("longer than the longest kept sound");
        else
            Cut("longer than its size can plausibly hold");
        wave_.samples_.resize(static_cast<size_t>(std::min(Cap(), sizeCapFrames_)) * 2);
        return false;
    }

    // Before any samples exist, the reason is kept for the failure; afterwards it is only logged
    // and the samples are kept.
    void Cut(const std::string& why) {
        if (wave_.samples_.empty()) {
            why_ = why;
            return;
        }
        LogLine("audio: " + label_ + ": " + why + ", cut");
    }

    // Like Cut, but always returns false so the caller's loop ends.
    bool Stop(const std::string& why) {
        if (wave_.samples_.empty())
            why_ = why;
        else
            LogLine("audio: " + label_ + ": " + why + ", rest ignored");
        return false;
    }

    MemoryInput input_;
    std::string label_;
    std::chrono::steady_clock::time_point deadline_;
    uint64_t sizeCapFrames_ = 0;
    uint64_t maxPackets_ = 0;
    uint64_t maxPacketBytes_ = 0;
    uint64_t inputFrames_ = 0;
    int channels_ = 0;
    int rate_ = 0;
    // -1 until the first frame sets it.
    int sampleFormat_ = -1;
    std::unique_ptr<SwrContext, av::SwrFree> resampler_;
    std::string why_;
    Wave wave_;
};

// A temporary decoder runs once and hands its Wave out.
Wave Wave::FromMemory(const void* data, size_t size, std::string_view name) {
    return WaveDecoder(data, size, name).Run();
}

Wave Wave::FromStereoSamples(std::vector<int16_t> samples) {
    Wave w;
    // An odd count would leave half a frame, so the last lone sample is dropped; anything past
    // kMaxFrames frames is cut off.
    if (samples.size() % 2 != 0) samples.pop_back();
    if (samples.size() > kMaxFrames * 2) samples.resize(kMaxFrames * 2);
    w.samples_ = std::move(samples);
    return w;
}

}  // namespace plat
