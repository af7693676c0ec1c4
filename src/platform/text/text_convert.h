// Text conversions between UTF-8, UTF-16, UTF-32 and the ANSI code page.
//
// The ANSI code page is Japanese Shift_JIS as Windows extends it (code page 932): project data
// texts and file names are stored in it. Every conversion accepts any input: malformed or
// unmappable input is replaced, never dropped silently and never a crash.
#pragma once

#include <string>
#include <string_view>

namespace plat {

constexpr char32_t kReplacementChar = U'\xFFFD';
// What the ANSI encoder writes for a character the code page lacks.
constexpr char kAnsiDefaultChar = '?';

// Malformed sequences (bad lead or continuation bytes, overlong forms, surrogates, values above
// U+10FFFF, truncated ends) become U+FFFD, one per maximal bad subsequence.
std::u32string Utf8ToUtf32(std::string_view utf8);
// Surrogate code points and values above U+10FFFF are written as U+FFFD.
std::string Utf32ToUtf8(std::u32string_view text);
// Appends one character; surrogates and values above U+10FFFF are written as U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

// Unpaired surrogates become U+FFFD.
std::u32string Utf16ToUtf32(std::u16string_view utf16);
// Characters above U+FFFF become surrogate pairs; invalid code points become U+FFFD.
std::u16string Utf32ToUtf16(std::u32string_view text);

// Code page 932 to UTF-32: each byte or byte pair that does not decode becomes U+FFFD.
std::u32string AnsiToUtf32(std::string_view ansi);
// UTF-32 to code page 932: characters the code page lacks (and invalid code points) become '?'.
std::string Utf32ToAnsi(std::u32string_view text);

// Shorthands through UTF-32.
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);

}  // namespace plat
