/*
 * Adapts the platform's input snapshot to the game-step input source, copying pad state into the
 * fixed-size KT_PAD_STATE. The device polls through it and then takes the platform's press
 * latches, so a press is reported in one poll only.
 */
#include "device/kt_platform_input.h"

#include <algorithm>

#include "device/kt_device.h"
#include "platform/input/input.h"

bool KT_PLATFORM_INPUT::IsKeyHeld(int32_t virtualKey) const {
    return plat::Input().HeldForPoll(virtualKey);
}

KT_PAD_STATE KT_PLATFORM_INPUT::Pad(int32_t index) const {
    const plat::GamepadState& pad = plat::Input().Pad(index);
    KT_PAD_STATE out;
    out.connected = pad.connected;
    if (!pad.connected) return out;
    // Counts are clamped to the destination's capacity, and the loops also stop at the platform's
    // array size, so neither array is used past its end; a negative count gives 0.
    out.buttonCount = std::clamp(pad.buttonCount, 0, KT_PAD_STATE::kMaxButtons);
    for (int32_t b = 0; b < out.buttonCount && b < plat::kMaxPadButtons; ++b) out.buttons[b] = pad.buttons[b];
    out.hatUp = pad.hat.up;
    out.hatDown = pad.hat.down;
    out.hatLeft = pad.hat.left;
    out.hatRight = pad.hat.right;
    out.axisCount = std::clamp(pad.axisCount, 0, KT_PAD_STATE::kMaxAxes);
    for (int32_t a = 0; a < out.axisCount && a < plat::kMaxPadAxes; ++a) out.axes[a] = pad.axes[a];
    return out;
}

void KT_DEVICE::PollInput() {
    static const KT_PLATFORM_INPUT source;
    PollInput(source, MouseUse != 0, ButtonCount);
    // The latches are taken only after the poll, so a key pressed and released between frames
    // still reads as held in this poll.
    plat::Input().TakePressLatches();
}

void KT_DEVICE::DropInputLatches() {
    plat::Input().TakePressLatches();
}
