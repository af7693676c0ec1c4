// The world's call sites into the HUD layouts. Each does what is right while the subsystem is absent.
#include "runtime/hn_world.h"

void HN_WORLD::UpdateLayouts() {}
HN_LAYOUT* HN_WORLD::CreateLayout(KT_LAYOUT*) {
    return nullptr;
}
void HN_WORLD::DeleteLayout(HN_LAYOUT*) {}
bool HN_WORLD::StartNameEntry(int32_t) {
    return false;
}
bool HN_WORLD::NameEntryActive() const {
    return false;
}
int32_t HN_WORLD::RankCursor() const {
    return -1;
}
const KT_LAYOUT_RANKING* HN_WORLD::FirstRankingPart() const {
    return nullptr;
}
