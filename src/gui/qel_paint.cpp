// How a component draws itself: scissor, drop shadow, border, face with bevels, focus frame.
#include "gui/qel_paint.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/qel_component.h"
#include "platform/render/shapes.h"

namespace qel {

namespace {

int ScaleToInt(int64_t v, double scale) {
    const double d = std::trunc(double(v) * scale);
    // d == d is false only for NaN, and converting NaN to int is undefined.
    if (!(d == d)) return 0;  // NaN
    return static_cast<int>(
        std::clamp(d, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

}  // namespace

plat::ColorF ToColorF(const RGB& c) {
    return plat::ColorF(float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, 1.0f);
}

plat::ColorF PackedToColorF(uint32_t packed) {
    // Example: 0x0000FF80 gives red 1.0 (bits 8-15 are 0xFF), green and blue 0, and alpha 0x80/255
    // ≈ 0.5.
    return plat::ColorF(float((packed >> 8) & 0xFFu) / 255.0f, float((packed >> 16) & 0xFFu) / 255.0f,
                        float((packed >> 24) & 0xFFu) / 255.0f, float(packed & 0xFFu) / 255.0f);
}

plat::RectF ScreenRectF(const COMPONENT& c) {
    const POINT o = c.ScreenOrigin();
    return plat::RectF(float(o.x), float(o.y), float(c.Rect.w), float(c.Rect.h));
}

void DrawBevelRing(plat::Renderer& renderer, const plat::RectF& r, float q, const plat::ColorF& topLeft,
                   const plat::ColorF& bottomRight) {
    const float x = r.x, y = r.y, w = r.w, h = r.h;
    using plat::Vec2;
    // Each trapezoid runs from the outer corners to the inner corners inset by q. The pieces meet
    // on the corner diagonals, so the lighter and darker sides join with mitred corners.
    plat::DrawQuad(renderer,
                   plat::Quad{{Vec2(x, y), Vec2(x + w, y), Vec2(x + w - q, y + q), Vec2(x + q, y + q)}},
                   topLeft);
    plat::DrawQuad(renderer,
                   plat::Quad{{Vec2(x, y), Vec2(x + q, y + q), Vec2(x + q, y + h - q), Vec2(x, y + h)}},
                   topLeft);
    plat::DrawQuad(
        renderer,
        plat::Quad{{Vec2(x + w - q, y + q), Vec2(x + w, y), Vec2(x + w, y + h), Vec2(x + w - q, y + h - q)}},
        bottomRight);
    plat::DrawQuad(
        renderer,
        plat::Quad{{Vec2(x + q, y + h - q), Vec2(x + w - q, y + h - q), Vec2(x + w, y + h), Vec2(x, y + h)}},
        bottomRight);
}

plat::ScissorRect ScaledScissor(int64_t x, int64_t y, int64_t w, int64_t h, double scale) {
    // This also rejects NaN, because every comparison with NaN is false.
    if (!(scale > 0.0) || !std::isfinite(scale)) scale = 1.0;
    plat::ScissorRect s;
    s.x = ScaleToInt(x, scale);
    s.y = ScaleToInt(y, scale);
    // Only the sizes are clamped at 0; positions may stay negative.
    s.w = std::max(0, ScaleToInt(w, scale));
    s.h = std::max(0, ScaleToInt(h, scale));
    return s;
}

void COMPONENT::SetScissor() {
    plat::Renderer* renderer = plat::Renderer::Current();
    if (!renderer) return;
    const COMPONENT* root = Root();
    const double scale = root->GuiScale();
    // ClipMode 0 ignores ClipRect and clips to the root's client area. Every other mode uses
    // ClipRect relative to this component's own screen origin.
    if (ClipMode == 0) {
        // The whole client area of the desktop.
        const POINT o = root->ScreenOrigin();
        const RECT& c = root->ClientRect;
        // The origin and offset are summed in int64, so two large int32 values cannot overflow
        // before scaling.
        renderer->SetScissor(ScaledScissor(int64_t(o.x) + c.x, int64_t(o.y) + c.y, c.w, c.h, scale));
        return;
    }
    const POINT o = ScreenOrigin();
    renderer->SetScissor(
        ScaledScissor(int64_t(o.x) + ClipRect.x, int64_t(o.y) + ClipRect.y, ClipRect.w, ClipRect.h, scale));
}

void COMPONENT::SetClientScissor() {
    plat::Renderer* renderer = plat::Renderer::Current();
    if (!renderer) return;
    // Intersects ClipRect with ClientRect, both in component coordinates. ClipRect {0,0,100,50}
    // and ClientRect {2,2,90,40} give {2,2,98,48} after the left and top trims, then {2,2,90,40}
    // after the right and bottom ones. Disjoint rectangles leave a negative size, which
    // ScaledScissor turns into 0.
    int64_t rx = ClipRect.x, ry = ClipRect.y, rw = ClipRect.w, rh = ClipRect.h;
    const RECT& c = ClientRect;
    if (rx < c.x) {
        rw -= int64_t(c.x) - rx;
        rx = c.x;
    }
    if (ry < c.y) {
        rh -= int64_t(c.y) - ry;
        ry = c.y;
    }
    if (int64_t(c.x) + c.w < rx + rw) rw = int64_t(c.x) + c.w - rx;
    if (int64_t(c.y) + c.h < ry + rh) rh = int64_t(c.y) + c.h - ry;
    const POINT o = ScreenOrigin();
    renderer->SetScissor(ScaledScissor(rx + o.x, ry + o.y, rw, rh, Root()->GuiScale()));
}

void COMPONENT::Paint() {
    // This is the same visibility test Proc uses before firing EV_PAINT.
    if (!bShown || !Visible || Rect.w <= 0 || Rect.h <= 0) return;
    plat::Renderer* renderer = plat::Renderer::Current();
    if (!renderer) return;
    plat::RectF r = ScreenRectF(*this);
    if (Shadow == 1) {
        // The hover state swaps in the hot shadow colour; both are packed 0xBBGGRRAA values.
        const uint32_t color = HasState(STATE_HOVER) ? HotShadowColor : ShadowColor;
        plat::DrawRectShadow(*renderer, r, plat::Vec2(0, 0), float(ShadowBlur), float(ShadowSpread),
                             PackedToColorF(color));
    }
    if (Border == 1) {
        plat::DrawRectFrame(*renderer, r, 1.0f, 0.0f, ToColorF(BorderColor));
        // A one-pixel border shrinks the face by one pixel on every side before PaintClient draws
        // it.
        r = plat::RectF(r.x + 1, r.y + 1, r.w - 2, r.h - 2);
    }
    PaintClient(r);
}

void COMPONENT::PaintClient(const plat::RectF& rect) {
    plat::Renderer* renderer = plat::Renderer::Current();
    if (!renderer) return;
    const plat::ColorF light = ToColorF(BevelColors[0]);
    const plat::ColorF dark = ToColorF(BevelColors[2]);
    const float q = float(GetBevelWidth());
    const int32_t style = GetFrameStyle();
    plat::RectF r = rect;
    auto inset = [&](const plat::RectF& a) {
        return plat::RectF(a.x + q, a.y + q, a.w - 2 * q, a.h - 2 * q);
    };

    // Styles 3 and 4 get a raised outer ring (light top-left), styles 2 and 5 a sunken one. Both
    // then shrink the face by q on each side. Style 0 draws nothing, and any other non-zero style
    // only fills the face.
    if (style == 3 || style == 4) {
        DrawBevelRing(*renderer, r, q, light, dark);
        r = inset(r);
    } else if (style == 2 || style == 5) {
        DrawBevelRing(*renderer, r, q, dark, light);
        r = inset(r);
    }
    if (style != 0) plat::DrawRect(*renderer, r, ToColorF(NormalColors[1]));
    // Styles 4 and 5 draw a second ring with the opposite lighting, one bevel further in, over the
    // already filled face.
    if (style == 4) DrawBevelRing(*renderer, inset(r), q, dark, light);
    if (style == 5) DrawBevelRing(*renderer, inset(r), q, light, dark);
}

void COMPONENT::PaintFocus(const plat::RectF& rect) {
    const COMPONENT* form = FindForm(true);
    // The frame appears only on the focused control of an active form.
    if (!form || !form->FormIsActive() || !bFocus) return;
    plat::Renderer* renderer = plat::Renderer::Current();
    if (!renderer) return;
    const float t = float(Life.ElapsedMillis());
    // The last style value follows the component's age at 0.005 per millisecond, so it grows by 5
    // each second.
    const plat::LineStyle style{true, false, true, true, t * 0.005f};
    const plat::ColorF color = ToColorF(kFocusColor);
    // Half a pixel outside the rectangle on every side, so the 1.5-wide lines sit on the edge
    // rather than inside the face.
    const float x0 = rect.x - 0.5f, y0 = rect.y - 0.5f;
    const float x1 = rect.x + rect.w + 0.5f, y1 = rect.y + rect.h + 0.5f;
    plat::DrawLine(*renderer, plat::Line(x0, y0, x1, y0), 1.5f, color, style);
    plat::DrawLine(*renderer, plat::Line(x1, y0, x1, y1), 1.5f, color, style);
    plat::DrawLine(*renderer, plat::Line(x1, y1, x0, y1), 1.5f, color, style);
    plat::DrawLine(*renderer, plat::Line(x0, y1, x0, y0), 1.5f, color, style);
}

}  // namespace qel
