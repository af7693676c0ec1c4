#include <algorithm>

#include "device/kt_device.h"
#include "device/kt_pad_codes.h"

namespace {

constexpr int32_t kVkLButton = 1;
constexpr int32_t kVkRButton = 2;
constexpr int32_t kVkMButton = 4;
constexpr int32_t kVkLeft = 37;
constexpr int32_t kVkUp = 38;
constexpr int32_t kVkRight = 39;
constexpr int32_t kVkDown = 40;

// Settings may hold any integer; codes outside the 256 virtual keys are never held.
bool Held(const KT_INPUT_SOURCE& source, int32_t vk) {
    return vk >= 0 && vk <= 255 && source.IsKeyHeld(vk);
}

uint32_t PadMask(const KT_PAD_STATE& pad, const KT_DEVICE_SETTINGS& s, int32_t buttonCount) {
    // Only the first 16 buttons of a pad are looked at.
    int32_t n = std::clamp(pad.buttonCount, 0, 16);
    bool states[16] = {};
    for (int32_t b = 0; b < n && b < KT_PAD_STATE::kMaxButtons; ++b) states[b] = pad.buttons[b];

    uint32_t mask = 0;
    if (pad.hatUp) mask |= kt_mask::kUp;
    if (pad.hatDown) mask |= kt_mask::kDown;
    if (pad.hatLeft) mask |= kt_mask::kLeft;
    if (pad.hatRight) mask |= kt_mask::kRight;

    auto below = [&](int a) { return pad.axes[a] < -0.5f; };
    auto above = [&](int a) { return pad.axes[a] > 0.5f; };
    if (pad.axisCount >= 4) {
        if (below(0)) mask |= kt_mask::kLeft;
        if (above(0)) mask |= kt_mask::kRight;
        if (below(1)) mask |= kt_mask::kUp;
        if (above(1)) mask |= kt_mask::kDown;
        if (pad.axisCount >= 5) {
            // The triggers of a 5-axis pad share axis 2 and act as the shoulder buttons.
            if (below(2)) states[5] = true;
            if (above(2)) states[4] = true;
            if (below(3)) mask |= kt_mask::kUp2;
            if (above(3)) mask |= kt_mask::kDown2;
            if (below(4)) mask |= kt_mask::kLeft2;
            if (above(4)) mask |= kt_mask::kRight2;
        } else {
            if (below(2)) mask |= kt_mask::kLeft2;
            if (above(2)) mask |= kt_mask::kRight2;
            if (below(3)) mask |= kt_mask::kUp2;
            if (above(3)) mask |= kt_mask::kDown2;
        }
    }

    // Buttons by pad code 1-10, for as many program buttons as the pad has buttons.
    for (int32_t j = 0; j < n; ++j) {
        int32_t code = s.PadButton[j];
        if (code >= 1 && code <= 10 && states[code - 1]) mask |= 1u << j;
    }
    // Directions by pad code 11-18, for the buttons the project uses.
    for (int32_t j = 0; j < buttonCount; ++j) {
        int32_t code = s.PadButton[j];
        if (code >= 11 && code <= 18 && (mask & PadCodeBits(code)) != 0) mask |= 1u << j;
    }
    return mask;
}

}  // namespace

void KT_DEVICE::PollInput(const KT_INPUT_SOURCE& source, bool mouseUse, int32_t buttonCount) {
    buttonCount = std::clamp(buttonCount, 0, kButtons);
    Hold = 0;
    PadHold.fill(0);

    if (bInputEnabled != 0) {
        for (int j = 0; j < 10; ++j) {
            if (Held(source, Key[j])) Hold |= 1u << j;
        }
        static constexpr uint32_t kDirBits[4] = {kt_mask::kUp, kt_mask::kDown, kt_mask::kLeft,
                                                 kt_mask::kRight};
        static constexpr uint32_t kDir2Bits[4] = {kt_mask::kUp2, kt_mask::kDown2, kt_mask::kLeft2,
                                                  kt_mask::kRight2};
        for (int d = 0; d < 4; ++d) {
            if (Held(source, KeyDir[d])) Hold |= kDirBits[d];
            if (Held(source, KeyDir2[d])) Hold |= kDir2Bits[d];
        }
        // The arrow keys always steer, whatever the direction keys are bound to.
        if (source.IsKeyHeld(kVkUp)) Hold |= kt_mask::kUp;
        if (source.IsKeyHeld(kVkDown)) Hold |= kt_mask::kDown;
        if (source.IsKeyHeld(kVkLeft)) Hold |= kt_mask::kLeft;
        if (source.IsKeyHeld(kVkRight)) Hold |= kt_mask::kRight;
        if (mouseUse) {
            if (source.IsKeyHeld(kVkLButton)) Hold |= PadCodeBits(MouseButton[0]);
            if (source.IsKeyHeld(kVkMButton)) Hold |= PadCodeBits(MouseButton[1]);
            if (source.IsKeyHeld(kVkRButton)) Hold |= PadCodeBits(MouseButton[2]);
        }
    }

    for (int32_t i = 0; i < kPads; ++i) {
        KT_PAD_STATE pad = source.Pad(i);
        if (!pad.connected) continue;
        PadHold[i] = PadMask(pad, *this, buttonCount);
        Hold |= PadHold[i];
    }

    Trigger = Hold & ~PrevHold;
    Release = PrevHold & ~Hold;
    PrevHold = Hold;
    uint32_t repeatPart = 0;
    --RepeatWait;
    if (RepeatWait == 0) {
        RepeatWait = 4;
        repeatPart = Hold & ~Repeat;
    }
    // The countdown runs on below 0 while nothing is pressed; keep it from wrapping in a very long run.
    if (RepeatWait < -1000000) RepeatWait = -1;
    if (Trigger != 0) RepeatWait = 8;
    Repeat = Trigger | repeatPart;
}
