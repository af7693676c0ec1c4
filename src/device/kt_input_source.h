// What the game-step input poll reads: held keys by Windows virtual-key code (mouse buttons as
// VK_LBUTTON 1, VK_RBUTTON 2, VK_MBUTTON 4) and the state of up to 16 gamepads. The platform adapter
// reads the platform input snapshot; tests inject scripted states.
#pragma once

#include <cstdint>

struct KT_PAD_STATE {
    static constexpr int32_t kMaxButtons = 32;
    static constexpr int32_t kMaxAxes = 8;

    bool connected = false;
    int32_t buttonCount = 0;  // buttons the pad reports (may exceed kMaxButtons; only those are read)
    bool buttons[kMaxButtons] = {};
    bool hatUp = false, hatDown = false, hatLeft = false, hatRight = false;
    int32_t axisCount = 0;      // axes the pad reports
    float axes[kMaxAxes] = {};  // -1..1
};

class KT_INPUT_SOURCE {
public:
    static constexpr int32_t kMaxPads = 16;

    virtual ~KT_INPUT_SOURCE() = default;
    // True while the key or mouse button with this virtual-key code is held. Codes outside 0..255 are
    // never asked for.
    virtual bool IsKeyHeld(int32_t virtualKey) const = 0;
    // State of gamepad `index` (0..15); a missing pad reports connected = false.
    virtual KT_PAD_STATE Pad(int32_t index) const = 0;
};
