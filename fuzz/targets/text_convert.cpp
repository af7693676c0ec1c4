// Text conversion between the game data's code page, UTF-8, UTF-16 and UTF-32, and the letter-case folding
// of file names (names on disk and the project's SAVEFOLDER are outside bytes too).
#include "platform/text/text_convert.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system/any_case_path.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Quiet();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u32string fromUtf8 = plat::Utf8ToUtf32(bytes);
    (void)plat::Utf32ToUtf8(fromUtf8);
    (void)plat::Utf32ToUtf16(fromUtf8);
    const std::u32string fromAnsi = plat::AnsiToUtf32(bytes);
    (void)plat::Utf32ToAnsi(fromAnsi);
    (void)plat::AnsiToUtf8(bytes);
    (void)plat::Utf8ToAnsi(bytes);
    if (plat::FoldNameCase(bytes).size() != size) __builtin_trap();  // folding keeps a name's length
    std::u16string utf16(size / 2, u'\0');
    for (size_t i = 0; i < utf16.size(); ++i) utf16[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    (void)plat::Utf16ToUtf32(utf16);
    std::u32string utf32(size / 4, U'\0');
    for (size_t i = 0; i < utf32.size(); ++i)
        utf32[i] = char32_t(data[4 * i] | data[4 * i + 1] << 8 | data[4 * i + 2] << 16 |
                            uint32_t(data[4 * i + 3]) << 24);
    (void)plat::Utf32ToUtf8(utf32);
    (void)plat::Utf32ToAnsi(utf32);
    (void)plat::Utf32ToUtf16(utf32);
    return 0;
}
