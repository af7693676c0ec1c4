// Panels: the component look with an optional centred text.
#include "gui/qel_panel.h"

#include "gui/qel_paint.h"
#include "platform/render/font.h"
#include "platform/render/renderer.h"

namespace qel {

PANEL::PANEL(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    SetClassName("PANEL");
    pText = std::make_unique<plat::DrawableText>(GetFont(), std::u32string());
}

PANEL::~PANEL() = default;

void PANEL::Paint() {
    // The base look is painted first, so the text lands on top of the face.
    COMPONENT::Paint();
    if (!bShown || !Visible || Rect.w < 1 || Rect.h < 1 || !pText || Text.empty()) return;
    plat::Renderer* renderer = plat::Renderer::Current();
    if (!renderer) return;
    const POINT o = ScreenOrigin();
    const int64_t cx = int64_t(o.x) + Rect.w / 2;
    const int64_t cy = int64_t(o.y) + Rect.h / 2;
    const plat::RectF b = pText->BoundingBox(plat::Vec2(0, 0));
    // Subtracting half the box and its offset centres the glyphs. A box with x 1 and w 40 at cx
    // 100 gives pos.x 79, so the ink spans 80 to 120 around 100.
    const plat::Vec2 pos(float(cx) - (b.w * 0.5f + b.x), float(cy) - (b.h * 0.5f + b.y));
    // Text is black when enabled and grey when disabled.
    const plat::ColorF color = IsEnabled() ? ToColorF(RGB{0, 0, 0}) : ToColorF(RGB{128, 128, 128});
    pText->Draw(*renderer, pos, plat::TextAnchor::TopLeft, color);
}

}  // namespace qel
