// The fade rectangle: an untextured quad in the fade's colour at its current alpha.
#pragma once

#include <cstdint>

class KT_DEVICE;
struct HN_FADE;

// Nothing when the current alpha is 0 or less; alpha above 255 is drawn as 255. Blend kind 1, no texture.
void HnDrawFade(KT_DEVICE& device, int32_t x, int32_t y, int32_t w, int32_t h, int32_t alpha, uint32_t rgb);
void HnDrawFade(KT_DEVICE& device, const HN_FADE& fade);
