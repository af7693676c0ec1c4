#pragma once
// What the effect decoder, the sound-file writer (tools/lib) and the decoder's tests share of FFmpeg: owners
// for its handles, the origin of a seek on an in-memory stream, and an in-memory file for a muxer. It brings
// in FFmpeg's headers, so in src/ only the platform layer includes it (scripts/check-includes.sh); a
// target outside src/ that includes it links FFmpeg itself, as the platform library keeps it private.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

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
struct MuxerFree {
    void operator()(AVFormatContext* f) const { avformat_free_context(f); }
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

// A file a muxer writes into memory: pass the object as the opaque pointer of an AVIOContext with Write
// and Seek as its callbacks.
struct MemoryOutput {
    std::vector<uint8_t> bytes;
    size_t pos = 0;

    static int Write(void* opaque, uint8_t* buf, int size) {
        auto* m = static_cast<MemoryOutput*>(opaque);
        if (size <= 0) return 0;
        const auto n = static_cast<size_t>(size);
        if (m->bytes.size() < m->pos + n) m->bytes.resize(m->pos + n);
        std::memcpy(m->bytes.data() + m->pos, buf, n);
        m->pos += n;
        return size;
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* m = static_cast<MemoryOutput*>(opaque);
        const auto size = static_cast<int64_t>(m->bytes.size());
        if (whence & AVSEEK_SIZE) return size;
        const int64_t base = SeekOrigin(whence, static_cast<int64_t>(m->pos), size);
        if (base < 0 || base + offset < 0) return -1;
        m->pos = static_cast<size_t>(base + offset);
        return base + offset;
    }
};

}  // namespace plat::av
