// The world's call sites into the background scroll controllers. Each does what is right while the subsystem
// is absent.
#include "project/kt_stage.h"
#include "runtime/hn_world.h"

void HN_WORLD::UpdateScrolls() {}
void HN_WORLD::CreateScroll(KT_STAGE_PRIO&, int32_t) {}
void HN_WORLD::DeleteScroll(KT_STAGE_PRIO& layer) {
    layer.pScroll = nullptr;
}
float HN_WORLD::LayerScrollX(const KT_STAGE_PRIO&) const {
    return 0.0f;
}
float HN_WORLD::LayerScrollY(const KT_STAGE_PRIO&) const {
    return 0.0f;
}
bool HN_WORLD::FreeScrollMapSize(int32_t&, int32_t&) const {
    return false;
}
