// A KT_INPUT_SOURCE driven by the test: held virtual keys and pad states set directly.
#pragma once

#include <array>
#include <set>

#include "device/kt_input_source.h"

class SCRIPTED_INPUT_SOURCE final : public KT_INPUT_SOURCE {
public:
    bool IsKeyHeld(int32_t virtualKey) const override { return held.count(virtualKey) != 0; }
    KT_PAD_STATE Pad(int32_t index) const override {
        return index >= 0 && index < kMaxPads ? pads[index] : KT_PAD_STATE{};
    }

    void Press(int32_t vk) { held.insert(vk); }
    void Let(int32_t vk) { held.erase(vk); }

    std::set<int32_t> held;
    std::array<KT_PAD_STATE, kMaxPads> pads{};
};
