// Windows virtual-key codes: the key numbers that game data, CONFIG.INI and score.bin store.
// Keyboard keys map to SDL scancodes (physical positions), so a binding means the same key
// whatever the keyboard layout; mouse buttons have their own codes 1, 2, 4, 5 and 6.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace plat {

namespace vk {
constexpr int kLButton = 0x01;
constexpr int kRButton = 0x02;
constexpr int kMButton = 0x04;
constexpr int kXButton1 = 0x05;
constexpr int kXButton2 = 0x06;
constexpr int kBack = 0x08;
constexpr int kTab = 0x09;
constexpr int kReturn = 0x0D;
constexpr int kShift = 0x10;    // either Shift key
constexpr int kControl = 0x11;  // either Ctrl key
constexpr int kMenu = 0x12;     // either Alt key
constexpr int kPause = 0x13;
constexpr int kCapital = 0x14;
constexpr int kKana = 0x15;
constexpr int kConvert = 0x1C;
constexpr int kNonConvert = 0x1D;
constexpr int kEscape = 0x1B;
constexpr int kSpace = 0x20;
constexpr int kPrior = 0x21;  // Page Up
constexpr int kNext = 0x22;   // Page Down
constexpr int kEnd = 0x23;
constexpr int kHome = 0x24;
constexpr int kLeft = 0x25;
constexpr int kUp = 0x26;
constexpr int kRight = 0x27;
constexpr int kDown = 0x28;
constexpr int kSnapshot = 0x2C;
constexpr int kInsert = 0x2D;
constexpr int kDelete = 0x2E;
constexpr int k0 = 0x30;  // '0'..'9' are 0x30..0x39
constexpr int kA = 0x41;  // 'A'..'Z' are 0x41..0x5A
constexpr int kLWin = 0x5B;
constexpr int kRWin = 0x5C;
constexpr int kApps = 0x5D;
constexpr int kNumpad0 = 0x60;  // numeric pad 0..9 are 0x60..0x69
constexpr int kMultiply = 0x6A;
constexpr int kAdd = 0x6B;
constexpr int kSeparator = 0x6C;  // the numeric pad's Enter key
constexpr int kSubtract = 0x6D;
constexpr int kDecimal = 0x6E;
constexpr int kDivide = 0x6F;
constexpr int kF1 = 0x70;  // F1..F24 are 0x70..0x87
constexpr int kNumLock = 0x90;
constexpr int kScroll = 0x91;
constexpr int kLShift = 0xA0;
constexpr int kRShift = 0xA1;
constexpr int kLControl = 0xA2;
constexpr int kRControl = 0xA3;
constexpr int kLMenu = 0xA4;
constexpr int kRMenu = 0xA5;
constexpr int kCommand = 0xD8;  // a "Command" modifier: no key of a PC keyboard sets it
}  // namespace vk

// Codes run 0..255; anything else is no key.
constexpr int kVkCount = 256;

// The SDL scancodes (as plain integers) that hold a virtual key down. Shift, Ctrl and Alt
// (0x10..0x12) list both sides. Empty for mouse buttons, unknown codes and out-of-range values.
std::span<const int> ScancodesForVk(int vk);

// The virtual keys that one SDL scancode holds down: a side-specific modifier gives its own
// code and the either-side one (left Shift: 0xA0 and 0x10). Empty for unmapped scancodes.
std::span<const int> VksForScancode(int scancode);

// SDL mouse button number (1 left, 2 middle, 3 right, 4 and 5 the side buttons) to its
// virtual-key code (1, 4, 2, 5, 6); 0 for any other number.
int VkForMouseButton(int sdlButton);

// True for the mouse-button codes 1, 2, 4, 5 and 6.
bool IsMouseVk(int vk);

// Display name of a key, as shortcut texts show it ("S", "F5", "Enter"); empty when the code is
// no key. Never null; the text lives for the whole run.
std::string_view KeyName(int vk);

}  // namespace plat
