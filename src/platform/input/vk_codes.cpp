/*
 * Builds one set of lookup tables, on first use, between virtual-key codes and SDL scancodes,
 * along with display names, and answers queries from them. The Tables constructor combines the
 * fixed rows with generated rows for letters, digits, numeric-pad digits and F1..F24. It then
 * indexes every row in both directions, so each lookup is a bounds check followed by a span or
 * string_view into the shared static, which stays valid for the rest of the run. Mouse buttons are
 * handled separately by plain switches and have no scancode rows.
 */
#include "platform/input/vk_codes.h"

#include <SDL_scancode.h>

#include <array>
#include <string>
#include <vector>

namespace plat {
namespace {

// One pairing of a virtual-key code with an SDL scancode; both values index the Tables arrays, so
// they must stay below kVkCount and SDL_NUM_SCANCODES.
struct Row {
    int vk;
    int scancode;
};

// One row per (virtual key, physical key) pair. A virtual key may have several physical keys
// (Shift: both sides) and a physical key several virtual keys (left Shift: 0xA0 and 0x10).
constexpr Row kFixedRows[] = {
    {vk::kBack, SDL_SCANCODE_BACKSPACE},
    {vk::kTab, SDL_SCANCODE_TAB},
    {vk::kReturn, SDL_SCANCODE_RETURN},
    {vk::kReturn, SDL_SCANCODE_RETURN2},
    {vk::kShift, SDL_SCANCODE_LSHIFT},
    {vk::kShift, SDL_SCANCODE_RSHIFT},
    {vk::kControl, SDL_SCANCODE_LCTRL},
    {vk::kControl, SDL_SCANCODE_RCTRL},
    {vk::kMenu, SDL_SCANCODE_LALT},
    {vk::kMenu, SDL_SCANCODE_RALT},
    {vk::kPause, SDL_SCANCODE_PAUSE},
    {vk::kCapital, SDL_SCANCODE_CAPSLOCK},
    {vk::kKana, SDL_SCANCODE_INTERNATIONAL2},
    {vk::kConvert, SDL_SCANCODE_INTERNATIONAL4},
    {vk::kNonConvert, SDL_SCANCODE_INTERNATIONAL5},
    {vk::kEscape, SDL_SCANCODE_ESCAPE},
    {vk::kSpace, SDL_SCANCODE_SPACE},
    {vk::kPrior, SDL_SCANCODE_PAGEUP},
    {vk::kNext, SDL_SCANCODE_PAGEDOWN},
    {vk::kEnd, SDL_SCANCODE_END},
    {vk::kHome, SDL_SCANCODE_HOME},
    {vk::kLeft, SDL_SCANCODE_LEFT},
    {vk::kUp, SDL_SCANCODE_UP},
    {vk::kRight, SDL_SCANCODE_RIGHT},
    {vk::kDown, SDL_SCANCODE_DOWN},
    {vk::kSnapshot, SDL_SCANCODE_PRINTSCREEN},
    {vk::kInsert, SDL_SCANCODE_INSERT},
    {vk::kDelete, SDL_SCANCODE_DELETE},
    {vk::kLWin, SDL_SCANCODE_LGUI},
    {vk::kRWin, SDL_SCANCODE_RGUI},
    {vk::kApps, SDL_SCANCODE_APPLICATION},
    {vk::kNumpad0, SDL_SCANCODE_KP_0},
    {vk::kMultiply, SDL_SCANCODE_KP_MULTIPLY},
    {vk::kAdd, SDL_SCANCODE_KP_PLUS},
    {vk::kSeparator, SDL_SCANCODE_KP_ENTER},
    {vk::kSubtract, SDL_SCANCODE_KP_MINUS},
    {vk::kDecimal, SDL_SCANCODE_KP_PERIOD},
    {vk::kDivide, SDL_SCANCODE_KP_DIVIDE},
    {vk::kNumLock, SDL_SCANCODE_NUMLOCKCLEAR},
    {vk::kScroll, SDL_SCANCODE_SCROLLLOCK},
    {vk::kLShift, SDL_SCANCODE_LSHIFT},
    {vk::kRShift, SDL_SCANCODE_RSHIFT},
    {vk::kLControl, SDL_SCANCODE_LCTRL},
    {vk::kRControl, SDL_SCANCODE_RCTRL},
    {vk::kLMenu, SDL_SCANCODE_LALT},
    {vk::kRMenu, SDL_SCANCODE_RALT},
    {0xBA, SDL_SCANCODE_SEMICOLON},
    {0xBB, SDL_SCANCODE_EQUALS},
    {0xBC, SDL_SCANCODE_COMMA},
    {0xBD, SDL_SCANCODE_MINUS},
    {0xBE, SDL_SCANCODE_PERIOD},
    {0xBF, SDL_SCANCODE_SLASH},
    {0xC0, SDL_SCANCODE_GRAVE},
    {0xDB, SDL_SCANCODE_LEFTBRACKET},
    {0xDC, SDL_SCANCODE_BACKSLASH},
    {0xDC, SDL_SCANCODE_INTERNATIONAL3},  // yen key of Japanese keyboards
    {0xDD, SDL_SCANCODE_RIGHTBRACKET},
    {0xDE, SDL_SCANCODE_APOSTROPHE},
    {0xE2, SDL_SCANCODE_NONUSBACKSLASH},
    {0xE2, SDL_SCANCODE_INTERNATIONAL1},  // "ro" key of Japanese keyboards
};

// Both lookup directions are built from the same row list, so each row shows up in exactly one
// entry of each direction.
struct Tables {
    std::vector<Row> rows;
    std::array<std::vector<int>, kVkCount> scancodesOfVk;
    std::array<std::vector<int>, SDL_NUM_SCANCODES> vksOfScancode;
    std::array<std::string, kVkCount> names;

    Tables() {
        rows.assign(std::begin(kFixedRows), std::end(kFixedRows));
        // SDL_SCANCODE_A..Z and the codes 0x41..0x5A both run in alphabetical order, so letter i
        // pairs with scancode A + i.
        for (int i = 0; i < 26; ++i) rows.push_back({vk::kA + i, SDL_SCANCODE_A + i});
        // The 0 key gets its own row because SDL's digit scancodes run 1..9 and then 0, while the
        // virtual codes run 0..9; numeric-pad 0 sits in kFixedRows for the same reason.
        rows.push_back({vk::k0, SDL_SCANCODE_0});
        for (int i = 1; i <= 9; ++i) rows.push_back({vk::k0 + i, SDL_SCANCODE_1 + (i - 1)});
        for (int i = 1; i <= 9; ++i) rows.push_back({vk::kNumpad0 + i, SDL_SCANCODE_KP_1 + (i - 1)});
        // SDL splits the F-keys into two separate ranges, F1..F12 and F13..F24, so the second loop
        // starts the virtual code at F1 + 12 (0x7C) and the scancode at SDL_SCANCODE_F13.
        for (int i = 0; i < 12; ++i) rows.push_back({vk::kF1 + i, SDL_SCANCODE_F1 + i});
        for (int i = 0; i < 12; ++i) rows.push_back({vk::kF1 + 12 + i, SDL_SCANCODE_F13 + i});
        // Row order sets span order: the either-side Shift row comes before the left Shift row, so
        // VksForScancode(LSHIFT) gives {0x10, 0xA0}, and ScancodesForVk(0x10) gives {LSHIFT,
        // RSHIFT}.
        for (const Row& r : rows) {
            scancodesOfVk[r.vk].push_back(r.scancode);
            vksOfScancode[r.scancode].push_back(r.vk);
        }
        BuildNames();
    }

    // Codes that get no name keep an empty string, which KeyName returns as is.
    void BuildNames() {
        for (int i = 0; i < 26; ++i) names[vk::kA + i] = std::string(1, char('A' + i));
        for (int i = 0; i < 10; ++i) names[vk::k0 + i] = std::string(1, char('0' + i));
        for (int i = 0; i < 10; ++i) names[vk::kNumpad0 + i] = "Num" + std::to_string(i);
        // Covers 24 codes, from F1 at 0x70 to F24 at 0x87.
        for (int i = 0; i < 24; ++i) names[vk::kF1 + i] = "F" + std::to_string(i + 1);
        const std::pair<int, const char*> named[] = {
            {vk::kLButton, "MouseL"},
            {vk::kRButton, "MouseR"},
            {vk::kMButton, "MouseM"},
            {vk::kXButton1, "MouseX1"},
            {vk::kXButton2, "MouseX2"},
            {vk::kBack, "Backspace"},
            {vk::kTab, "Tab"},
            {vk::kReturn, "Enter"},
            {vk::kShift, "Shift"},
            {vk::kControl, "Ctrl"},
            {vk::kMenu, "Alt"},
            {vk::kPause, "Pause"},
            {vk::kCapital, "CapsLock"},
            {vk::kKana, "Kana"},
            {vk::kConvert, "Convert"},
            {vk::kNonConvert, "NonConvert"},
            {vk::kEscape, "Esc"},
            {vk::kSpace, "Space"},
            {vk::kPrior, "PageUp"},
            {vk::kNext, "PageDown"},
            {vk::kEnd, "End"},
            {vk::kHome, "Home"},
            {vk::kLeft, "Left"},
            {vk::kUp, "Up"},
            {vk::kRight, "Right"},
            {vk::kDown, "Down"},
            {vk::kSnapshot, "PrintScreen"},
            {vk::kInsert, "Insert"},
            {vk::kDelete, "Delete"},
            {vk::kLWin, "LWin"},
            {vk::kRWin, "RWin"},
            {vk::kApps, "Apps"},
            {vk::kMultiply, "Num*"},
            {vk::kAdd, "Num+"},
            {vk::kSeparator, "NumEnter"},
            {vk::kSubtract, "Num-"},
            {vk::kDecimal, "Num."},
            {vk::kDivide, "Num/"},
            {vk::kNumLock, "NumLock"},
            {vk::kScroll, "ScrollLock"},
            {vk::kLShift, "LShift"},
            {vk::kRShift, "RShift"},
            {vk::kLControl, "LCtrl"},
            {vk::kRControl, "RCtrl"},
            {vk::kLMenu, "LAlt"},
            {vk::kRMenu, "RAlt"},
            {0xBA, ";"},
            {0xBB, "="},
            {0xBC, ","},
            {0xBD, "-"},
            {0xBE, "."},
            {0xBF, "/"},
            {0xC0, "`"},
            {0xDB, "["},
            {0xDC, "\\"},
            {0xDD, "]"},
            {0xDE, "'"},
            {vk::kCommand, "Command"},
            {0xE2, "\\_"},
        };
        // These assignments come after the generated names, so an entry here would overwrite any
        // generated name for the same code; mouse codes and kCommand get names here even though
        // they have no scancode rows.
        for (const auto& [code, text] : named) names[code] = text;
    }
};

// A function-local static is built once, on the first call, and C++ makes that initialisation
// thread-safe; every span and view handed out points into it.
const Tables& GetTables() {
    static const Tables tables;
    return tables;
}

}  // namespace

// Codes in range with no rows give an empty vector, and so an empty span, just as out-of-range
// codes do.
std::span<const int> ScancodesForVk(int code) {
    if (code < 0 || code >= kVkCount) return {};
    return GetTables().scancodesOfVk[code];
}

// The range check matters because vksOfScancode has exactly SDL_NUM_SCANCODES entries.
std::span<const int> VksForScancode(int scancode) {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return {};
    return GetTables().vksOfScancode[scancode];
}

// Maps SDL's numbering (2 middle, 3 right) onto the virtual codes, which order the buttons
// differently (2 right, 4 middle).
int VkForMouseButton(int sdlButton) {
    switch (sdlButton) {
        case 1:
            return vk::kLButton;
        case 2:
            return vk::kMButton;
        case 3:
            return vk::kRButton;
        case 4:
            return vk::kXButton1;
        case 5:
            return vk::kXButton2;
        default:
            return 0;
    }
}

bool IsMouseVk(int code) {
    return code == vk::kLButton || code == vk::kRButton || code == vk::kMButton || code == vk::kXButton1 ||
           code == vk::kXButton2;
}

// The view refers to a std::string in the static table, so it never dangles.
std::string_view KeyName(int code) {
    if (code < 0 || code >= kVkCount) return {};
    return GetTables().names[code];
}

}  // namespace plat
