// The world's call sites into the stage timeline and formations. Each does what is right while the subsystem
// is absent.
#include "runtime/hn_world.h"

void HN_WORLD::RunTimeline() {}
void HN_WORLD::SpawnQueued() {}
void HN_WORLD::ClearSpawnQueues() {
    SpawnQueue.Reset();
    FormationQueue.Reset();
}
void HN_WORLD::LeaveFormations(HN_OBJECT*) {}
