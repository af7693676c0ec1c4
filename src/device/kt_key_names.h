// Display names of keyboard keys and pad codes, and the modifier prefixes of shortcut texts, used by
// the config screen's key and pad lists, the combo box's key capture and the menus' shortcut texts.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct KT_KEY_NAME {
    int32_t code;           // Windows virtual-key code
    std::string_view text;  // display text
};

inline constexpr int32_t kKeyNameCount = 83;

// The 83 rows in list order; the row index is what the config screen's key list shows and selects.
extern const std::array<KT_KEY_NAME, kKeyNameCount> KeyNames;

// Row of the first entry with this virtual-key code, or -1 when the code has no row.
int32_t FindKeyNameRow(int32_t code);

// Display name of a virtual-key code, or an empty view when the code has no row.
std::string_view KeyNameText(int32_t code);

// Pad code display names indexed by pad code 0-18 ("None", "A", ... "Right2").
extern const std::array<std::string_view, 19> PadButtonNames;

// Display name of a pad code; a code outside 0..18 gives an empty view.
std::string_view PadButtonNameText(int32_t code);

// Modifier prefixes of shortcut texts: "CTRL + ", "SHIFT + ", "ALT + ", "WIN + ".
extern const std::array<std::string_view, 4> ShortcutPrefixes;
