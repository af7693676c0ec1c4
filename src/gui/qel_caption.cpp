// Title bar painting and the hand-over of mouse handlers to the form.
#include "gui/qel_caption.h"

#include "gui/qel_paint.h"
#include "platform/render/font.h"
#include "platform/render/renderer.h"
#include "platform/render/shapes.h"

namespace qel {

// The title starts from whatever Text holds at construction; later titles reach the drawn text
// only when pText is given the same string.
CAPTION::CAPTION(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    SetClassName("CAPTION");
    pText = std::make_unique<plat::DrawableText>(GetFont(), Text);
}

CAPTION::~CAPTION() = default;

void CAPTION::Paint() {
    // NormalColors is left untouched on a hidden or empty caption, so the tones can lag behind the
    // form's state until it paints again.
    if (!bShown || !Visible || Rect.w <= 0 || Rect.h < 1) return;
    const COMPONENT* form = FindForm(false);
    NormalColors = (form && form->FormIsActive()) ? ActiveColors : InactiveColors;
    plat::Renderer* renderer = plat::Renderer::Current();
    if (!renderer) return;
    const POINT o = ScreenOrigin();
    const plat::RectF r = ScreenRectF(*this);
    plat::DrawRectGradientV(*renderer, r, ToColorF(NormalColors[0]), ToColorF(NormalColors[1]));
    if (pText) {
        const plat::RectF b = pText->BoundingBox(plat::Vec2(0, 0));
        // The text starts 4 pixels into the client area. Its box is centred on the mid-height:
        // with Rect.h 20, b.h 10 and b.y -8, pos.y is o.y + 13 and the box spans o.y + 5 to o.y +
        // 15.
        const plat::Vec2 pos(float(int64_t(o.x) + ClientRect.x + 4),
                             float(int64_t(o.y) + Rect.h / 2) - (b.h * 0.5f + b.y));
        const plat::ColorF color = IsEnabled() ? ToColorF(RGB{0, 0, 0}) : ToColorF(RGB{128, 128, 128});
        pText->Draw(*renderer, pos, plat::TextAnchor::TopLeft, color);
    }
}

// The parent's own handler runs and reads the input itself; without a parent the press is dropped.
void CAPTION::OnButtonDown() {
    if (pParent) pParent->OnButtonDown();
}

void CAPTION::OnMouseTick() {
    if (pParent) pParent->OnMouseTick();
}

void CAPTION::OnButtonUp() {
    if (pParent) pParent->OnButtonUp();
}

}  // namespace qel
