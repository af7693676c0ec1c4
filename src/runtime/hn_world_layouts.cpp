// The world's call sites into the HUD layouts. Each does what is right while the subsystem is absent.
#include "runtime/hn_world.h"

void HN_WORLD::UpdateLayouts() {}
HN_LAYOUT* HN_WORLD::CreateLayout(KT_LAYOUT*) {
    return nullptr;
}
void HN_WORLD::DeleteLayout(HN_LAYOUT*) {}
