/*
 * Builds sound files in memory with FFmpeg's encoders and muxers, and measures how long FFmpeg
 * decodes a file to be. EncodeToneFile attaches a MemoryOutput to the muxer through a custom
 * write-and-seek I/O context and opens the named encoder. It then fills frames with a sine tone
 * through PutSample, hands each frame to EncodeInto, and drains the encoder with a null frame
 * before writing the trailer. FfmpegFrames reads a byte vector through a read-only I/O context,
 * decodes its first stream, and sums the decoded samples, rescaling each run of one sample rate to
 * 44.1 kHz. Any failure yields an empty vector or zero.
 */
#include "platform/audio/av_tone_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

#include <cmath>
#include <memory>
#include <numbers>

#include "platform/audio/av_encode_into.h"
#include "platform/audio/av_handles.h"

namespace platformtest {

namespace {

// Frees the parsed muxer options on every return path, including whatever entries
// avformat_write_header leaves unconsumed in the dictionary.
struct DictionaryOwner {
    AVDictionary* dict = nullptr;
    ~DictionaryOwner() { av_dict_free(&dict); }
};

// Writes `value` (-1..1) as sample `i` of channel `ch` in `frame`'s sample format.
void PutSample(AVFrame& frame, int i, int ch, double value) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int channels = frame.ch_layout.nb_channels;
    // Planar formats keep one plane per channel, so sample i of channel ch is element i of plane
    // ch. Packed formats interleave the channels in plane 0, so with 2 channels, sample 3 of
    // channel 1 is element 3*2+1 = 7.
    uint8_t* plane = frame.extended_data[planar ? ch : 0];
    const size_t index = static_cast<size_t>(planar ? i : i * channels + ch);
    // Mapping to the packed variant lets one case serve both layouts; for example, FLTP and FLT
    // both reach the float case. A format without a case leaves the sample unwritten.
    switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_S16:
            // The tone's 0.5 becomes lround(16383.5) = 16384.
            reinterpret_cast<int16_t*>(plane)[index] = static_cast<int16_t>(std::lround(value * 32767));
            break;
        case AV_SAMPLE_FMT_S32:
            reinterpret_cast<int32_t*>(plane)[index] =
                static_cast<int32_t>(std::lround(value * 2147483647.0));
            break;
        case AV_SAMPLE_FMT_S64:
            reinterpret_cast<int64_t*>(plane)[index] = static_cast<int64_t>(std::llround(value * 9.2e18));
            break;
        case AV_SAMPLE_FMT_FLT:
            reinterpret_cast<float*>(plane)[index] = static_cast<float>(value);
            break;
        case AV_SAMPLE_FMT_DBL:
            reinterpret_cast<double*>(plane)[index] = value;
            break;
        default:
            break;
    }
}

}  // namespace

// The I/O context must be attached before the header is written, the encoder must be opened before
// its parameters are copied into the stream, and the header must exist before any packet is sent.
std::vector<uint8_t> EncodeToneFile(const ToneFileSpec& spec) {
    const AVCodec* codec = avcodec_find_encoder_by_name(spec.encoder);
    if (codec == nullptr) return {};
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, spec.muxer, nullptr) < 0 || raw == nullptr) return {};
    std::unique_ptr<AVFormatContext, plat::av::MuxerFree> muxer(raw);
    plat::av::MemoryOutput output;
    // Once avio_alloc_context succeeds, io owns this buffer; it is freed here only when that call
    // fails.
    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(4096));
    if (ioBuffer == nullptr) return {};
    std::unique_ptr<AVIOContext, plat::av::IoFree> io(avio_alloc_context(
        ioBuffer, 4096, 1, &output, nullptr, &plat::av::MemoryOutput::Write, &plat::av::MemoryOutput::Seek));
    if (!io) {
        av_free(ioBuffer);
        return {};
    }
    muxer->pb = io.get();
    // Custom I/O stops libavformat from opening or closing pb itself, so io keeps ownership of it.
    muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
    std::unique_ptr<AVCodecContext, plat::av::CodecFree> encoder(avcodec_alloc_context3(codec));
    if (!encoder) return {};
    // Takes the encoder's first listed sample format; an encoder that lists none gets signed
    // 16-bit.
    encoder->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    encoder->sample_rate = spec.rate;
    av_channel_layout_default(&encoder->ch_layout, spec.channels);
    // A time base of one over the rate makes each pts a sample index, matching frame->pts = at
    // below.
    encoder->time_base = AVRational{1, spec.rate};
    // Containers that want codec headers up front need the encoder to put its extradata in the
    // context.
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0) return {};
    AVStream* stream = avformat_new_stream(muxer.get(), nullptr);
    if (stream == nullptr || avcodec_parameters_from_context(stream->codecpar, encoder.get()) < 0) return {};
    // The muxer may change this time base in avformat_write_header, which is why EncodeInto
    // rescales packet timestamps.
    stream->time_base = encoder->time_base;
    DictionaryOwner options;
    // Options parse as key=value pairs separated by colons, so "write_xing=0:id3v2_version=0"
    // gives two entries, and an empty string gives none.
    if (av_dict_parse_string(&options.dict, spec.muxerOptions, "=", ":", 0) < 0 ||
        avformat_write_header(muxer.get(), &options.dict) < 0)
        return {};
    // Encoders without a fixed frame size report 0 and are fed 1024-sample chunks.
    const int frameSize = encoder->frame_size > 0 ? encoder->frame_size : 1024;
    // With the defaults, 0.1 s at 44100 Hz is 4410 samples.
    const auto total = static_cast<int64_t>(std::lround(spec.seconds * spec.rate));
    std::unique_ptr<AVFrame, plat::av::FrameFree> frame(av_frame_alloc());
    for (int64_t at = 0; at < total; at += frameSize) {
        av_frame_unref(frame.get());
        frame->format = encoder->sample_fmt;
        frame->sample_rate = spec.rate;
        // Fixed-size encoders get whole frames, the last one padded with silence.
        const bool anySize =
            encoder->frame_size <= 0 || (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
        // With frameSize 1152 and total 4410, frames start at 0, 1152, 2304 and 3456. The last one
        // has 954 samples left, so a variable-size encoder gets 954, while a fixed-size encoder
        // gets 1152, of which 198 are zeros.
        frame->nb_samples = anySize ? static_cast<int>(std::min<int64_t>(frameSize, total - at)) : frameSize;
        if (av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0 ||
            av_frame_get_buffer(frame.get(), 0) < 0)
            return {};
        for (int i = 0; i < frame->nb_samples; ++i) {
            const double t = static_cast<double>(at + i) / spec.rate;
            // The phase follows the absolute sample index, so the tone continues without a jump
            // across frame boundaries; samples past total are silence.
            const double v = at + i < total ? 0.5 * std::sin(2 * std::numbers::pi * spec.hz * t) : 0.0;
            for (int ch = 0; ch < spec.channels; ++ch) PutSample(*frame, i, ch, v);
        }
        frame->pts = at;
        if (!EncodeInto(*muxer, *encoder, *stream, frame.get())) return {};
    }
    // The null frame drains the packets the encoder still holds before the trailer is written.
    if (!EncodeInto(*muxer, *encoder, *stream, nullptr) || av_write_trailer(muxer.get()) < 0) return {};
    // Pushes the I/O buffer's remaining bytes into output before they are moved out.
    avio_flush(io.get());
    return std::move(output.bytes);
}

// Reads from memory, decodes only stream 0, and returns its length as a count of 44.1 kHz frames.
size_t FfmpegFrames(const std::vector<uint8_t>& file, const char* demuxer) {
    struct Input {
        const std::vector<uint8_t>* bytes;
        size_t pos = 0;
        static int Read(void* opaque, uint8_t* buf, int size) {
            auto* in = static_cast<Input*>(opaque);
            // Copies at most what remains after pos, treating a negative size as 0; when nothing
            // remains, it reports end of file.
            const size_t n = std::min(static_cast<size_t>(std::max(size, 0)), in->bytes->size() - in->pos);
            if (n == 0) return AVERROR_EOF;
            std::memcpy(buf, in->bytes->data() + in->pos, n);
            in->pos += n;
            return static_cast<int>(n);
        }
    } input{&file};
    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(4096));
    if (ioBuffer == nullptr) return 0;
    std::unique_ptr<AVIOContext, plat::av::IoFree> io(
        avio_alloc_context(ioBuffer, 4096, 0, &input, &Input::Read, nullptr, nullptr));
    if (!io) {
        av_free(ioBuffer);
        return 0;
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr) return 0;
    raw->pb = io.get();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // avformat_open_input frees the context itself on failure, so format takes ownership only
    // after success.
    if (avformat_open_input(&raw, nullptr, av_find_input_format(demuxer), nullptr) < 0) return 0;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format(
        raw, [](AVFormatContext* f) { avformat_close_input(&f); });
    if (format->nb_streams < 1) return 0;
    const AVCodecParameters& parameters = *format->streams[0]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    std::unique_ptr<AVCodecContext, plat::av::CodecFree> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), &parameters) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return 0;
    std::unique_ptr<AVPacket, plat::av::PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, plat::av::FrameFree> frame(av_frame_alloc());
    // frames collects the converted totals, stretch counts samples since the rate last changed,
    // and rate starts at 0 so the first decoded frame opens a stretch.
    double frames = 0, stretch = 0;
    int rate = 0;
    auto endStretch = [&] {
        // Each stretch is converted and rounded on its own, and a non-empty stretch counts at
        // least 1. For example, 22050 samples at 22050 Hz give 44100, and 10 samples at 48000 Hz
        // give round(9.19) = 9.
        if (stretch > 0) frames += std::max(1.0, std::round(stretch * 44100.0 / rate));
        stretch = 0;
    };
    bool more = true;
    while (more) {
        // Once reading ends, the null packet switches the decoder to draining, so the inner loop
        // collects its held-back frames before the outer loop stops.
        if (av_read_frame(format.get(), packet.get()) < 0) {
            avcodec_send_packet(decoder.get(), nullptr);
            more = false;
        } else {
            if (packet->stream_index == 0) avcodec_send_packet(decoder.get(), packet.get());
            av_packet_unref(packet.get());
        }
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            if (frame->sample_rate != rate) {
                endStretch();
                rate = frame->sample_rate;
            }
            stretch += frame->nb_samples;
            av_frame_unref(frame.get());
        }
    }
    // Closes the last stretch.
    endStretch();
    return static_cast<size_t>(frames);
}

}  // namespace platformtest
