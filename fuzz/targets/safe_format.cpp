// The formatter for texts from game data: the first bytes give the arguments, the rest is the format.
#include "data/safe_format.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Quiet();
    if (size < 1) return 0;
    const size_t count = std::min<size_t>(data[0] % 8, (size - 1) / 4);
    std::vector<int32_t> args(count);
    if (count > 0) std::memcpy(args.data(), data + 1, count * 4);
    const size_t at = 1 + count * 4;
    const std::string_view format(reinterpret_cast<const char*>(data + at), size - at);
    const std::string out = SafeFormat(format, args);
    if (out.size() > 1023) __builtin_trap();
    (void)SafeFormat(format, args, 16);
    return 0;
}
