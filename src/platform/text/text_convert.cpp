/*
 * Converts text among UTF-8, UTF-16, UTF-32 and code page 932, with UTF-32 as the hub that the
 * shorthands go through. The Unicode conversions are done by hand and put U+FFFD in place of
 * malformed input. The code page conversions run iconv into 4 KiB output chunks and restart it
 * past each bad byte or unmappable character. When iconv lacks CP932, they fall back to ASCII only
 * and log one warning.
 */
#include "platform/text/text_convert.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/system/log.h"

namespace plat {
namespace {

// A Unicode scalar value is at most U+10FFFF and outside the surrogate range D800..DFFF; the
// encoders write only these and turn anything else into a replacement.
bool IsScalar(char32_t c) {
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

// Owns one iconv descriptor. iconv_open reports failure as (iconv_t)-1, which ok() tests and the
// destructor skips closing. Copying is deleted so the descriptor is closed once.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// The atomic exchange lets only the first caller in the process log, so repeated conversions
// without CP932 write a single line.
void WarnNoCodePage() {
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        LogLine("text: code page 932 is not available through iconv; non-ASCII text is replaced");
}

// The bytes are assembled explicitly as little-endian, matching the UTF-32LE that iconv is asked
// for, whatever the host byte order.
char32_t ReadLe32(const unsigned char* p) {
    return char32_t(p[0]) | (char32_t(p[1]) << 8) | (char32_t(p[2]) << 16) | (char32_t(p[3]) << 24);
}

}  // namespace

std::u32string Utf8ToUtf32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // lo and hi bound only the first continuation byte. Narrowing them rejects overlong forms
        // (E0 80..9F, F0 80..8F), surrogates (ED A0..BF) and values above U+10FFFF (F4 90..BF).
        int need;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t cp;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            out.push_back(kReplacementChar);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool good = true;
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= n) {
                good = false;
                break;
            }
            const unsigned char c = static_cast<unsigned char>(s[j]);
            const unsigned char l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
            if (c < l || c > h) {
                good = false;
                break;
            }
            // For E2 82 AC: cp starts as 0x2, becomes (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) |
            // 0x2C = 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        // One U+FFFD covers the lead byte and every continuation byte accepted before the failure.
        // For example, E2 82 41 gives U+FFFD and then 'A'.
        out.push_back(good ? cp : kReplacementChar);
        i = j;  // a bad byte that ended the sequence is read again as a start
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (!IsScalar(c)) c = kReplacementChar;
    // The lead byte's prefix (none, 110, 1110, 11110) gives the length, and each continuation byte
    // carries six bits, so U+20AC becomes E2 82 AC.
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

std::string Utf32ToUtf8(std::u32string_view text) {
    std::string out;
    // One byte per character is only the lower bound; non-ASCII characters make the string grow
    // past it.
    out.reserve(text.size());
    for (char32_t c : text) AppendUtf8(out, c);
    return out;
}

std::u32string Utf16ToUtf32(std::u16string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        // A high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out.push_back(kReplacementChar);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string Utf32ToUtf16(std::u32string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (!IsScalar(c)) c = kReplacementChar;
        if (c < 0x10000) {
            out.push_back(char16_t(c));
        } else {
            // For U+1F600, subtracting 0x10000 leaves 0xF600; 0xF600 >> 10 = 0x3D gives D83D, and
            // 0xF600 & 0x3FF = 0x200 gives DE00.
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        }
    }
    return out;
}

std::u32string AnsiToUtf32(std::string_view ansi) {
    std::u32string out;
    out.reserve(ansi.size());
    // Each call opens its own descriptor, so calls share no conversion state.
    Iconv cd("UTF-32LE", "CP932");
    if (!cd.ok()) {
        WarnNoCodePage();
        // Without CP932 only ASCII bytes decode. Every byte from 0x80 up, including each byte of a
        // double-byte character, becomes its own U+FFFD.
        for (char ch : ansi) {
            const unsigned char b = static_cast<unsigned char>(ch);
            out.push_back(b < 0x80 ? char32_t(b) : kReplacementChar);
        }
        return out;
    }
    // iconv takes a non-const char**, so the input is copied into a writable buffer.
    std::vector<char> in(ansi.begin(), ansi.end());
    char* inPtr = in.data();
    size_t inLeft = in.size();
    unsigned char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft);
        // errno is saved at once, before the push_back calls below can change it.
        const int err = errno;
        const size_t produced = sizeof buffer - outLeft;
        // Whatever was converted before a stop is appended first, so text ahead of a bad byte is
        // kept.
        for (size_t k = 0; k + 4 <= produced; k += 4) out.push_back(ReadLe32(buffer + k));
        if (r != static_cast<size_t>(-1)) break;
        // E2BIG only means the 4 KiB buffer filled; the next round resumes where iconv stopped.
        if (err == E2BIG) continue;
        // A byte that starts no valid character, or a lead byte cut off at the end.
        out.push_back(kReplacementChar);
        // EINVAL means the input ends inside a character, so the single U+FFFD stands for that cut
        // tail and conversion ends. Otherwise one byte is skipped and the descriptor is reset to
        // its initial state.
        if (err == EINVAL) break;
        ++inPtr;
        --inLeft;
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::string Utf32ToAnsi(std::u32string_view text) {
    std::string out;
    // Two bytes per character covers the double-byte characters of the code page.
    out.reserve(text.size() * 2);
    Iconv cd("CP932", "UTF-32LE");
    if (!cd.ok()) WarnNoCodePage();
    char buffer[4096];
    // Valid scalars collect here as UTF-32LE and reach iconv in batches. flush runs before each
    // invalid code point, so its '?' lands in order, and once more at the end.
    std::vector<char> in;
    auto flush = [&]() {
        if (in.empty()) return;
        char* inPtr = in.data();
        size_t inLeft = in.size();
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t r = iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft);
            const int err = errno;
            out.append(buffer, sizeof buffer - outLeft);
            if (r != static_cast<size_t>(-1)) break;
            if (err == E2BIG) continue;
            // A character the code page lacks (inputs are whole 4-byte units, so EINVAL cannot
            // happen; treat anything else alike).
            out.push_back(kAnsiDefaultChar);
            // Skips the one 4-byte unit iconv stopped at; the min keeps inLeft from wrapping if
            // fewer bytes remain.
            const size_t skip = inLeft < 4 ? inLeft : 4;
            inPtr += skip;
            inLeft -= skip;
            iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
        }
        in.clear();
    };
    for (char32_t c : text) {
        // Without CP932, ASCII passes and every other character becomes '?'; nothing is collected
        // for flush.
        if (!cd.ok()) {
            out.push_back(c < 0x80 ? char(c) : kAnsiDefaultChar);
            continue;
        }
        if (!IsScalar(c)) {
            flush();
            out.push_back(kAnsiDefaultChar);
            continue;
        }
        // Little-endian byte order matches the UTF-32LE the descriptor was opened with.
        in.push_back(char(c & 0xFF));
        in.push_back(char((c >> 8) & 0xFF));
        in.push_back(char((c >> 16) & 0xFF));
        in.push_back(char((c >> 24) & 0xFF));
    }
    if (cd.ok()) flush();
    return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
    return Utf32ToUtf8(AnsiToUtf32(ansi));
}

std::string Utf8ToAnsi(std::string_view utf8) {
    return Utf32ToAnsi(Utf8ToUtf32(utf8));
}

}  // namespace plat
