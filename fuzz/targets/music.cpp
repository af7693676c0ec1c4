// Ogg Vorbis music streamed from the package: opened, its loop tags read, decoded through a loop and to the
// end of a pass.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/kt_bgm_decoder.h"
#include "support/fuzz_support.h"

namespace {

struct Memory {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

KT_BGM_SOURCE SourceOver(Memory& memory) {
    KT_BGM_SOURCE s;
    s.handle = &memory;
    s.read = [](void* dst, size_t size, size_t count, void* h) -> size_t {
        auto* m = static_cast<Memory*>(h);
        if (size == 0) return 0;
        const size_t n = std::min(count, (m->size - m->pos) / size);
        if (n > 0) std::memcpy(dst, m->data + m->pos, n * size);
        m->pos += n * size;
        return n;
    };
    s.seek = [](void* h, int64_t off, int origin) -> int {
        auto* m = static_cast<Memory*>(h);
        const int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(m->pos) : int64_t(m->size);
        if (off > INT64_MAX - base || base + off < 0 || base + off > int64_t(m->size)) return -1;
        m->pos = static_cast<size_t>(base + off);
        return 0;
    };
    s.close = [](void*) -> int { return 0; };
    s.tell = [](void* h) -> long { return static_cast<long>(static_cast<Memory*>(h)->pos); };
    return s;
}

// A looping pass pulls this many blocks, in at most kLoopCalls Decode calls.
constexpr uint64_t kLoopBlocks = 16;
constexpr int kLoopCalls = 64;
// A looping music that neither stages a block, adds decoded audio nor finishes in this many calls in a row
// is spinning on its loop point. Decoded audio counts as progress, not only blocks: a window of one frame
// at 768 kHz keeps about 6 output frames a call and needs some 360 calls a block, and the slowest stream
// without a loop (768 kHz, 32-sample blocks) about 12. A call reads until kMaxPasses reads or a full block
// is pending, and two returns with nothing decoded between them end the music, so a legitimate call always
// adds something; the bound leaves a wide margin.
constexpr int kMaxIdleCalls = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Quiet();
    Memory memory{data, size};
    KT_BGM_DECODER decoder;
    if (!decoder.Open(SourceOver(memory))) return 0;

    if (!decoder.Rewind(true)) return 0;
    const uint64_t firstBlock = decoder.StagedCount();
    int idle = 0;
    for (int call = 0;
         call < kLoopCalls && !decoder.Finished() && decoder.StagedCount() - firstBlock < kLoopBlocks;
         ++call) {
        const uint64_t staged = decoder.StagedCount();
        const size_t pending = decoder.PendingBytes();
        decoder.Decode();
        if (decoder.StagedCount() != staged || decoder.PendingBytes() > pending || decoder.Finished())
            idle = 0;
        else if (++idle >= kMaxIdleCalls)
            __builtin_trap();
    }

    if (!decoder.Rewind(false)) return 0;
    for (int i = 0; i < 16 && !decoder.Finished(); ++i) decoder.Decode();
    return 0;
}
