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
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// The formatted text, cut after `maxLength` characters.
std::string SafeFormat(std::string_view format, std::span<const int32_t> args, size_t maxLength = 1023);
std::string SafeFormat(std::string_view format, std::initializer_list<int32_t> args, size_t maxLength = 1023);
