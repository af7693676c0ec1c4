// Small text helpers of the toolkit: numbers to and from texts, narrow ANSI (code page 932) texts to and
// from the toolkit's UTF-32 strings, the auto-size width of a text and the display text of a shortcut.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {
class Font;
}  // namespace plat

namespace qel {

// Modifier bits of a shortcut key code; the low byte is the Windows virtual-key code, bits 8-27 are free.
inline constexpr uint32_t kShortcutWin = 0x10000000u;
inline constexpr uint32_t kShortcutAlt = 0x20000000u;
inline constexpr uint32_t kShortcutCtrl = 0x40000000u;
inline constexpr uint32_t kShortcutShift = 0x80000000u;

// The text as a signed decimal: leading white space (space, \t \n \v \f \r) skipped, an optional sign,
// digits up to the first other character, read as a 64-bit value and cut to its low 32 bits. 0 when no
// digit is read or the value lies outside the 64-bit range.
int32_t TextToInt(std::u32string_view text);
// The text as a floating-point number (leading white space, optional sign, decimal or 0x hexadecimal
// form, "inf"/"nan" words). 0 when nothing is read, when the value is out of the float range, and for
// infinities and NaN (callers turn the value into integers).
float TextToFloat(std::u32string_view text);
// Upper-case hexadecimal, left-padded with "0" to at least `width` digits (negative width counts as 0,
// widths above kMaxHexWidth as kMaxHexWidth); a wider value is never cut.
inline constexpr int32_t kMaxHexWidth = 1024;
std::u32string IntToHex(uint32_t value, int32_t width);
// Fixed notation with exactly two decimals, rounded as printf's "%.2f" rounds ("3.00", "-0.50");
// non-finite values give "inf", "-inf" or "nan".
std::u32string FloatToText(float value);

// Code page 932 to the toolkit's string and back. Bytes that do not decode become U+FFFD; characters
// the code page lacks become '?'.
std::u32string AnsiToString(std::string_view ansi);
std::string StringToAnsi(std::u32string_view text);

// Auto-size width: the width of the text's drawn bounding box in the font, times 1.2, truncated.
// 0 for an empty text or an empty font.
int32_t TextWidth(std::u32string_view text, const plat::Font& font);

// "CTRL + ", "SHIFT + ", "ALT + ", "WIN + " (in this order, each when its bit is set), then the key
// name of the low byte's virtual-key code (empty when that code is no key).
std::u32string ShortcutText(uint32_t code);

}  // namespace qel
