// Packed save files (score.bin and replays before their tree is parsed): the LZ4 frame decoder with the
// unpacked-size cap of a score file, then the whole file reader.
#include <cstdint>
#include <span>
#include <vector>

#include "data/codec.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Quiet();
    LZ4 codec;
    codec.MaxRawSize = 1 << 20;
    std::vector<uint8_t> out;
    try {
        codec.Decode(std::span<const uint8_t>(data, size), out);
    } catch (CODEC::ERR) {
    }
    static const std::string path = fuzzsupport::ScratchPath("packed.bin");
    fuzzsupport::WriteFile(path, std::span<const uint8_t>(data, size));
    bool unpacked = false;
    (void)ReadPackedFile(path, &unpacked, 1 << 20);
    return 0;
}
