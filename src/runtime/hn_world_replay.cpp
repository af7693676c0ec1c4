// The world's call sites into the replay recorder. Each does what is right while the subsystem is absent.
#include "runtime/hn_world.h"

uint32_t HN_WORLD::SampleReplay(uint32_t hold, int32_t analogX, int32_t analogY) {
    Analog = {analogX, analogY};
    return hold;
}
bool HN_WORLD::ReplayPlaying() const {
    return Playback != 0;
}
