// The world's call sites into the barrage emitters. Each does what is right while the subsystem is absent.
#include "runtime/hn_world.h"

void HN_WORLD::StepBarrages() {}
void HN_WORLD::RemoveBarrages(HN_OBJECT*) {}
void HN_WORLD::DeleteBarrages() {
    Barrages.Reset();
}
