#pragma once
// What the effect decoder and the sound-file writer share of FFmpeg: owners for its handles, and the
// origin of a seek on an in-memory stream. Include only from FFmpeg users in the platform layer.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avio.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <cstdint>
#include <cstdio>

namespace plat::av {

struct IoFree {
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

// The position an AVIOContext seek of `whence` counts from, in a stream of `size` bytes read or written up
// to `pos`; -1 for a kind of seek a memory stream does not take.
inline int64_t SeekOrigin(int whence, int64_t pos, int64_t size) {
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET:
            return 0;
        case SEEK_CUR:
            return pos;
        case SEEK_END:
            return size;
        default:
            return -1;
    }
}

}  // namespace plat::av
