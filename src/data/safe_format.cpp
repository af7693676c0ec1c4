/*
 * Formats game texts without printf. SafeFormatWalk copies the format and hands each '%' other
 * than "%%" to a callback. SafeFormat's callback parses the sequence with Parse, renders it with
 * Convert and takes the arguments in order. A rejected sequence, or one with no argument left,
 * yields a literal '%', and the rest of the sequence is copied as text.
 */
#include "data/safe_format.h"

#include <algorithm>

namespace {

struct Conversion {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    size_t width = 0;
    bool hasPrecision = false;
    size_t precision = 0;
    int length = 0;  // -2 hh, -1 h, 0 none, 1 l, 2 ll
    char conv = 0;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a run of digits, saturating at `cap`.
size_t ReadNumber(std::string_view f, size_t& i, size_t cap) {
    size_t n = 0;
    while (i < f.size() && IsDigit(f[i])) {
        // n never exceeds cap, so n * 10 cannot overflow; with cap 1023, "99999" gives 9, 99, 999,
        // then 1023, and stays there.
        n = std::min(cap, n * 10 + static_cast<size_t>(f[i] - '0'));
        ++i;
    }
    return n;
}

// Parses the sequence after the '%' at f[start]; returns the index after it, or 0 when it is not an
// understood integer conversion.
size_t Parse(std::string_view f, size_t start, size_t cap, Conversion& s) {
    size_t i = start + 1;
    for (; i < f.size(); ++i) {
        char c = f[i];
        if (c == '-')
            s.left = true;
        else if (c == '+')
            s.plus = true;
        else if (c == ' ')
            s.space = true;
        else if (c == '0')
            s.zero = true;
        else if (c == '#')
            s.alt = true;
        else
            break;
    }
    // A '*' width is not a digit, so width stays 0 and the '*' then fails the conversion switch
    // below, which returns 0.
    s.width = ReadNumber(f, i, cap);
    if (i < f.size() && f[i] == '.') {
        ++i;
        s.hasPrecision = true;
        s.precision = ReadNumber(f, i, cap);
    }
    if (i < f.size() && f[i] == 'h') {
        ++i;
        s.length = -1;
        if (i < f.size() && f[i] == 'h') {
            ++i;
            s.length = -2;
        }
    } else if (i < f.size() && f[i] == 'l') {
        ++i;
        s.length = 1;
        if (i < f.size() && f[i] == 'l') {
            ++i;
            s.length = 2;
        }
    }
    // A format that ends inside the sequence, such as a trailing "%5", is not a conversion.
    if (i >= f.size()) return 0;
    switch (f[i]) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
        case 'c':
            s.conv = f[i];
            return i + 1;
        default:
            return 0;
    }
}

std::string Digits(uint64_t v, unsigned base, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // The do/while makes zero still yield one digit, "0".
    do {
        out.push_back(set[v % base]);
        v /= base;
    } while (v != 0);
    std::reverse(out.begin(), out.end());
    return out;
}

std::string Convert(const Conversion& s, int32_t arg) {
    if (s.conv == 'c') {
        std::string body(1, static_cast<char>(static_cast<unsigned char>(arg)));
        size_t pad = s.width > 1 ? s.width - 1 : 0;
        return s.left ? body + std::string(pad, ' ') : std::string(pad, ' ') + body;
    }
    const bool isSigned = s.conv == 'd' || s.conv == 'i';
    // The argument as the length modifier reads it.
    int64_t sv = arg;
    // h and hh read the low 16 or 8 bits as signed: %hhd of 300 gives 44.
    if (s.length == -1) sv = static_cast<int16_t>(arg);
    if (s.length == -2) sv = static_cast<int8_t>(arg);
    uint64_t uv;
    if (isSigned) {
        // The magnitude is computed in unsigned arithmetic and the sign comes back through the
        // prefix below, so -42 gives the digits "42".
        uv = sv < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(sv) : static_cast<uint64_t>(sv);
    } else if (s.length == -1) {
        uv = static_cast<uint16_t>(arg);
    } else if (s.length == -2) {
        uv = static_cast<uint8_t>(arg);
    } else if (s.length > 0) {
        // l and ll sign-extend to 64 bits, so %lx of -1 prints sixteen f digits, while plain %x of
        // -1 prints eight.
        uv = static_cast<uint64_t>(static_cast<int64_t>(arg));
    } else {
        uv = static_cast<uint32_t>(arg);
    }

    const unsigned base = (s.conv == 'x' || s.conv == 'X') ? 16 : s.conv == 'o' ? 8 : 10;
    std::string digits = Digits(uv, base, s.conv == 'X');
    // As in C, an explicit zero precision prints nothing for the value 0.
    if (s.hasPrecision && s.precision == 0 && uv == 0) digits.clear();
    if (s.hasPrecision && digits.size() < s.precision) digits.insert(0, s.precision - digits.size(), '0');
    if (s.alt && s.conv == 'o' && (digits.empty() || digits[0] != '0')) digits.insert(0, 1, '0');

    std::string prefix;
    if (isSigned) {
        if (sv < 0)
            prefix = "-";
        else if (s.plus)
            prefix = "+";
        else if (s.space)
            prefix = " ";
    }
    // Only unsigned conversions reach these lines with 'x' or 'X', so they never replace a sign.
    if (s.alt && uv != 0 && s.conv == 'x') prefix = "0x";
    if (s.alt && uv != 0 && s.conv == 'X') prefix = "0X";

    const size_t len = prefix.size() + digits.size();
    if (len >= s.width) return prefix + digits;
    const size_t pad = s.width - len;
    if (s.left) return prefix + digits + std::string(pad, ' ');
    // Zero padding goes between the prefix and the digits and is dropped when a precision is
    // given: %05d of -42 gives "-0042".
    if (s.zero && !s.hasPrecision) return prefix + std::string(pad, '0') + digits;
    return std::string(pad, ' ') + prefix + digits;
}

}  // namespace

std::string SafeFormatWalk(std::string_view format, size_t maxLength, const SAFE_CONVERSION& convert) {
    std::string out;
    size_t i = 0;
    // The limit is checked only between pieces, so one conversion may overshoot it; the resize at
    // the end cuts that back.
    while (i < format.size() && out.size() < maxLength) {
        const char c = format[i];
        if (c != '%') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out.push_back('%');
            i += 2;
            continue;
        }
        const size_t end = convert(format, i, out);
        if (end == 0) {
            // Not a conversion the caller understands: the '%' stands as written.
            out.push_back('%');
            ++i;
            continue;
        }
        i = end;
    }
    if (out.size() > maxLength) out.resize(maxLength);
    return out;
}

std::string SafeFormat(std::string_view format, std::span<const int32_t> args, size_t maxLength) {
    // Shared by every callback call, so each accepted conversion takes the next argument, while
    // rejected ones leave it unchanged.
    size_t next = 0;
    return SafeFormatWalk(format, maxLength,
                          [&](std::string_view f, size_t percent, std::string& out) -> size_t {
                              Conversion conv;
                              // maxLength is the cap for width and precision, so padding can never
                              // ask for more than the output can hold.
                              const size_t end = Parse(f, percent, maxLength, conv);
                              if (end == 0 || next >= args.size())
                                  return 0;  // no argument left: printed as written
                              out += Convert(conv, args[next++]);
                              return end;
                          });
}

std::string SafeFormat(std::string_view format, std::initializer_list<int32_t> args, size_t maxLength) {
    return SafeFormat(format, std::span<const int32_t>(args.begin(), args.size()), maxLength);
}
