// The toolkit's UI string files (JSON): the JSON parser and the table built from a file.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "gui/qel_language.h"
#include "platform/text/json.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Quiet();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    plat::JsonError error;
    (void)plat::ParseJson(text, &error);
    std::map<std::u32string, std::u32string> texts;
    qel::LANGUAGE::ReadStringFile(text, texts);
    return 0;
}
