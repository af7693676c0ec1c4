// The world's call sites into the game modes. Each does what is right while the subsystem is absent.
#include "runtime/hn_world.h"

void HN_WORLD::GameOver() {}
void HN_WORLD::RunModes() {}
