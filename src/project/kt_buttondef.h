// One game-button definition of the project and the constant table of the sixteen defaults.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct KT_BUTTONDEF {
    // The button's function name in English and in Japanese (narrow text, code page 932).
    std::string BTN_FUNC_0;
    std::string BTN_FUNC_1;
    // Pad code 0-18.
    int32_t Pad = 0;
    // Windows virtual-key code.
    int32_t Key = 0;
    bool Enabled = true;
};

inline constexpr int32_t KT_BUTTON_COUNT = 16;

// The sixteen default button definitions; both the project's constructor and its reader use them.
const std::array<KT_BUTTONDEF, KT_BUTTON_COUNT>& DefaultButtons();
