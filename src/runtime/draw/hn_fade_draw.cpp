/*
 * Draws a flat, untextured rectangle with the given position and size, using the given colour and
 * an alpha clamped to 255. The HN_FADE overload passes the fade's rectangle, current alpha and
 * colour to the general one.
 */
#include "runtime/draw/hn_fade_draw.h"

#include <array>

#include "device/kt_device.h"
#include "runtime/world/hn_world.h"

void HnDrawFade(KT_DEVICE& device, int32_t x, int32_t y, int32_t w, int32_t h, int32_t alpha, uint32_t rgb) {
    if (alpha <= 0) return;
    const uint32_t a = alpha > 255 ? 255u : static_cast<uint32_t>(alpha);
    device.pTexture = nullptr;
    device.SetBlendMode(1);
    // 64-bit sums: a rectangle near the int32 limits still gives finite corners.
    const float left = static_cast<float>(x), top = static_cast<float>(y);
    const float right = static_cast<float>(int64_t(x) + w), bottom = static_cast<float>(int64_t(y) + h);
    std::array<KT_VERTEX, 4> strip{};
    const float xs[4] = {left, left, right, right};
    const float ys[4] = {top, bottom, top, bottom};
    for (size_t k = 0; k < 4; ++k) {
        strip[k].x = xs[k];
        strip[k].y = ys[k];
        strip[k].rhw = 1.0f;
        // The alpha goes in the top byte and any top byte of rgb is dropped, so alpha 128 with rgb
        // 0x102030 gives 0x80102030.
        strip[k].diffuse = (a << 24) | (rgb & 0x00FFFFFFu);
        strip[k].specular = 0;
    }
    // The four vertices are in the order top-left, bottom-left, top-right, bottom-right, and
    // primitive kind 0 draws them as two triangles.
    device.DrawPrimitives(0, 2, strip);
}

void HnDrawFade(KT_DEVICE& device, const HN_FADE& fade) {
    HnDrawFade(device, fade.x, fade.y, fade.w, fade.h, fade.current, fade.color);
}
