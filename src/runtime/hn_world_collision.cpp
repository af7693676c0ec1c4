// The world's call sites into collision and damage. Each does what is right while the subsystem is absent.
#include "runtime/hn_world.h"

void HN_WORLD::Collide() {}
