/*
 * Encodes interleaved float samples into a whole sound file held in memory, through FFmpeg. InfoOf
 * picks the muxer, encoder and per-channel bit rate for each SoundFileKind. EncodeSoundFile opens
 * that encoder and points the muxer at a memory-backed AVIOContext. It then converts the floats
 * chunk by chunk to the encoder's sample format with swresample, sends each chunk to the encoder
 * and hands every packet it yields to the muxer. Each failure goes through Failed, which logs the
 * encoder name and a reason and returns an empty vector, so a caller gets either empty or a
 * finished file.
 */
#include "sound_file_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/audio/av_handles.h"
#include "platform/audio/av_log_bridge.h"
#include "platform/system/log.h"

namespace {

// Names the FFmpeg muxer and encoder for one SoundFileKind; both are looked up by name at encode
// time.
struct KindInfo {
    const char* muxer;
    const char* encoder;
    int64_t bitRate;  // per channel; 0 for the lossless and fixed-rate ones
};

KindInfo InfoOf(SoundFileKind kind) {
    switch (kind) {
        case SoundFileKind::WavU8:
            return {"wav", "pcm_u8", 0};
        case SoundFileKind::WavS16:
            return {"wav", "pcm_s16le", 0};
        case SoundFileKind::WavS24:
            return {"wav", "pcm_s24le", 0};
        case SoundFileKind::WavS32:
            return {"wav", "pcm_s32le", 0};
        case SoundFileKind::WavFloat:
            return {"wav", "pcm_f32le", 0};
        case SoundFileKind::WavMsAdpcm:
            return {"wav", "adpcm_ms", 0};
        case SoundFileKind::WavImaAdpcm:
            return {"wav", "adpcm_ima_wav", 0};
        case SoundFileKind::WavMuLaw:
            return {"wav", "pcm_mulaw", 0};
        case SoundFileKind::WavALaw:
            return {"wav", "pcm_alaw", 0};
        case SoundFileKind::Mp3:
        case SoundFileKind::Mp3WithId3:
            return {"mp3", "libmp3lame", 64000};
        case SoundFileKind::AacAdts:
            return {"adts", "aac", 64000};
        case SoundFileKind::AacM4a:
            return {"mp4", "aac", 64000};
        case SoundFileKind::OggVorbis:
            return {"ogg", "libvorbis", 64000};
    }
    return {"wav", "pcm_s16le", 0};
}

std::vector<uint8_t> Failed(const char* encoder, const char* why) {
    plat::LogLine(std::string("sound writer: ") + encoder + ": " + why);
    return {};
}

}  // namespace

std::vector<uint8_t> EncodeSoundFile(SoundFileKind kind, std::span<const float> samples, int channels,
                                     int rate) {
    const KindInfo info = InfoOf(kind);
    const plat::AvLogScope logScope(std::string("sound writer ") + info.encoder, 3);
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 192000)
        return Failed(info.encoder, "bad layout");
    const AVCodec* codec = avcodec_find_encoder_by_name(info.encoder);
    if (codec == nullptr) return Failed(info.encoder, "encoder not available");

    AVFormatContext* rawMuxer = nullptr;
    if (avformat_alloc_output_context2(&rawMuxer, nullptr, info.muxer, nullptr) < 0 || rawMuxer == nullptr)
        return Failed(info.encoder, "container not available");
    std::unique_ptr<AVFormatContext, plat::av::MuxerFree> muxer(rawMuxer);
    plat::av::MemoryOutput output;
    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(4096));
    if (ioBuffer == nullptr) return Failed(info.encoder, "out of memory");
    std::unique_ptr<AVIOContext, plat::av::IoFree> io(avio_alloc_context(
        ioBuffer, 4096, 1, &output, nullptr, &plat::av::MemoryOutput::Write, &plat::av::MemoryOutput::Seek));
    // Only when the context could not be made does the buffer still belong here, so this is the
    // one path that frees it by hand.
    if (!io) {
        av_free(ioBuffer);
        return Failed(info.encoder, "out of memory");
    }
    muxer->pb = io.get();
    muxer->flags |= AVFMT_FLAG_CUSTOM_IO;

    std::unique_ptr<AVCodecContext, plat::av::CodecFree> encoder(avcodec_alloc_context3(codec));
    if (!encoder) return Failed(info.encoder, "out of memory");
    // The encoder's first listed format is used, or 16-bit when it lists none; the resampler below
    // converts the float input to whichever it is.
    encoder->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    encoder->sample_rate = rate;
    av_channel_layout_default(&encoder->ch_layout, channels);
    // The bit rate grows with channels only up to stereo: for 6 channels at 64000 per channel, the
    // encoder gets 128000.
    if (info.bitRate > 0) encoder->bit_rate = info.bitRate * std::min(channels, 2);
    encoder->time_base = AVRational{1, rate};
    // Containers that want codec setup in their header, such as MP4, need the encoder to put it in
    // extradata rather than in the stream.
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0)
        return Failed(info.encoder, "encoder refused the layout");

    AVStream* stream = avformat_new_stream(muxer.get(), nullptr);
    if (stream == nullptr || avcodec_parameters_from_context(stream->codecpar, encoder.get()) < 0)
        return Failed(info.encoder, "no stream");
    // Seeded from the encoder; avformat_write_header may still change it, which is why drain
    // rescales each packet's timestamps.
    stream->time_base = encoder->time_base;
    AVDictionary* muxOptions = nullptr;
    // An id3v2_version of 0 makes the MP3 muxer write no ID3v2 tag, while Mp3WithId3 keeps the tag
    // and gives it a title.
    if (kind == SoundFileKind::Mp3) av_dict_set(&muxOptions, "id3v2_version", "0", 0);
    if (kind == SoundFileKind::Mp3WithId3) av_dict_set(&muxer->metadata, "title", "Tone", 0);
    const int header = avformat_write_header(muxer.get(), &muxOptions);
    // Freed whether or not the header was written, since the call leaves any options it did not
    // use in the dictionary.
    av_dict_free(&muxOptions);
    if (header < 0) return Failed(info.encoder, "container header refused");

    SwrContext* rawSwr = nullptr;
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    const bool swrOk = swr_alloc_set_opts2(&rawSwr, &layout, encoder->sample_fmt, rate, &layout,
                                           AV_SAMPLE_FMT_FLT, rate, 0, nullptr) == 0;
    std::unique_ptr<SwrContext, plat::av::SwrFree> swr(rawSwr);
    if (!swrOk || swr_init(swr.get()) < 0) return Failed(info.encoder, "no sample conversion");

    std::unique_ptr<AVPacket, plat::av::PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, plat::av::FrameFree> frame(av_frame_alloc());
    if (!packet || !frame) return Failed(info.encoder, "out of memory");
    // Takes every packet the encoder has ready and passes it to the muxer; EAGAIN (needs more
    // input) and EOF (fully flushed) both end a pass as success.
    auto drain = [&]() -> bool {
        for (;;) {
            const int rc = avcodec_receive_packet(encoder.get(), packet.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) return false;
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(muxer.get(), packet.get()) < 0) return false;
        }
    };

    // Encoders of fixed frame sizes get whole frames: the input is padded with silence up to one.
    const bool anyLastFrame =
        encoder->frame_size <= 0 ||
        (codec->capabilities & (AV_CODEC_CAP_VARIABLE_FRAME_SIZE | AV_CODEC_CAP_SMALL_LAST_FRAME));
    // Encoders that report no frame size are fed chunks of 1024 sample frames.
    const int frameSize = encoder->frame_size > 0 ? encoder->frame_size : 1024;
    // Counts whole sample frames; floats past the last whole frame are dropped, so 5 floats in
    // stereo give 2 frames.
    const size_t total = samples.size() / static_cast<size_t>(channels);
    std::vector<float> chunk(static_cast<size_t>(frameSize) * static_cast<size_t>(channels));
    for (size_t at = 0; at < total; at += static_cast<size_t>(frameSize)) {
        const size_t n = std::min<size_t>(static_cast<size_t>(frameSize), total - at);
        // Cleared every pass so the tail of a short last chunk is silence, not what the chunk
        // before left behind.
        std::fill(chunk.begin(), chunk.end(), 0.0f);
        std::copy_n(samples.begin() + static_cast<ptrdiff_t>(at * static_cast<size_t>(channels)),
                    n * static_cast<size_t>(channels), chunk.begin());
        // With a 1152-sample encoder that takes no short frame and 2000 frames of input, the
        // second chunk holds 848 real frames but is sent as 1152, the last 304 silent.
        const int frameFrames = anyLastFrame ? static_cast<int>(n) : frameSize;
        av_frame_unref(frame.get());
        frame->nb_samples = frameFrames;
        frame->format = encoder->sample_fmt;
        frame->sample_rate = rate;
        if (av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0 ||
            av_frame_get_buffer(frame.get(), 0) < 0)
            return Failed(info.encoder, "out of memory");
        const auto* in = reinterpret_cast<const uint8_t*>(chunk.data());
        if (swr_convert(swr.get(), frame->data, frameFrames, &in, frameFrames) != frameFrames)
            return Failed(info.encoder, "sample conversion failed");
        // With a time base of 1/rate, the chunk's offset in sample frames serves directly as its
        // timestamp.
        frame->pts = static_cast<int64_t>(at);
        if (avcodec_send_frame(encoder.get(), frame.get()) < 0 || !drain())
            return Failed(info.encoder, "encoding failed");
    }
    // A null frame starts the encoder's flush, and the drain collects what it held back until it
    // reports EOF.
    if (avcodec_send_frame(encoder.get(), nullptr) < 0 || !drain())
        return Failed(info.encoder, "encoding failed");
    if (av_write_trailer(muxer.get()) < 0) return Failed(info.encoder, "container trailer refused");
    // Pushes whatever is left in the 4096-byte buffer through MemoryOutput::Write before the bytes
    // are taken.
    avio_flush(io.get());
    return std::move(output.bytes);
}
