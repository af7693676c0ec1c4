// Opens one Ogg file the way the player would, so that `/usr/bin/time -v` can measure what it costs: as
// music (KT_BGM_DECODER over the file's bytes, as the package streams them, then up to ten seconds
// decoded) or as a sound effect (the in-process Vorbis effect decoder, the whole sound). Prints what
// happened in one line; the peak memory and CPU time are time's.
//
// Usage: /usr/bin/time -v bench_ogg_open music|effect FILE
//        bench_ogg_open music-loop FILE [seconds]   the music looped for the given seconds of output
//                                                   (default 10): the open's and the decoding's processor
//                                                   time on this thread, and whether it finished
//        bench_ogg_open music-pcm FILE OUT [blocks] every block the music stages, written to OUT as raw
//                                                   44.1 kHz stereo 16-bit PCM (looped when blocks is
//                                                   given, else once to its end, at most 8,192 blocks),
//                                                   to compare two builds

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/kt_bgm_decoder.h"
#include "platform/audio/vorbis_effect_decoder.h"
#include "platform/audio/wave_builder.h"
#include "platform/system/clock.h"

namespace {

struct FileBytes {
    std::vector<unsigned char> bytes;
    size_t pos = 0;
};

KT_BGM_SOURCE SourceOver(FileBytes& f) {
    KT_BGM_SOURCE s;
    s.handle = &f;
    s.read = [](void* dst, size_t size, size_t count, void* h) -> size_t {
        auto* m = static_cast<FileBytes*>(h);
        if (size == 0) return 0;
        const size_t n = std::min(count, (m->bytes.size() - m->pos) / size);
        if (n > 0) std::memcpy(dst, m->bytes.data() + m->pos, n * size);
        m->pos += n * size;
        return n;
    };
    s.seek = [](void* h, int64_t off, int origin) -> int {
        auto* m = static_cast<FileBytes*>(h);
        const int64_t base = origin == SEEK_SET   ? 0
                             : origin == SEEK_CUR ? int64_t(m->pos)
                                                  : int64_t(m->bytes.size());
        if (base + off < 0 || base + off > int64_t(m->bytes.size())) return -1;
        m->pos = static_cast<size_t>(base + off);
        return 0;
    };
    s.close = [](void*) -> int { return 0; };
    s.tell = [](void* h) -> long { return static_cast<long>(static_cast<FileBytes*>(h)->pos); };
    return s;
}

double ThreadCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

int MusicLoop(FileBytes& file, const char* name, double seconds) {
    KT_BGM_DECODER decoder;
    const double c0 = ThreadCpuSeconds();
    const bool opened = decoder.Open(SourceOver(file), name);
    const double c1 = ThreadCpuSeconds();
    std::printf("open: %s, %.3f s processor\n", opened ? "opened" : "not opened", c1 - c0);
    if (!opened) return 0;
    decoder.Rewind(true);
    const auto blocks = static_cast<uint64_t>(seconds * 44100 / 2048);
    while (!decoder.Finished() && decoder.StagedCount() < blocks) decoder.Decode();
    const double c2 = ThreadCpuSeconds();
    std::printf("decode: %.3f s processor for %.2f s of music%s\n", c2 - c1,
                static_cast<double>(decoder.StagedCount()) * 2048 / 44100,
                decoder.Finished() ? ", finished" : "");
    return 0;
}

int MusicPcm(FileBytes& file, const char* name, const char* out, long blocks) {
    KT_BGM_DECODER decoder;
    if (!decoder.Open(SourceOver(file), name)) {
        std::printf("music: not opened\n");
        return 1;
    }
    decoder.Rewind(blocks > 0);
    std::FILE* f = std::fopen(out, "wb");
    if (f == nullptr) return 2;
    // A music with a loop window loops whatever Play says: once through is at most kOnceBlocks.
    constexpr long kOnceBlocks = 8192;
    // A call may stage nothing while a loop return still drops frames up to the loop point: a few more
    // calls go on with it.
    constexpr int kCallsABlock = 64;
    for (long i = 0; i < (blocks > 0 ? blocks : kOnceBlocks); ++i) {
        const uint64_t before = decoder.StagedCount();
        const bool tail = decoder.Finished();
        for (int call = 0; call < kCallsABlock && decoder.StagedCount() == before; ++call) decoder.Decode();
        if (decoder.StagedCount() == before || (tail && blocks <= 0)) break;
        std::fwrite(decoder.Staged().data(), 1, decoder.Staged().size(), f);
    }
    std::fclose(f);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool loop = argc >= 3 && argc <= 4 && std::strcmp(argv[1], "music-loop") == 0;
    const bool pcm = argc >= 4 && argc <= 5 && std::strcmp(argv[1], "music-pcm") == 0;
    if (!loop && !pcm &&
        (argc != 3 || (std::strcmp(argv[1], "music") != 0 && std::strcmp(argv[1], "effect") != 0))) {
        std::fprintf(stderr, "usage: %s music|effect|music-loop|music-pcm FILE [OUT] [n]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    FileBytes file;
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (loop) return MusicLoop(file, argv[2], argc == 4 ? std::max(0.1, std::atof(argv[3])) : 10.0);
    if (pcm) return MusicPcm(file, argv[2], argv[3], argc == 5 ? std::atol(argv[4]) : 0);

    if (std::strcmp(argv[1], "music") == 0) {
        KT_BGM_DECODER decoder;
        if (!decoder.Open(SourceOver(file), argv[2])) {
            std::printf("music: not opened\n");
            return 0;
        }
        decoder.Rewind(false);
        constexpr uint64_t kTenSecondsOfBlocks = 10 * 44100 / 2048;
        for (int call = 0; call < 4096 && !decoder.Finished() && decoder.StagedCount() < kTenSecondsOfBlocks;
             ++call)
            decoder.Decode();
        std::printf("music: opened, %llu blocks staged\n",
                    static_cast<unsigned long long>(decoder.StagedCount()));
        return 0;
    }
    plat::WaveBuilder builder(argv[2], file.bytes.size());
    const plat::Deadline deadline(plat::SystemClock(), 5'000'000);
    std::string why;
    const plat::VorbisEffectOpen open = plat::DecodeVorbisEffect(file.bytes, builder, deadline, &why);
    const size_t samples = builder.TakeSamples().size();
    std::printf("effect: %s%s%s, %zu frames\n",
                open == plat::VorbisEffectOpen::Opened ? "opened" : "not opened", why.empty() ? "" : ": ",
                why.c_str(), samples / 2);
    return 0;
}
