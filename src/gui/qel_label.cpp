// Labels: anchored text, optional face, auto-size from the text.
#include "gui/qel_label.h"

#include <algorithm>
#include <limits>

#include "gui/qel_paint.h"
#include "gui/qel_text.h"
#include "platform/render/font.h"
#include "platform/render/renderer.h"
#include "platform/render/shapes.h"

namespace qel {

namespace {

struct ANCHOR_POINT {
    int64_t x, y;
    plat::TextAnchor anchor;
};

// Maps an alignment to a point on the rectangle's edges or middle and the anchor the text is drawn
// from; values outside 1..8 fall back to top left. Example: alignment 4 with x 10, y 20, w 101, h
// 30 gives (60, 35) Center, with the halves truncated by integer division.
ANCHOR_POINT AnchorFor(int32_t alignment, int64_t x, int64_t y, int64_t w, int64_t h) {
    switch (alignment) {
        case 1:
            return {x + w / 2, y, plat::TextAnchor::TopCenter};
        case 2:
            return {x + w, y, plat::TextAnchor::TopRight};
        case 3:
            return {x, y + h / 2, plat::TextAnchor::LeftCenter};
        case 4:
            return {x + w / 2, y + h / 2, plat::TextAnchor::Center};
        case 5:
            return {x + w, y + h / 2, plat::TextAnchor::RightCenter};
        case 6:
            return {x, y + h, plat::TextAnchor::BottomLeft};
        case 7:
            return {x + w / 2, y + h, plat::TextAnchor::BottomCenter};
        case 8:
            return {x + w, y + h, plat::TextAnchor::BottomRight};
        default:
            return {x, y, plat::TextAnchor::TopLeft};
    }
}

}  // namespace

LABEL::LABEL(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    SetClassName("LABEL");
    Border = 0;
    Margin = EDGES{2, 2, 0, 0};
    pText = std::make_unique<plat::DrawableText>(GetFont(), std::u32string());
}

LABEL::~LABEL() = default;

void LABEL::ApplyAutoWidth(int64_t width) {
    // Pads and margins are free fields; a width outside 0..INT32_MAX is cut to it.
    const auto w = int32_t(std::clamp<int64_t>(width, 0, std::numeric_limits<int32_t>::max()));
    // Both rectangles take the width, so DesignRect agrees with Rect.
    Rect = DesignRect = RECT{Rect.x, Rect.y, w, Rect.h};
}

void LABEL::SetText(const std::u32string& text) {
    Text = text;
    if (pText) pText->SetText(text);
    if (AutoSize) {
        // The parts are summed in 64 bits before clamping. Example: margins 2 and 2, AutoSizePad 1
        // and a text 40 pixels wide give 2 + 2 + 2 + 40 = 46.
        ApplyAutoWidth(int64_t(Margin.left) + Margin.right + 2 * int64_t(AutoSizePad) +
                       TextWidth(Text, GetFont()));
    }
}

void LABEL::Paint() {
    if (!bShown || !Visible || Rect.w < 1 || Rect.h < 1) return;
    plat::Renderer* renderer = plat::Renderer::Current();
    if (!renderer) return;
    const POINT o = ScreenOrigin();
    plat::RectF r = ScreenRectF(*this);
    // Draws a one-pixel frame in ShadowColor, then shrinks the face and the focus rectangle by one
    // pixel on each side inside it.
    if (Border == 1) {
        plat::DrawRectFrame(*renderer, r, 1.0f, 0.0f, PackedToColorF(ShadowColor));
        r = plat::RectF(r.x + 1, r.y + 1, r.w - 2, r.h - 2);
    }
    if (!Transparent) PaintClient(r);
    if (pText) {
        // The anchor is taken from the full Rect at the screen origin, not from the shrunk face,
        // so a border does not shift the text.
        const ANCHOR_POINT a = AnchorFor(Alignment, o.x, o.y, Rect.w, Rect.h);
        const plat::Vec2 pos(float(a.x + TextOffset.x), float(a.y + TextOffset.y));
        const plat::ColorF color = IsEnabled() ? ToColorF(RGB{0, 0, 0}) : ToColorF(RGB{128, 128, 128});
        pText->Draw(*renderer, pos, a.anchor, color);
    }
    // Inset one more pixel inside the face rectangle.
    PaintFocus(plat::RectF(r.x + 1, r.y + 1, r.w - 2, r.h - 2));
}

}  // namespace qel
