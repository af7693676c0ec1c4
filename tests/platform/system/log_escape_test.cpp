// Text logged from another process or a file keeps one line per line and reaches the terminal with no
// escape sequence of its own, while every well-formed character, in any script, shows as it is.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/log.h"

namespace {

TEST(LogEscape, ControlCharactersAndStrayBytesAreWrittenVisiblyAndTextStaysAsItIs) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain text, 100% as it is", "plain text, 100% as it is"},
        {"caf\xc3\xa9 \xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88 \xf0\x9f\x8e\xb5",
         "caf\xc3\xa9 \xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88 \xf0\x9f\x8e\xb5"},
        {"one\nforged line", "one\\x0aforged line"},
        {"\x1b[2J\a\r\t\x7f", "\\x1b[2J\\x07\\x0d\\x09\\x7f"},
        {"C1 \xc2\x9b"
         "31m and \xc2\x85",
         "C1 \\u009b31m and \\u0085"},
        {"stray \x9b"
         "31m",
         "stray \\x9b31m"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"cut \xe3\x83", "cut \\xe3\\x83"},
        {"past U+10FFFF \xf4\x90\x80\x80", "past U+10FFFF \\xf4\\x90\\x80\\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::EscapeControlCharacters(c.in), c.out) << c.out;
}

}  // namespace
