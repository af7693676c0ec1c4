// Text helpers: number parsing and formatting, code-page conversions, auto-size width, shortcut texts.
#include "gui/qel_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gui/gui_test_util.h"
#include "platform/input/vk_codes.h"
#include "platform/render/font.h"
#include "platform/text/text_convert.h"

namespace {

// Converts a UTF-8 literal to the UTF-32 text the helpers take, so every table can be written with
// narrow literals.
std::u32string U(std::string_view utf8) {
    return plat::Utf8ToUtf32(utf8);
}
using tess::test::Utf8;

// Rows show the parsing rule: skip leading whitespace, take one optional sign, read digits up to
// the first non-digit, and yield 0 when no digit follows. A value that fits in 64 bits keeps its
// low 32 bits (4294967297 = 2^32 + 1 gives 1); anything past the 64-bit range gives 0.
TEST(QelTextToInt, Table) {
    struct Case {
        const char* text;
        int32_t want;
    };
    const Case cases[] = {
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"-", 0},
        {"+", 0},
        {"+-5", 0},
        {"  42abc", 42},
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"\t\n\v\f\r 7", 7},
        {"0", 0},
        {"-0", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MIN},  // low 32 bits
        {"4294967295", -1},
        {"4294967297", 1},
        {"-4294967297", -1},
        {"9223372036854775807", -1},  // largest 64-bit value, low 32 bits all set
        {"-9223372036854775808", 0},  // smallest 64-bit value, low 32 bits clear
        {"9223372036854775808", 0},   // one past the 64-bit range
        {"-9223372036854775809", 0},
        {"12345678901234567890", 0},  // twenty digits
        {"99999999999999999999999999999999999999", 0},
        {"1 2", 1},
        {"3.9", 3},
        {"0x10", 0},
        {"１２", 0},  // full-width digits are not digits
    };
    // The input is printed in quotes so that empty and whitespace-only rows can be told apart in a
    // failure.
    for (const Case& c : cases) EXPECT_EQ(qel::TextToInt(U(c.text)), c.want) << '"' << c.text << '"';
}

// The expected results keep the longest valid prefix, including exponents and hex floats (-0x1p-2
// is -0.25). A dangling "e" or "e+" leaves just the mantissa. Results that overflow or underflow
// the float range, or that are infinite or NaN, come back as 0.
TEST(QelTextToFloat, Table) {
    struct Case {
        const char* text;
        float want;
    };
    const Case cases[] = {
        {"", 0.0f},          {"x", 0.0f},
        {"-", 0.0f},         {".", 0.0f},
        {"1.5e1", 15.0f},    {"  -2.25rest", -2.25f},
        {"+0.5", 0.5f},      {".5", 0.5f},
        {"3.", 3.0f},        {"1e", 1.0f},
        {"1e+", 1.0f},       {"0x10", 16.0f},
        {"-0x1p-2", -0.25f}, {"1e39", 0.0f},   // beyond the float range
        {"-1e39", 0.0f},     {"1e-50", 0.0f},  // underflow
        {"inf", 0.0f},                         // non-finite values are not passed on
        {"-infinity", 0.0f}, {"nan", 0.0f},
        {"+-1", 0.0f},       {"3.4028234e38", 3.4028234e38f},
    };
    for (const Case& c : cases) {
        const float got = qel::TextToFloat(U(c.text));
        // No row expects NaN, so any NaN result fails here on its own with the input named.
        EXPECT_FALSE(std::isnan(got)) << c.text;
        EXPECT_FLOAT_EQ(got, c.want) << '"' << c.text << '"';
    }
}

// Output uses uppercase digits, zero-padded up to the width but never shortened: 74565 is 0x12345
// and keeps all five digits at width 2. A width of 0 or less means no padding, yet 0 still prints
// one digit.
TEST(QelIntToHex, PadsAndNeverCuts) {
    struct Case {
        uint32_t value;
        int32_t width;
        const char* want;
    };
    const Case cases[] = {
        {255, 4, "00FF"},
        {74565, 2, "12345"},
        {0, 0, "0"},
        {0, 3, "000"},
        {0xFFFFFFFFu, 1, "FFFFFFFF"},
        {0xABCDEFu, 8, "00ABCDEF"},
        {10, -5, "A"},
        {16, 1, "10"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8(qel::IntToHex(c.value, c.width)), c.want) << c.value;
    // A huge requested width is capped at kMaxHexWidth characters.
    EXPECT_EQ(qel::IntToHex(1, INT32_MAX).size(), size_t(qel::kMaxHexWidth));
}

// Ties round to even: 0.125f gives 0.12 and 0.375f gives 0.38. The stored values of 1.005f and
// 2.675f lie just below the written decimals, so they round down.
TEST(QelFloatToText, TwoDecimals) {
    struct Case {
        float value;
        const char* want;
    };
    const Case cases[] = {
        {3.0f, "3.00"},         {0.5f, "0.50"},
        {-0.5f, "-0.50"},       {0.0f, "0.00"},
        {1.005f, "1.00"},       {2.675f, "2.67"},
        {0.125f, "0.12"},       {0.375f, "0.38"},
        {-1234.5f, "-1234.50"}, {16777216.0f, "16777216.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8(qel::FloatToText(c.value)), c.want) << c.value;
    // The largest float has 39 integer digits; with the point and two decimals that makes 42
    // characters.
    EXPECT_EQ(qel::FloatToText(3.4028235e38f).size(), 39u + 3u);
    // Non-finite values are printed by name rather than as digits.
    EXPECT_EQ(Utf8(qel::FloatToText(std::nanf(""))), "nan");
    EXPECT_EQ(Utf8(qel::FloatToText(-INFINITY)), "-inf");
}

TEST(QelAnsi, JapaneseRoundTripsAndBadInputIsReplaced) {
    const std::string ansi = "\x93\xfa\x96\x7b\x8c\xea ABC";  // 日本語 ABC in code page 932
    const std::u32string text = qel::AnsiToString(ansi);
    EXPECT_EQ(Utf8(text), "日本語 ABC");
    // The conversion back must reproduce the exact input bytes.
    EXPECT_EQ(qel::StringToAnsi(text), ansi);
    // A lead byte with nothing after it, and a character the code page lacks.
    EXPECT_EQ(qel::AnsiToString("A\x93"), U"A\uFFFD");
    EXPECT_EQ(qel::StringToAnsi(U"x\U0001F600y"), "x?y");
    // Texts convert in full whatever their length.
    const std::string longAnsi(100000, 'a');
    // Each single-byte input character gives one output character, so the lengths match.
    EXPECT_EQ(qel::AnsiToString(longAnsi).size(), longAnsi.size());
}

// The low byte is the key code and the high bits are modifier flags. Names come out as CTRL,
// SHIFT, ALT, WIN in that order whatever order the flags are combined in. The 0xC000005A row shows
// that the top two bits alone decode as CTRL and SHIFT.
TEST(QelShortcutText, ModifiersInFixedOrder) {
    // The key name comes from KeyName, so the expectation follows whatever name the platform gives
    // the key.
    const std::u32string s = U(std::string(plat::KeyName(plat::vk::kA + ('S' - 'A'))));
    ASSERT_FALSE(s.empty());
    struct Case {
        uint32_t code;
        std::u32string want;
    };
    const Case cases[] = {
        {0x53u, s},
        {qel::kShortcutCtrl | 0x53u, U"CTRL + " + s},
        {qel::kShortcutShift | qel::kShortcutCtrl | 0x53u, U"CTRL + SHIFT + " + s},
        {qel::kShortcutWin | qel::kShortcutAlt | qel::kShortcutShift | qel::kShortcutCtrl | 0x53u,
         U"CTRL + SHIFT + ALT + WIN + " + s},
        {qel::kShortcutAlt | 0x0FFFFF00u | 0x53u, U"ALT + " + s},  // bits 8-27 are ignored
        {0xC000005Au, U"CTRL + SHIFT + " + U(std::string(plat::KeyName(0x5A)))},
        {qel::kShortcutCtrl, U"CTRL + "},  // code 0 is no key
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(qel::ShortcutText(c.code)), Utf8(c.want)) << std::hex << c.code;
    // A bare key code gives just the key's name, with no separator.
    EXPECT_EQ(Utf8(qel::ShortcutText(plat::vk::kReturn)), std::string(plat::KeyName(plat::vk::kReturn)));
}

// Expected width is the font's bounding-box width times 1.2, truncated toward zero. Empty text or
// a default-constructed font gives 0.
TEST(QelTextWidth, IsBoundingWidthTimesOnePointTwoTruncated) {
    const plat::Font font(12);
    if (!font.IsValid()) GTEST_SKIP() << "no font";
    EXPECT_EQ(qel::TextWidth(U"", font), 0);
    EXPECT_EQ(qel::TextWidth(U"Hello", plat::Font()), 0);
    const plat::RectF box = font.BoundingBox(U"Hello", plat::Vec2(0, 0));
    EXPECT_EQ(qel::TextWidth(U"Hello", font), int32_t(double(box.w) * 1.2));
    // Longer text must measure wider, whatever the exact glyph metrics.
    EXPECT_GT(qel::TextWidth(U"Hello world", font), qel::TextWidth(U"Hello", font));
}

}  // namespace
