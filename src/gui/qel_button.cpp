// Push and group buttons: painting, group toggling and the Space key.
#include "gui/qel_button.h"

#include <vector>

#include "gui/qel_cursor.h"
#include "gui/qel_paint.h"
#include "platform/input/input.h"
#include "platform/input/vk_codes.h"
#include "platform/render/font.h"
#include "platform/render/renderer.h"
#include "platform/render/shapes.h"

namespace qel {

namespace {

plat::ColorF OpaqueRgbOf(uint32_t packed) {
    plat::ColorF c = PackedToColorF(packed);
    // Alpha is forced to 1, so the shadow and edge ignore any alpha in the packed colour.
    c.a = 1.0f;
    return c;
}

plat::RectF Shrink(const plat::RectF& r, float d) {
    // Insets every side by d: a 60x25 rect with d 1 becomes 58x23.
    return plat::RectF(r.x + d, r.y + d, r.w - 2 * d, r.h - 2 * d);
}

}  // namespace

BUTTON::BUTTON(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    SetClassName("BUTTON");
    Border = 1;
    Shadow = 0;
    TabStop = true;
    Focusable = true;
    pText = std::make_unique<plat::DrawableText>(GetFont(), std::u32string());
}

BUTTON::~BUTTON() = default;

void BUTTON::Paint() {
    if (!bShown || !Visible || Rect.w < 1 || Rect.h < 1) return;
    plat::Renderer* renderer = plat::Renderer::Current();
    if (!renderer) return;
    const bool hovered = HasState(STATE_HOVER);
    const bool pressed = HasState(STATE_PRESSED);
    const bool enabled = IsEnabled();
    const float radius = float(Radius);
    const POINT o = ScreenOrigin();
    plat::RectF r = ScreenRectF(*this);

    const plat::ColorF edge = OpaqueRgbOf(hovered ? HotShadowColor : ShadowColor);
    // The shadow shows when Shadow is 1, or while the pointer hovers an enabled button.
    if (Shadow == 1 || (hovered && enabled)) {
        plat::DrawRoundRectShadow(*renderer, plat::RoundRect(r, radius), plat::Vec2(0, 0), float(ShadowBlur),
                                  float(ShadowSpread), edge);
    }
    if (Border == 1) {
        plat::DrawRoundRectFrame(*renderer, plat::RoundRect(r, radius), 0.5f, 0.0f, edge);
        // Each layer painted, border then client, takes one pixel from r, so the face sits up to
        // two pixels inside the rect.
        r = Shrink(r, 1);
    }
    if (FrameStyle != 1) {
        PaintClient(r);
        r = Shrink(r, 1);
    }

    // A disabled button always uses the normal tones; pressed or checked takes priority over
    // hover.
    const TONES& tones =
        !enabled ? NormalColors
                 : ((pressed || Checked) ? PressedColors : (hovered ? HoverColors : NormalColors));
    if (FrameStyle != 0) plat::DrawRoundRect(*renderer, plat::RoundRect(r, radius), ToColorF(tones[1]));
    if (Gloss && enabled) {
        // Band height for Rect.h 25 with both insets applied: r.h is 21, so (21 - 2) - 12 gives 7.
        const plat::RectF band(r.x + 2, r.y + 2, r.w - 4, (r.h - 2) - float(Rect.h / 2));
        plat::DrawRoundRect(*renderer, plat::RoundRect(band, radius), ToColorF(tones[0]));
    }
    PaintFocus(plat::RectF(r.x + 1, r.y + 1, r.w - 2, r.h - 2));

    const int64_t cx = int64_t(o.x) + Rect.w / 2;
    const int64_t cy = int64_t(o.y) + Rect.h / 2;
    if (pText) {
        const plat::RectF b = pText->BoundingBox(plat::Vec2(0, 0));
        // Subtracting half the box and its offset centres the text on the button.
        const plat::Vec2 pos(float(cx) - (b.w * 0.5f + b.x), float(cy) - (b.h * 0.5f + b.y));
        const plat::ColorF color = enabled ? ToColorF(TextColor) : ToColorF(RGB{128, 128, 128});
        pText->Draw(*renderer, pos, plat::TextAnchor::TopLeft, color);
    }
    if (Glyph != 0 && pCursor) pCursor->Draw(*renderer, POINT{int32_t(cx), int32_t(cy)}, Glyph, enabled);
}

void BUTTON::OnClick() {
    // Only grouped buttons toggle. A checked one clears only when AllowUncheck is set; otherwise
    // it stays checked.
    if (Group == 0) return;
    if (Checked) {
        if (AllowUncheck) Checked = false;
        return;
    }
    const WEAKREF self(this);
    // Siblings are held as weak refs because SetChecked can destroy them or this button; the loop
    // stops as soon as this one is gone.
    std::vector<WEAKREF> group;
    if (pParent) {
        for (COMPONENT* c : pParent->Children) {
            auto* b = dynamic_cast<BUTTON*>(c);
            if (b && b->Group == Group) group.emplace_back(b);
        }
    } else {
        group.emplace_back(this);
    }
    for (const WEAKREF& ref : group) {
        if (auto* b = static_cast<BUTTON*>(ref.Get())) b->SetChecked(false);
        if (!self.Alive()) return;
    }
    // This button is checked after every same-group sibling, itself included, has been cleared.
    Checked = true;
}

void BUTTON::OnKeyDown() {
    if (!SpaceClicks || !plat::Input().WentDown(plat::vk::kSpace)) return;
    const WEAKREF self(this);
    // OnClick runs before EV_CLICK fires, so listeners see the updated group state. The click is
    // not fired if OnClick deleted the button.
    OnClick();
    if (self.Alive()) FireEvent(EV_CLICK);
}

}  // namespace qel
