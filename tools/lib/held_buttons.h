// The sample game's scripted players (the demo recorder, the whole-game tests, the script fuzzer) hold
// buttons as a person would: each game step they set the device's masks as an input poll leaves them.
#pragma once

#include <cstdint>

class KT_DEVICE;

// The device's masks after a poll that found `hold` held: newly pressed and released against the previous
// step's hold, and the repeat mask equal to the newly pressed one.
void FeedHeldButtons(KT_DEVICE& device, uint32_t hold);
