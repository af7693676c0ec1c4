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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Quiet();
    Memory memory{data, size};
    KT_BGM_DECODER decoder;
    if (!decoder.Open(SourceOver(memory))) return 0;
    for (bool loop : {true, false}) {
        if (!decoder.Rewind(loop)) break;
        for (int i = 0; i < 16 && !decoder.Finished(); ++i) decoder.Decode();
    }
    return 0;
}
