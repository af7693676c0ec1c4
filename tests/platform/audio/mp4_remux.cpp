/*
 * Re-lays an MP4 or M4A file held in memory. RemuxMp4 reads it with FFmpeg's mov demuxer and
 * copies each packet unchanged into a new file with the chosen muxer and flags, using in-memory
 * I/O contexts on both sides. MovieBoxFirst moves the movie box ahead of the media data by hand
 * and shifts the 32-bit chunk offsets to match. FindBox locates a box by its four-letter name,
 * while Be32 and PutBe32 read and write the big-endian values that boxes store.
 */
#include "platform/audio/mp4_remux.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/audio/av_handles.h"

namespace platformtest {

namespace {

struct RemuxInput {
    const std::vector<uint8_t>* bytes;
    size_t pos;

    static int Read(void* opaque, uint8_t* buf, int size) {
        auto* in = static_cast<RemuxInput*>(opaque);
        const size_t n = std::min(static_cast<size_t>(std::max(size, 0)), in->bytes->size() - in->pos);
        if (n == 0) return AVERROR_EOF;
        std::memcpy(buf, in->bytes->data() + in->pos, n);
        in->pos += n;
        return static_cast<int>(n);
    }
    // AVSEEK_SIZE asks only for the length. Any other seek resolves whence to a base through
    // SeekOrigin and refuses targets before 0 or past the end, returning -1 without moving.
    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* in = static_cast<RemuxInput*>(opaque);
        const auto size = static_cast<int64_t>(in->bytes->size());
        if (whence & AVSEEK_SIZE) return size;
        const int64_t base = plat::av::SeekOrigin(whence, static_cast<int64_t>(in->pos), size);
        if (base < 0 || base + offset < 0 || base + offset > size) return -1;
        in->pos = static_cast<size_t>(base + offset);
        return base + offset;
    }
};

// avformat_close_input takes the pointer's address, so the deleter passes its local copy.
struct InputFree {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};

uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}

void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

std::vector<uint8_t> RemuxMp4(const std::vector<uint8_t>& file, const Mp4Layout& layout) {
    RemuxInput input{&file, 0};
    auto* inBuffer = static_cast<unsigned char*>(av_malloc(4096));
    std::unique_ptr<AVIOContext, plat::av::IoFree> inIo(
        avio_alloc_context(inBuffer, 4096, 0, &input, &RemuxInput::Read, nullptr, &RemuxInput::Seek));
    AVFormatContext* rawIn = avformat_alloc_context();
    if (!inIo || rawIn == nullptr) return {};
    rawIn->pb = inIo.get();
    rawIn->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The mov demuxer is named rather than probed. On failure, avformat_open_input frees rawIn, so
    // in takes it only after success.
    if (avformat_open_input(&rawIn, nullptr, av_find_input_format("mov"), nullptr) < 0) return {};
    std::unique_ptr<AVFormatContext, InputFree> in(rawIn);

    AVFormatContext* rawOut = nullptr;
    if (avformat_alloc_output_context2(&rawOut, nullptr, layout.muxer, nullptr) < 0) return {};
    std::unique_ptr<AVFormatContext, plat::av::MuxerFree> out(rawOut);
    plat::av::MemoryOutput output;
    auto* outBuffer = static_cast<unsigned char*>(av_malloc(4096));
    std::unique_ptr<AVIOContext, plat::av::IoFree> outIo(avio_alloc_context(
        outBuffer, 4096, 1, &output, nullptr, &plat::av::MemoryOutput::Write, &plat::av::MemoryOutput::Seek));
    out->pb = outIo.get();
    out->flags |= AVFMT_FLAG_CUSTOM_IO;

    // For each input stream, the output streams its packets go to.
    std::vector<std::vector<int>> targets(in->nb_streams);
    // Each audio stream gets audioCopies output streams, and every other stream gets one. With
    // audioCopies 2 and a video stream followed by an audio stream, targets becomes {{0},{1,2}}.
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream& from = *in->streams[i];
        const int copies = from.codecpar->codec_type == AVMEDIA_TYPE_AUDIO ? layout.audioCopies : 1;
        for (int c = 0; c < copies; ++c) {
            AVStream* to = avformat_new_stream(out.get(), nullptr);
            if (to == nullptr || avcodec_parameters_copy(to->codecpar, from.codecpar) < 0) return {};
            // Clearing the tag lets the output muxer choose its own rather than keep the input
            // container's.
            to->codecpar->codec_tag = 0;
            to->time_base = from.time_base;
            targets[i].push_back(to->index);
        }
    }
    AVDictionary* options = nullptr;
    // The option is set only when movflags is non-empty.
    if (*layout.movflags != 0) av_dict_set(&options, "movflags", layout.movflags, 0);
    // The dictionary is freed before the result is checked, so it is released on both paths.
    const int written = avformat_write_header(out.get(), &options);
    av_dict_free(&options);
    if (written < 0) return {};

    std::unique_ptr<AVPacket, plat::av::PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVPacket, plat::av::PacketFree> copy(av_packet_alloc());
    while (av_read_frame(in.get(), packet.get()) >= 0) {
        const auto from = static_cast<size_t>(packet->stream_index);
        for (const int to : targets[from]) {
            // Each target gets its own reference, because av_interleaved_write_frame takes over
            // the packet it is given.
            if (av_packet_ref(copy.get(), packet.get()) < 0) return {};
            copy->stream_index = to;
            // Timestamps move from the input stream's time base to the output's, which the muxer
            // may have changed in write_header.
            av_packet_rescale_ts(copy.get(), in->streams[from]->time_base, out->streams[to]->time_base);
            if (av_interleaved_write_frame(out.get(), copy.get()) < 0) return {};
        }
        av_packet_unref(packet.get());
    }
    if (av_write_trailer(out.get()) < 0) return {};
    avio_flush(outIo.get());
    return std::move(output.bytes);
}

// Scans byte by byte from max(from, 4) for the four name bytes and returns the position 4 bytes
// earlier, where the box's size field sits.
size_t FindBox(const std::vector<uint8_t>& file, const char* type, size_t from) {
    const std::string_view name(type, 4);
    for (size_t at = std::max<size_t>(from, 4); at + 4 <= file.size(); ++at)
        if (std::memcmp(file.data() + at, name.data(), 4) == 0) return at - 4;
    return std::string::npos;
}

std::vector<uint8_t> MovieBoxFirst(const std::vector<uint8_t>& file) {
    // The top-level boxes: find the movie box and the media data before it.
    size_t moov = std::string::npos, mdat = std::string::npos;
    // Walks the top-level boxes by their 32-bit sizes. A size under 8, or one running past the
    // end, stops the walk.
    for (size_t at = 0; at + 8 <= file.size();) {
        const uint32_t size = Be32(file, at);
        if (size < 8 || size > file.size() - at) break;
        if (std::memcmp(file.data() + at + 4, "moov", 4) == 0) moov = at;
        // The first media data box is kept, and the last movie box found.
        if (std::memcmp(file.data() + at + 4, "mdat", 4) == 0 && mdat == std::string::npos) mdat = at;
        at += size;
    }
    // moov < mdat means the movie box already leads.
    if (moov == std::string::npos || mdat == std::string::npos || moov < mdat) return file;
    const size_t moovSize = Be32(file, moov);
    std::vector<uint8_t> box(file.begin() + static_cast<std::ptrdiff_t>(moov),
                             file.begin() + static_cast<std::ptrdiff_t>(moov + moovSize));
    // Every chunk now lies the movie box's size further on.
    for (size_t at = FindBox(box, "stco"); at != std::string::npos; at = FindBox(box, "stco", at + 8)) {
        // In an stco box, the entry count sits at +12, after the size, the name and 4 bytes of
        // version and flags; the 32-bit offsets start at +16.
        const uint32_t count = Be32(box, at + 12);
        for (uint32_t i = 0; i < count; ++i) {
            const size_t field = at + 16 + size_t(i) * 4;
            // Moving the movie box ahead of the media data pushes every chunk back by moovSize.
            // For example, offset 48 with a 600-byte movie box becomes 648.
            PutBe32(box, field, Be32(box, field) + static_cast<uint32_t>(moovSize));
        }
    }
    // The new order is everything before the media data, then the patched movie box, then the
    // bytes from the media data up to the old movie box, then whatever followed it.
    std::vector<uint8_t> moved(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(mdat));
    moved.insert(moved.end(), box.begin(), box.end());
    moved.insert(moved.end(), file.begin() + static_cast<std::ptrdiff_t>(mdat),
                 file.begin() + static_cast<std::ptrdiff_t>(moov));
    moved.insert(moved.end(), file.begin() + static_cast<std::ptrdiff_t>(moov + moovSize), file.end());
    return moved;
}

}  // namespace platformtest
