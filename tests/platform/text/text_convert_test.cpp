#include "platform/text/text_convert.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "日本語テキスト" in code page 932 and in UTF-32.
const std::string kSjis = "\x93\xfa\x96\x7b\x8c\xea\x83\x65\x83\x4c\x83\x58\x83\x67";
const std::u32string kJapanese = U"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8";

TEST(TextConvert, Cp932RoundTripOfJapaneseAndAscii) {
    EXPECT_EQ(plat::AnsiToUtf32(kSjis), kJapanese);
    EXPECT_EQ(plat::Utf32ToAnsi(kJapanese), kSjis);

    const std::string mixed = "STAGE01 " + kSjis + " \\~";
    EXPECT_EQ(plat::Utf32ToAnsi(plat::AnsiToUtf32(mixed)), mixed);
    // Backslash and tilde keep their ASCII meaning (file names use the backslash).
    EXPECT_EQ(plat::AnsiToUtf32("\\~"), U"\\~");
    // Half-width katakana are single bytes; the Windows extensions (circled digits) exist too.
    EXPECT_EQ(plat::AnsiToUtf32("\xB1"), U"\uFF71");
    EXPECT_EQ(plat::AnsiToUtf32("\x87\x40"), U"\u2460");
    EXPECT_EQ(plat::Utf32ToAnsi(U"\u2460\uFF71"), "\x87\x40\xB1");
    EXPECT_EQ(plat::AnsiToUtf8(kSjis), plat::Utf32ToUtf8(kJapanese));
    EXPECT_EQ(plat::Utf8ToAnsi(plat::Utf32ToUtf8(kJapanese)), kSjis);
}

TEST(TextConvert, InvalidAnsiBytesAreReplacedAndTheRestKept) {
    // A lone trail-range byte, a lead byte followed by a bad trail, and a lead byte at the end.
    EXPECT_EQ(plat::AnsiToUtf32(std::string("a\x80"
                                            "b\x81\x20"
                                            "c\x82",
                                            7)),
              U"a\uFFFDb\uFFFD c\uFFFD");
    // Every single byte value and many pairs convert without failing.
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(char(b));
    EXPECT_FALSE(plat::AnsiToUtf32(all).empty());
    EXPECT_TRUE(plat::AnsiToUtf32("").empty());
}

TEST(TextConvert, CharactersOutsideTheCodePageBecomeTheDefaultCharacter) {
    EXPECT_EQ(plat::Utf32ToAnsi(U"a\U0001F600b"), "a?b");
    EXPECT_EQ(plat::Utf32ToAnsi(U"\u0410"), "\x84\x40") << "Cyrillic is in the code page";
    EXPECT_EQ(plat::Utf32ToAnsi(U"\u05D0"), "?") << "Hebrew is not";
    const char32_t invalid[] = {U'x', char32_t(0xD800), char32_t(0x110000), U'y'};
    EXPECT_EQ(plat::Utf32ToAnsi(std::u32string_view(invalid, 4)), "x??y");
    // A long text converts in full (past the converter's working buffer).
    const std::u32string longText(10000, U'\u3042');
    EXPECT_EQ(plat::Utf32ToAnsi(longText).size(), 20000u);
    EXPECT_EQ(plat::AnsiToUtf32(plat::Utf32ToAnsi(longText)), longText);
}

TEST(TextConvert, Utf8DecodingReplacesMalformedSequences) {
    const struct {
        std::string in;
        std::u32string out;
    } cases[] = {
        {"abc", U"abc"},
        {"\xC3\xA9", U"\u00E9"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\x80", U"\uFFFD"},
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xE3\x81", U"\uFFFD"},                            // cut off
        {"\xE3\x81"
         "a",
         U"\uFFFDa"},
        {"\xFF"
         "z",
         U"\uFFFDz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(plat::Utf8ToUtf32(c.in), c.out);
    }
}

TEST(TextConvert, Utf8AndUtf16RoundTrips) {
    const std::u32string text = U"A\u00E9\u3042\U0001F600";
    EXPECT_EQ(plat::Utf8ToUtf32(plat::Utf32ToUtf8(text)), text);
    EXPECT_EQ(plat::Utf16ToUtf32(plat::Utf32ToUtf16(text)), text);
    EXPECT_EQ(plat::Utf32ToUtf16(U"\U0001F600"), u"\xD83D\xDE00");
    const char16_t lone[] = {u'a', char16_t(0xDC00), char16_t(0xD800)};
    EXPECT_EQ(plat::Utf16ToUtf32(std::u16string_view(lone, 3)), U"a\uFFFD\uFFFD");
    const char32_t bad[] = {char32_t(0xDFFF), char32_t(0x7FFFFFFF)};
    EXPECT_EQ(plat::Utf32ToUtf8(std::u32string_view(bad, 2)), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
