// Colour formats and drawing helpers of component painting. The COMPONENT paint operations themselves
// (SetScissor, SetClientScissor, Paint, PaintClient, PaintFocus) live in qel_paint.cpp.
#pragma once

#include <cstdint>

#include "gui/qel_types.h"
#include "platform/render/color.h"
#include "platform/render/renderer.h"
#include "platform/render/shape_types.h"

namespace qel {

class COMPONENT;

// An RGB colour drawn with alpha 1 (each byte v becomes v / 255).
plat::ColorF ToColorF(const RGB& c);
// A packed colour read as 0xBBGGRRAA: red bits 8-15, green 16-23, blue 24-31, alpha 0-7.
plat::ColorF PackedToColorF(uint32_t packed);

// The component's rectangle on screen (origin summed up the parent chain, Rect's size).
plat::RectF ScreenRectF(const COMPONENT& c);

// A ring of width q just inside the edge of `r`, drawn as four trapezoids: top and left in `topLeft`,
// right and bottom in `bottomRight`.
void DrawBevelRing(plat::Renderer& renderer, const plat::RectF& r, float q, const plat::ColorF& topLeft,
                   const plat::ColorF& bottomRight);

// A GUI rectangle scaled by `scale` and truncated towards zero, negative sizes taken as 0. A scale that
// is not a positive finite number counts as 1.
plat::ScissorRect ScaledScissor(int64_t x, int64_t y, int64_t w, int64_t h, double scale);

// Colour of the focus frame's dots.
inline constexpr RGB kFocusColor{32, 128, 240};

}  // namespace qel
