/*
 * Builds a small MP4 in memory with a 64x64 mpeg4 video track and a mono AAC tone track.
 * OpenEncoder finds an encoder, lets a caller-supplied function fill its settings, and opens it.
 * Mp4WithVideoAndTone opens the video encoder and then the audio one, and adds the streams in that
 * order, so video is stream 0 and audio is stream 1. It then writes the header and encodes and
 * drains all video before all audio, leaving av_interleaved_write_frame to order the packets in
 * the file.
 */
#include "platform/audio/mp4_with_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "platform/audio/av_encode_into.h"
#include "platform/audio/av_handles.h"

namespace platformtest {

namespace {

using Encoder = std::unique_ptr<AVCodecContext, plat::av::CodecFree>;

// setUp runs before the global header flag is added and before avcodec_open2. The result is null
// when the encoder is missing or refuses the settings.
Encoder OpenEncoder(const char* name, const AVFormatContext& muxer, void (*setUp)(AVCodecContext&)) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (codec == nullptr) return nullptr;
    Encoder encoder(avcodec_alloc_context3(codec));
    if (!encoder) return nullptr;
    setUp(*encoder);
    if (muxer.oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0) return nullptr;
    return encoder;
}

}  // namespace

std::vector<uint8_t> Mp4WithVideoAndTone(double hz, double seconds, int videoFrames) {
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "mp4", nullptr) < 0) return {};
    std::unique_ptr<AVFormatContext, plat::av::MuxerFree> muxer(raw);
    plat::av::MemoryOutput output;
    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(4096));
    std::unique_ptr<AVIOContext, plat::av::IoFree> io(avio_alloc_context(
        ioBuffer, 4096, 1, &output, nullptr, &plat::av::MemoryOutput::Write, &plat::av::MemoryOutput::Seek));
    muxer->pb = io.get();
    muxer->flags |= AVFMT_FLAG_CUSTOM_IO;

    // A captureless lambda converts to the plain function pointer that OpenEncoder takes.
    Encoder video = OpenEncoder("mpeg4", *muxer, [](AVCodecContext& c) {
        c.width = 64;
        c.height = 64;
        c.pix_fmt = AV_PIX_FMT_YUV420P;
        c.time_base = AVRational{1, 25};
        c.bit_rate = 100000;
    });
    Encoder audio = OpenEncoder("aac", *muxer, [](AVCodecContext& c) {
        c.sample_fmt = AV_SAMPLE_FMT_FLTP;
        c.sample_rate = 44100;
        av_channel_layout_default(&c.ch_layout, 1);
        c.bit_rate = 64000;
        c.time_base = AVRational{1, 44100};
    });
    if (!video || !audio) return {};
    AVStream* videoStream = avformat_new_stream(muxer.get(), nullptr);
    AVStream* audioStream = avformat_new_stream(muxer.get(), nullptr);
    if (videoStream == nullptr || audioStream == nullptr ||
        avcodec_parameters_from_context(videoStream->codecpar, video.get()) < 0 ||
        avcodec_parameters_from_context(audioStream->codecpar, audio.get()) < 0)
        return {};
    videoStream->time_base = video->time_base;
    audioStream->time_base = audio->time_base;
    if (avformat_write_header(muxer.get(), nullptr) < 0) return {};

    std::unique_ptr<AVFrame, plat::av::FrameFree> frame(av_frame_alloc());
    for (int i = 0; i < videoFrames; ++i) {
        av_frame_unref(frame.get());
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = 64;
        frame->height = 64;
        if (av_frame_get_buffer(frame.get(), 0) < 0) return {};
        // Every plane of frame i is filled with 40 + 20*i, so frame 0 is 40 and frame 3 is 100.
        // The chroma planes are half height, so their byte count is linesize times 32.
        for (int plane = 0; plane < 3; ++plane)
            std::memset(frame->data[plane], 40 + 20 * i,
                        static_cast<size_t>(frame->linesize[plane]) * 64 / (plane ? 2 : 1));
        // With a time base of 1/25, pts i places frame i at i/25 seconds.
        frame->pts = i;
        if (!EncodeInto(*muxer, *video, *videoStream, frame.get())) return {};
    }
    // The video encoder is fully drained before any audio is sent.
    if (!EncodeInto(*muxer, *video, *videoStream, nullptr)) return {};

    // Truncated, not rounded: 0.1 s gives 4410 samples.
    const auto total = static_cast<int64_t>(seconds * 44100);
    // Every frame is full size, and the part past total is silent. With 1024-sample frames, 4410
    // samples take five frames, the last holding 314 tone samples and 710 zeros.
    for (int64_t at = 0; at < total; at += audio->frame_size) {
        av_frame_unref(frame.get());
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = 44100;
        frame->nb_samples = audio->frame_size;
        if (av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout) < 0 ||
            av_frame_get_buffer(frame.get(), 0) < 0)
            return {};
        // Mono planar float has a single plane, so data[0] holds every sample.
        auto* samples = reinterpret_cast<float*>(frame->data[0]);
        for (int i = 0; i < audio->frame_size; ++i) {
            const double t = static_cast<double>(at + i) / 44100.0;
            samples[i] =
                at + i < total ? static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * t)) : 0.0f;
        }
        // With a time base of 1/44100, pts counts samples.
        frame->pts = at;
        if (!EncodeInto(*muxer, *audio, *audioStream, frame.get())) return {};
    }
    if (!EncodeInto(*muxer, *audio, *audioStream, nullptr)) return {};
    if (av_write_trailer(muxer.get()) < 0) return {};
    // Pushes the I/O buffer's last bytes into output before they are moved out.
    avio_flush(io.get());
    return std::move(output.bytes);
}

}  // namespace platformtest
