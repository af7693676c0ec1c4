// The world's call sites into the score table. Each does what is right while the subsystem is absent.
#include "runtime/hn_world.h"

void HN_WORLD::ScoreSetDefaults() {}
void HN_WORLD::ScoreLoad() {}
