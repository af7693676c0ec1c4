/*
 * Converts numbers to and from the toolkit's UTF-32 text, and UTF-32 to and from narrow ANSI
 * through the platform converters. The two parsers first narrow the text with StringToAnsi, then
 * scan the bytes by hand, returning 0 for anything they cannot read. TextWidth and ShortcutText
 * measure and name texts through the platform font and key-name functions.
 */
#include "gui/qel_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/input/vk_codes.h"
#include "platform/render/font.h"
#include "platform/text/text_convert.h"

namespace qel {
namespace {

// White space as the C locale's isspace sees it.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::u32string FromAscii(std::string_view s) {
    return std::u32string(s.begin(), s.end());
}

}  // namespace

int32_t TextToInt(std::u32string_view text) {
    const std::string ansi = StringToAnsi(text);
    size_t i = 0;
    while (i < ansi.size() && IsSpace(ansi[i])) ++i;
    bool negative = false;
    if (i < ansi.size() && (ansi[i] == '+' || ansi[i] == '-')) {
        negative = ansi[i] == '-';
        ++i;
    }
    // Accumulate as a negative number so that the 64-bit minimum stays representable.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    bool anyDigit = false;
    for (; i < ansi.size() && ansi[i] >= '0' && ansi[i] <= '9'; ++i) {
        const int digit = ansi[i] - '0';
        // The overflow test runs before multiplying. value × 10 − digit stays at or above the
        // 64-bit minimum exactly when value ≥ (kMin + digit) / 10, because the division truncates
        // toward zero.
        if (value < (kMin + digit) / 10) return 0;  // beyond the 64-bit range
        value = value * 10 - digit;
        anyDigit = true;
    }
    if (!anyDigit) return 0;
    if (!negative) {
        if (value == kMin) return 0;  // 9223372036854775808 is one past the largest value
        value = -value;
    }
    // Passing through the unsigned types keeps only the low 32 bits. 4294967297 gives 1, and
    // 2147483648 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

float TextToFloat(std::u32string_view text) {
    const std::string ansi = StringToAnsi(text);
    const char* p = ansi.data();
    const char* end = ansi.data() + ansi.size();
    while (p < end && IsSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::chars_format format = std::chars_format::general;
    // A 0x prefix switches to hexadecimal only when a hex digit, or a point followed by one, comes
    // after it. "0x" alone or "0xg" stays general, and only the leading 0 is read.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        const char c = p[2];
        const bool hexStart = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
                              (c == '.' && end - p > 3 && std::isxdigit(static_cast<unsigned char>(p[3])));
        if (hexStart) {
            p += 2;
            format = std::chars_format::hex;
        }
    }
    // from_chars takes no sign of its own here; a second sign ("+-1") reads nothing, as strtof.
    if (p < end && (*p == '+' || *p == '-')) return 0.0f;
    float value = 0.0f;
    const auto result = std::from_chars(p, end, value, format);
    // When nothing is parsed, or from_chars reports an error such as out of range, the result is
    // 0.
    if (result.ec != std::errc() || result.ptr == p) return 0.0f;
    if (!std::isfinite(value)) return 0.0f;
    // The sign is applied here because from_chars saw only the digits after it.
    return negative ? -value : value;
}

std::u32string IntToHex(uint32_t value, int32_t width) {
    char digits[8];
    int n = 0;
    do {
        // Digits are produced lowest first and copied out in reverse below. The do-while gives "0"
        // for the value 0, and eight slots are enough for 32 bits.
        digits[n++] = "0123456789ABCDEF"[value & 0xFu];
        value >>= 4;
    } while (value != 0);
    // For example, value 0xAB with width 4 gives n = 2, so two '0' characters are added first,
    // giving "00AB".
    const int32_t w = width < 0 ? 0 : (width > kMaxHexWidth ? kMaxHexWidth : width);
    std::u32string out;
    if (w > n) out.assign(size_t(w - n), U'0');
    while (n > 0) out.push_back(char32_t(digits[--n]));
    return out;
}

std::u32string FloatToText(float value) {
    if (std::isnan(value)) return U"nan";
    if (std::isinf(value)) return value < 0 ? U"-inf" : U"inf";
    // The largest float in fixed notation needs 39 digits before the point.
    char buffer[64];
    // The 64-byte buffer holds the sign, the integer digits, the point and the two decimals.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (result.ec != std::errc()) return U"0.00";
    return FromAscii(std::string_view(buffer, size_t(result.ptr - buffer)));
}

std::u32string AnsiToString(std::string_view ansi) {
    return plat::AnsiToUtf32(ansi);
}

std::string StringToAnsi(std::u32string_view text) {
    return plat::Utf32ToAnsi(text);
}

int32_t TextWidth(std::u32string_view text, const plat::Font& font) {
    if (text.empty() || !font.IsValid()) return 0;
    const plat::RectF box = font.BoundingBox(text, plat::Vec2(0, 0));
    // For example, a bounding box 50 pixels wide gives 60.
    const double w = double(box.w) * 1.2;
    if (!std::isfinite(w) || w <= 0.0) return 0;
    // Very wide results are capped at the int32 maximum instead of overflowing the cast.
    if (w >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(w);
}

std::u32string ShortcutText(uint32_t code) {
    std::u32string out;
    if (code & kShortcutCtrl) out += U"CTRL + ";
    if (code & kShortcutShift) out += U"SHIFT + ";
    if (code & kShortcutAlt) out += U"ALT + ";
    if (code & kShortcutWin) out += U"WIN + ";
    // Only the low byte chooses the key name. Bits 8-27 are ignored.
    out += plat::Utf8ToUtf32(plat::KeyName(int(code & 0xFFu)));
    return out;
}

}  // namespace qel
