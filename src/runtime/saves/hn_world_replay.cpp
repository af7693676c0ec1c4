// The world's call sites into the replay recorder.
#include "runtime/saves/hn_replay.h"
#include "runtime/world/hn_world.h"

uint32_t HN_WORLD::SampleReplay(uint32_t hold, int32_t analogX, int32_t analogY) {
    int32_t x = analogX, y = analogY;
    const uint32_t mask = Replay->Sample(hold, analogX, analogY, x, y);
    Analog = {x, y};
    return mask;
}

bool HN_WORLD::ReplayPlaying() const {
    return Replay->IsPlaying();
}
