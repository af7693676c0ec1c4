/*
 * Maps Windows virtual-key codes to display names, and pad codes to pad button names.
 * BuildKeyNames fills the key table at compile time in groups: special keys, numpad, arrows,
 * function keys, digits and letters. KeyNames copies that table for runtime lookups, which scan it
 * linearly. Pad names are indexed straight by pad code.
 */
#include "device/kt_key_names.h"

namespace {

constexpr std::array<KT_KEY_NAME, kKeyNameCount> BuildKeyNames() {
    std::array<KT_KEY_NAME, kKeyNameCount> rows{};
    int n = 0;
    constexpr KT_KEY_NAME kFirst[] = {
        {0, "None"},     {27, "ESCAPE"},    {13, "ENTER"},
        {16, "SHIFT"},   {17, "CTRL"},      {32, "SPACE"},
        {33, "PAGE UP"}, {34, "PAGE DOWN"}, {35, "END"},
        {36, "HOME"},    {19, "PAUSE"},     {45, "INSERT"},
        {46, "DELETE"},  {8, "BACK SPACE"}, {9, "TAB"},
        {106, "*"},      {107, "+"},        {109, "-"},
        {110, "."},      {111, "/"},        {108, "NUMPAD ENTER"},
    };
    for (const KT_KEY_NAME& row : kFirst) rows[n++] = row;
    constexpr std::string_view kNumpad[] = {"NUMPAD 0", "NUMPAD 1", "NUMPAD 2", "NUMPAD 3", "NUMPAD 4",
                                            "NUMPAD 5", "NUMPAD 6", "NUMPAD 7", "NUMPAD 8", "NUMPAD 9"};
    // Numpad keys take consecutive codes, so i = 3 gives {99, "NUMPAD 3"}.
    for (int i = 0; i < 10; ++i) rows[n++] = {96 + i, kNumpad[i]};
    // The arrows go in left, right, up, down order (codes 37, 39, 38, 40), so table order is not
    // code order and lookups must search rather than index by code.
    rows[n++] = {37, "LEFT"};
    rows[n++] = {39, "RIGHT"};
    rows[n++] = {38, "UP"};
    rows[n++] = {40, "DOWN"};
    constexpr std::string_view kFunction[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                              "F7", "F8", "F9", "F10", "F11", "F12"};
    for (int i = 0; i < 12; ++i) rows[n++] = {112 + i, kFunction[i]};
    constexpr std::string_view kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int i = 0; i < 10; ++i) rows[n++] = {48 + i, kDigits[i]};
    constexpr std::string_view kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                             "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    for (int i = 0; i < 26; ++i) rows[n++] = {65 + i, kLetters[i]};
    return rows;
}

}  // namespace

// Built at compile time so a row past the 83rd cannot go unnoticed.
constexpr std::array<KT_KEY_NAME, kKeyNameCount> kBuiltKeyNames = BuildKeyNames();
const std::array<KT_KEY_NAME, kKeyNameCount> KeyNames = kBuiltKeyNames;

const std::array<std::string_view, 19> PadButtonNames = {
    "None",    "A",  "B",    "X",    "Y",     "L",   "R",     "SELECT", "START",  "L-stick",
    "R-stick", "Up", "Down", "Left", "Right", "Up2", "Down2", "Left2",  "Right2",
};

const std::array<std::string_view, 4> ShortcutPrefixes = {"CTRL + ", "SHIFT + ", "ALT + ", "WIN + "};

// Returns the first row whose code matches, or -1 when none does, e.g. for code 200.
int32_t FindKeyNameRow(int32_t code) {
    for (int32_t i = 0; i < kKeyNameCount; ++i) {
        if (KeyNames[i].code == code) return i;
    }
    return -1;
}

// An unknown code yields an empty view rather than an error, so callers get blank text.
std::string_view KeyNameText(int32_t code) {
    int32_t row = FindKeyNameRow(code);
    return row < 0 ? std::string_view{} : KeyNames[row].text;
}

// Code 0 is "None", 1-10 are buttons and 11-18 directions; negative codes or codes from 19 up
// yield an empty view.
std::string_view PadButtonNameText(int32_t code) {
    return code >= 0 && code < static_cast<int32_t>(PadButtonNames.size()) ? PadButtonNames[code]
                                                                           : std::string_view{};
}
