// The game-step input source over the platform's input snapshot (plat::Input()): a key reads as held
// while it is down and also when it was pressed since the last poll took the press latches.
#pragma once

#include "device/kt_input_source.h"

class KT_PLATFORM_INPUT final : public KT_INPUT_SOURCE {
public:
    bool IsKeyHeld(int32_t virtualKey) const override;
    KT_PAD_STATE Pad(int32_t index) const override;
};
