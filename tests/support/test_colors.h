// Opaque colours the pixel tests draw and expect, packed as the renderer packs them.
#pragma once

#include <cstdint>

#include "platform/render/color.h"

namespace tess::test {

inline constexpr uint32_t kBlack = plat::PackRGBA(0, 0, 0, 255);
inline constexpr uint32_t kWhite = plat::PackRGBA(255, 255, 255, 255);
inline constexpr uint32_t kRed = plat::PackRGBA(255, 0, 0, 255);

// Whether a packed pixel is black, whatever its alpha.
constexpr bool IsBlack(uint32_t p) {
    return (p & 0xFFFFFFu) == 0;
}

}  // namespace tess::test
