// The world's call sites into the stage timeline and formations (hn_timeline.h, hn_spawn.h).
#include "project/kt_stage.h"
#include "runtime/stage/hn_scroll.h"
#include "runtime/stage/hn_spawn.h"
#include "runtime/stage/hn_timeline.h"
#include "runtime/world/hn_world.h"

namespace {
// The main layer's scroll controller as the timeline reads it.
HN_MAIN_SCROLL MainScroll(const HN_WORLD& world) {
    // Present and the other fields are set only when the main layer has a scroll controller;
    // otherwise the default-built value is returned.
    HN_MAIN_SCROLL main;
    const HN_SCROLL* s = world.MainLayer != nullptr ? world.MainLayer->pScroll : nullptr;
    if (s != nullptr) {
        main.Present = true;
        main.X = s->X;
        main.Y = s->Y;
        main.SpeedX = s->SpeedX;
        main.SpeedY = s->SpeedY;
    }
    return main;
}
}  // namespace

void HN_WORLD::RunTimeline() {
    // The snapshot is taken at each call, so in a step it holds the controller's values after
    // UpdateScrolls.
    HnRunTimeline(*this, MainScroll(*this));
}

void HN_WORLD::SpawnQueued() {
    HnSpawnQueued(*this, MainScroll(*this));
}

void HN_WORLD::ClearSpawnQueues() {
    for (HN_SPAWN*& entry : SpawnQueue) {
        HN_SPAWN* e = entry;
        // The slot is nulled before deleting, so the queue never points at a spawn that
        // HnDeleteSpawn is releasing.
        entry = nullptr;
        HnDeleteSpawn(*this, e);
    }
    for (HN_SPAWN*& entry : FormationQueue) {
        HN_SPAWN* e = entry;
        entry = nullptr;
        HnDeleteSpawn(*this, e);
    }
    // The queues are emptied only after every entry is deleted.
    SpawnQueue.Reset();
    FormationQueue.Reset();
}

void HN_WORLD::LeaveFormations(HN_OBJECT* object) {
    // A null object is ignored.
    if (object != nullptr) HnLeaveFormations(*this, *object, true);
}
