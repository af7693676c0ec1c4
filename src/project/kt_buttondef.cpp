#include "project/kt_buttondef.h"

#include <cstdio>

namespace {

std::array<KT_BUTTONDEF, KT_BUTTON_COUNT> MakeDefaultButtons() {
    // Pad codes 1..10 and the keys Z X C V A S Space Tab Shift Ctrl for the first ten; the rest unbound.
    static constexpr int32_t kKeys[KT_BUTTON_COUNT] = {0x5A, 0x58, 0x43, 0x56, 0x41, 0x53, 0x20, 0x09,
                                                       0x10, 0x11, 0,    0,    0,    0,    0,    0};
    std::array<KT_BUTTONDEF, KT_BUTTON_COUNT> table;
    for (int32_t i = 0; i < KT_BUTTON_COUNT; ++i) {
        char english[32];
        std::snprintf(english, sizeof english, "Button %02d", i);
        // "ボタン" in code page 932.
        char japanese[32];
        std::snprintf(japanese, sizeof japanese, "\x83\x7B\x83\x5E\x83\x93 %02d", i);
        table[i].BTN_FUNC_0 = english;
        table[i].BTN_FUNC_1 = japanese;
        table[i].Pad = i < 10 ? i + 1 : 0;
        table[i].Key = kKeys[i];
        table[i].Enabled = true;
    }
    return table;
}

}  // namespace

const std::array<KT_BUTTONDEF, KT_BUTTON_COUNT>& DefaultButtons() {
    static const std::array<KT_BUTTONDEF, KT_BUTTON_COUNT> table = MakeDefaultButtons();
    return table;
}
