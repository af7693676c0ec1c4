#include "runtime/stage/hn_scroll.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "project/kt_scroll.h"
#include "project/kt_stage.h"
#include "runtime/world/hn_ramp.h"
#include "runtime/world/hn_world.h"

namespace {

float Mix(float from, float to, float u) {
    return (1.0f - u) * from + u * to;
}

}  // namespace

std::array<float, 4> HnScrollColorChannels(uint32_t argb) {
    std::array<float, 4> out{};
    for (size_t i = 0; i < 4; ++i) out[i] = static_cast<float>((argb >> (8 * i)) & 0xFFu) / 255.0f;
    return out;
}

uint32_t HnScrollColorArgb(const std::array<float, 4>& channels) {
    uint32_t out = 0;
    for (size_t i = 0; i < 4; ++i) {
        const float c = channels[i];
        // NaN fails both comparisons and gives 0; the product is at most 255, so the cast is defined.
        const float v = c > 0.0f ? std::min(c, 1.0f) : 0.0f;
        out |= static_cast<uint32_t>(v * 255.0f) << (8 * i);
    }
    return out;
}

HN_SCROLL::HN_SCROLL(HN_WORLD* world, KT_STAGE_PRIO* layer, KT_SCROLL* map, int32_t startFrame)
    : World(world), Map(map), Layer(layer) {
    if (layer == nullptr) return;
    StartX = static_cast<float>(layer->INITPOSX);
    StartY = static_cast<float>(layer->INITPOSY);
    SpeedX = static_cast<float>(layer->SCROLLSPDX) * 0.01f;
    SpeedY = static_cast<float>(layer->SCROLLSPDY) * 0.01f;
    X = StartX - static_cast<float>(startFrame) * SpeedX;
    Y = StartY - static_cast<float>(startFrame) * SpeedY;
    Color = layer->DRAWCOLOR;
    Z = layer->TileZ;
    Visible = 1;
    HitSwitch = layer->HITMY;
}

bool HN_SCROLL::HeldByTimeStop() const {
    return World != nullptr && World->TimeStop != 0 && !(Layer != nullptr && Layer->IGNORETIMESTOP);
}

void HN_SCROLL::Update() {
    // 1. A move that ended with stop-at-end stops the layer.
    if (!MoveActive && MoveStopAtEnd) {
        SpeedX = SpeedY = 0.0f;
        MoveStopAtEnd = 0;
    }
    // 2. Speed change.
    if (SpeedActive) {
        RampAdvance(SpeedCounter);
        const float u = RampProgress(SpeedCounter, SpeedFrames);
        SpeedX = Mix(SpeedStartX, SpeedTargetX, u);
        SpeedY = Mix(SpeedStartY, SpeedTargetY, u);
        if (SpeedCounter >= SpeedFrames) SpeedActive = 0;
    }
    // 3. Colour change.
    if (ColorActive) {
        RampAdvance(ColorCounter);
        const float u = RampProgress(ColorCounter, ColorFrames);
        std::array<float, 4> channels{};
        for (size_t i = 0; i < 4; ++i) channels[i] = Mix(ColorStart[i], ColorTarget[i], u);
        Color = HnScrollColorArgb(channels);
        if (ColorCounter >= ColorFrames) ColorActive = 0;
    }
    // 4. Move.
    if (MoveActive) Ease();
    // 5. Scroll, unless the time stop holds this layer.
    if (!HeldByTimeStop()) {
        X -= SpeedX;
        Y -= SpeedY;
    }
}

void HN_SCROLL::Ease() {
    RampAdvance(MoveCounter);
    if (MoveEased) {
        const float c = HnEase(MoveEasing, RampProgress(MoveCounter, MoveFrames));
        // The speed that makes this step's scroll land the position on the eased point.
        SpeedX = X - Mix(MoveStartX, MoveTargetX, c);
        SpeedY = Y - Mix(MoveStartY, MoveTargetY, c);
    }
    if (MoveCounter >= MoveFrames) MoveActive = 0;
}

void HN_SCROLL::StartSpeedChange(float targetX, float targetY, int32_t frames) {
    // The move it ends did not reach its end, so its stop-at-end does not apply either.
    MoveActive = 0;
    MoveStopAtEnd = 0;
    SpeedCounter = 0;
    SpeedFrames = frames;
    SpeedStartX = SpeedX;
    SpeedStartY = SpeedY;
    SpeedTargetX = targetX;
    SpeedTargetY = targetY;
    if (frames <= 0) {
        SpeedX = targetX;
        SpeedY = targetY;
        SpeedActive = 0;
        return;
    }
    SpeedActive = 1;
}

void HN_SCROLL::StartColorChange(uint32_t argb, int32_t frames) {
    ColorCounter = 0;
    ColorFrames = frames;
    ColorStart = HnScrollColorChannels(Color);
    ColorTarget = HnScrollColorChannels(argb);
    if (frames <= 0) {
        Color = argb;
        ColorActive = 0;
        return;
    }
    ColorActive = 1;
}

void HN_SCROLL::StartEasedMove(int32_t easing, float targetX, float targetY, int32_t frames, bool stopAtEnd) {
    SpeedActive = 0;
    SpeedX = SpeedY = 0.0f;
    MoveEased = 1;
    MoveEasing = easing;
    MoveStopAtEnd = stopAtEnd ? 1 : 0;
    MoveCounter = 0;
    MoveFrames = frames;
    MoveStartX = X;
    MoveStartY = Y;
    MoveTargetX = targetX;
    MoveTargetY = targetY;
    if (frames <= 0) {
        X = targetX;
        Y = targetY;
        MoveActive = 0;
        return;
    }
    MoveActive = 1;
}

void HN_SCROLL::StartForcedMove(float speedX, float speedY, int32_t frames, bool stopAtEnd) {
    SpeedActive = 0;
    SpeedX = speedX;
    SpeedY = speedY;
    MoveEased = 0;
    MoveEasing = 0;
    MoveStopAtEnd = stopAtEnd ? 1 : 0;
    MoveCounter = 0;
    MoveFrames = frames;
    MoveStartX = MoveTargetX = X;
    MoveStartY = MoveTargetY = Y;
    MoveActive = frames > 0 ? 1 : 0;
}

namespace {

// trunc(v) when it fits 32 bits; false for NaN, infinities and larger values.
bool Truncate(float v, int64_t& out) {
    if (!std::isfinite(v) || std::fabs(v) >= 2147483648.0f) return false;
    out = static_cast<int64_t>(v);
    return true;
}

// A negative map coordinate wraps by whole map sides until it is 0 or more (one modulo, not a loop).
int64_t WrapNegative(int64_t v, int64_t side) {
    if (v >= 0) return v;
    const int64_t r = v % side;
    return r == 0 ? 0 : r + side;
}

}  // namespace

HN_TILE_HIT HN_SCROLL::HitAt(float x, float y) const {
    HN_TILE_HIT hit;
    if (Map == nullptr || Layer == nullptr) return hit;
    const KT_SCROLL& map = *Map;
    if (map.TIPSIZEX <= 0 || map.TIPSIZEY <= 0 || map.SIZEX <= 0 || map.SIZEY <= 0) return hit;
    int64_t px = 0, py = 0, sx = 0, sy = 0;
    if (!Truncate(x, px) || !Truncate(y, py) || !Truncate(X, sx) || !Truncate(Y, sy)) return hit;
    const int64_t tw = map.TIPSIZEX, th = map.TIPSIZEY;
    const int64_t mx = WrapNegative(px + sx, int64_t(map.SIZEX) * tw);
    const int64_t my = WrapNegative(py + sy, int64_t(map.SIZEY) * th);
    const int64_t tx = mx / tw, ty = my / th;
    if (tx >= map.SIZEX || ty >= map.SIZEY) return hit;
    // The map's own lookup checks the stored size; the index is checked against the stored tiles too.
    const int64_t index = map.TileIndex(static_cast<int32_t>(tx), static_cast<int32_t>(ty));
    if (index < 0 || index >= static_cast<int64_t>(map.TIPDATA.size())) return hit;
    hit.Found = true;
    hit.Tile = map.TIPDATA[static_cast<size_t>(index)];
    hit.Column = static_cast<int32_t>((mx % tw) * 8 / tw);
    hit.Row = static_cast<int32_t>((my % th) * 8 / th);
    return hit;
}
