// The one formatter for texts that come from game data (a character's text, the continue and countdown
// texts): the text is a printf-style format with integer arguments, but it is never handed to printf.
// Only integer conversions are understood; every other sequence is printed as it stands.
//
// Understood: "%%"; "%" [flags -+ space 0 #] [width digits] ["." precision digits] [length h hh l ll]
// conversion d i u x X o c. Each conversion takes the next argument; a conversion with no argument left
// is printed literally. Anything else after "%" ("%s", "%n", "%p", "%f", "%*d", a bare "%" at the end...)
// is printed literally and takes no argument. Width and precision are capped at the output limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// The walk every formatter of game texts shares: copies `format` (at most maxLength characters out),
// "%%" as "%", and hands every other "%" at index `percent` to `convert`, which appends its text to
// `out` and returns the index just past the conversion, or returns 0 to have the "%" printed as it
// stands. Nothing in `format` is ever handed to printf.
using SAFE_CONVERSION = std::function<size_t(std::string_view format, size_t percent, std::string& out)>;
std::string SafeFormatWalk(std::string_view format, size_t maxLength, const SAFE_CONVERSION& convert);

// The formatted text, cut after `maxLength` characters.
std::string SafeFormat(std::string_view format, std::span<const int32_t> args, size_t maxLength = 1023);
std::string SafeFormat(std::string_view format, std::initializer_list<int32_t> args, size_t maxLength = 1023);
