// What the tests that write sound and video files through FFmpeg's encoders share.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>

#include "platform/audio/av_handles.h"

namespace platformtest {

// Sends `frame` (null: the end) to `encoder` and writes every packet it has ready into `stream`.
inline bool EncodeInto(AVFormatContext& muxer, AVCodecContext& encoder, AVStream& stream,
                       const AVFrame* frame) {
    if (avcodec_send_frame(&encoder, frame) < 0) return false;
    std::unique_ptr<AVPacket, plat::av::PacketFree> packet(av_packet_alloc());
    for (;;) {
        const int rc = avcodec_receive_packet(&encoder, packet.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return false;
        av_packet_rescale_ts(packet.get(), encoder.time_base, stream.time_base);
        packet->stream_index = stream.index;
        if (av_interleaved_write_frame(&muxer, packet.get()) < 0) return false;
    }
}

}  // namespace platformtest
