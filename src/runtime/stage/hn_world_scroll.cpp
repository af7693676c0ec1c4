// The world's background scroll controllers: one per tile-map layer of the running stage, owned through
// HN_WORLD::Scrolls and linked both ways with its layer.
#include <algorithm>
#include <cstdint>

#include "project/kt_scroll.h"
#include "project/kt_stage.h"
#include "runtime/stage/hn_scroll.h"
#include "runtime/world/hn_world.h"

namespace {

// Removes every occurrence of `s`, keeping the order of the rest.
void RemoveFrom(KT_ARRAY<HN_SCROLL*>& list, const HN_SCROLL* s) {
    int32_t n = 0;
    for (int32_t i = 0; i < list.Count; ++i)
        if (list[i] != s) list[n++] = list[i];
    list.Count = n;
}

// A map side in pixels (tiles x tile size), within 0..INT32_MAX.
int32_t PixelSide(int32_t tiles, int32_t tileSize) {
    const int64_t v = static_cast<int64_t>(tiles) * tileSize;
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

}  // namespace

void HN_WORLD::UpdateScrolls() {
    for (int32_t i = 0; i < Scrolls.Count; ++i)
        if (HN_SCROLL* s = Scrolls[i]; s != nullptr) s->Update();
}

void HN_WORLD::CreateScroll(KT_STAGE_PRIO& layer, int32_t startFrame) {
    // A layer that still has a controller (a stage started twice without an end) gets a fresh one.
    if (layer.pScroll != nullptr) DeleteScroll(layer);
    auto* map = layer.SCROLLGUID.As<KT_SCROLL>();
    if (layer.KIND != 0 || map == nullptr) return;
    layer.pScroll = new HN_SCROLL(this, &layer, map, startFrame);
}

void HN_WORLD::DeleteScroll(KT_STAGE_PRIO& layer) {
    HN_SCROLL* s = layer.pScroll;
    if (s == nullptr) return;
    // No list keeps a pointer to a deleted controller.
    RemoveFrom(Scrolls, s);
    RemoveFrom(HitMaps, s);
    layer.pScroll = nullptr;
    delete s;
}

// The map's picture moves on screen by the speed the controller subtracted from its position, so a
// character following the background moves by the same amount; nothing while the time stop holds it.
float HN_WORLD::LayerScrollX(const KT_STAGE_PRIO& layer) const {
    const HN_SCROLL* s = layer.pScroll;
    if (s == nullptr || (TimeStop && !layer.IGNORETIMESTOP)) return 0.0f;
    return s->SpeedX;
}

float HN_WORLD::LayerScrollY(const KT_STAGE_PRIO& layer) const {
    const HN_SCROLL* s = layer.pScroll;
    if (s == nullptr || (TimeStop && !layer.IGNORETIMESTOP)) return 0.0f;
    return s->SpeedY;
}

bool HN_WORLD::FreeScrollMapSize(int32_t& width, int32_t& height) const {
    if (MainLayer == nullptr || MainLayer->pScroll == nullptr || MainLayer->pScroll->Map == nullptr)
        return false;
    const KT_SCROLL& map = *MainLayer->pScroll->Map;
    width = PixelSide(map.SIZEX, map.TIPSIZEX);
    height = PixelSide(map.SIZEY, map.TIPSIZEY);
    return true;
}
