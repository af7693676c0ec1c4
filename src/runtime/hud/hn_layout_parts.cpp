// The run-time parts with a state of their own: the sprite part with its animation cursor and the gauge
// part with its value, its two animation cursors and its cut quads.
#include "runtime/hud/hn_layout_parts.h"

#include <algorithm>
#include <array>

#include "device/kt_device.h"
#include "project/kt_layout.h"
#include "project/kt_player.h"
#include "project/kt_sprite.h"
#include "runtime/hud/hn_layout.h"
#include "runtime/object/hn_object.h"
#include "runtime/player/hn_hud_player.h"
#include "runtime/world/hn_numbers.h"

namespace {

void Lerp(float& moving, float from, float to, float t) {
    // The ends are taken by value, so `moving` may be one of them without being changed while it
    // is read.
    moving = from + (to - from) * t;
}

// Position and texture coordinates of `moving` become from + (to - from) x t (either end may be `moving`).
void LerpCorner(KT_VERTEX& moving, const KT_VERTEX& from, const KT_VERTEX& to, float t) {
    Lerp(moving.x, from.x, to.x, t);
    Lerp(moving.y, from.y, to.y, t);
    Lerp(moving.u, from.u, to.u, t);
    Lerp(moving.v, from.v, to.v, t);
}

}  // namespace

// Kind is a copy of INDEX taken here and is not updated if the record changes later.
HN_LAYOUT_PARTS::HN_LAYOUT_PARTS(HN_LAYOUT& layout, KT_LAYOUT_PARTS& record)
    : Layout(&layout), Kind(record.INDEX), Record(&record) {}

// ---- Sprite part ----

void HN_LAYOUT_SPRITE::Init() {
    // A part whose INDEX says SPRITE but whose record is of another class keeps a null Sprite, so
    // its Update and Draw do nothing.
    Sprite = Record != nullptr && Record->ClassIndex() == KT_LAYOUT_PARTS::SPRITE
                 ? static_cast<KT_LAYOUT_SPRITE*>(Record)
                 : nullptr;
    Pattern = 0;
}

void HN_LAYOUT_SPRITE::Update() {
    if (Sprite == nullptr) return;
    // Anim.Step writes the 1-based pattern number into Pattern; the sprite lookup is repeated
    // every step, so a changed reference takes effect at once.
    Anim.Step(Sprite->SPRITEGUID.As<KT_SPRITE>(), Sprite->PTNNO, Pattern);
}

void HN_LAYOUT_SPRITE::Draw(KT_DEVICE& device) {
    if (Sprite == nullptr || Pattern <= 0) return;
    const KT_SPRITE* sprite = Sprite->SPRITEGUID.As<KT_SPRITE>();
    if (sprite == nullptr) return;
    HN_SPRITE_DRAW draw;
    draw.pSprite = sprite;
    // Pattern is 1-based (0 means none), while the drawer indexes from 0.
    draw.patternIndex = Pattern - 1;
    draw.x = Sprite->RECTX;
    draw.y = Sprite->RECTY;
    draw.z = kHudZ;
    // Degrees become 65536 steps per turn, for example 90 becomes 16384; the 64-bit product cannot
    // overflow before it is saturated.
    draw.angle = SaturateToInt32(static_cast<int64_t>(Sprite->ANGLE) * 65536 / 360);
    // A percentage becomes 16.16 fixed point: ZOOM 150 gives 98304, and 100 gives 65536
    // (unscaled).
    draw.scale = SaturateToInt32(static_cast<int64_t>(Sprite->ZOOM) * 65536 / 100);
    draw.blend = 0;
    draw.color = Sprite->COLOR;
    draw.addColor = 0;
    draw.Draw(device);
}

// ---- Gauge part ----

void HN_LAYOUT_GAUGE::Init() {
    Gauge = Record != nullptr && Record->ClassIndex() == KT_LAYOUT_PARTS::GAUGE
                ? static_cast<KT_LAYOUT_GAUGE*>(Record)
                : nullptr;
    FillPattern = FramePattern = 0;
    Shown = false;
}

void HN_LAYOUT_GAUGE::Update() {
    // Cleared first, so every early return or missing source hides the gauge for this step.
    Shown = false;
    if (Gauge == nullptr) return;
    Value = 0;
    const HN_HUD_PLAYER* p = Layout->FirstPlayer();
    const int32_t n = Gauge->GAUGENO;
    if (n >= 0 && n < HN_HUD_PLAYER::kGauges) {
        if (p != nullptr && p->Ship != nullptr && p->Record != nullptr) {
            const KT_PLAYER_GAUGE& g = p->Record->Gauges[static_cast<size_t>(n)];
            if (g.ENABLED && g.MAX > 0) {
                // For example 30 of MAX 120 gives 0.25; a current value above MAX gives more than
                // 1, since nothing clamps it.
                Value = static_cast<float>(p->Gauge[static_cast<size_t>(n)]) / static_cast<float>(g.MAX);
                Shown = true;
            }
        }
    } else if (n == 3) {
        // Index 3 reads the world's gauge object, so this gauge follows whatever object the world
        // currently points to.
        const HN_OBJECT* o = Layout->World->GaugeObject;
        if (o != nullptr && o->MaxLife > 0) {
            Value = static_cast<float>(o->Life) / static_cast<float>(o->MaxLife);
            Shown = true;
        }
    } else if (n == 4) {
        if (p != nullptr && p->Ship != nullptr && p->MaxLife > 0) {
            // Index 4 divides the ship's current life by the player's MaxLife, not by the object's
            // own MaxLife.
            Value = static_cast<float>(p->Ship->Life) / static_cast<float>(p->MaxLife);
            Shown = true;
        }
    }
    // The fill and frame animations advance only while the gauge is shown.
    if (!Shown) return;
    const KT_SPRITE* sprite = Gauge->SPRITEGUID.As<KT_SPRITE>();
    FillAnim.Step(sprite, Gauge->SPRITEIN, FillPattern);
    FrameAnim.Step(sprite, Gauge->SPRITEOUT, FramePattern);
}

void HN_LAYOUT_GAUGE::Draw(KT_DEVICE& device) {
    if (!Shown || Gauge == nullptr) return;
    const float v = Value;
    const KT_SPRITE* sprite = Gauge->SPRITEGUID.As<KT_SPRITE>();
    // Without a sprite the gauge is a plain rectangle cut by DIR, always drawn with alpha blending
    // (kind 1).
    if (sprite == nullptr) {
        const HN_GAUGE_RECT r =
            HnGaugeRect(static_cast<float>(Gauge->RECTX), static_cast<float>(Gauge->RECTY),
                        static_cast<float>(Gauge->RECTW), static_cast<float>(Gauge->RECTH), Gauge->DIR, v);
        HnDrawLayoutRect(device, r.left, r.top, r.right, r.bottom, Gauge->COLOR, 0, 1);
        return;
    }
    HN_SPRITE_DRAW draw;
    draw.pSprite = sprite;
    draw.x = Gauge->RECTX;
    draw.y = Gauge->RECTY;
    draw.z = kHudZ;
    draw.angle = 0;
    draw.scale = 65536;
    draw.color = Gauge->COLOR;
    draw.addColor = 0;
    // A colour with a translucent alpha byte switches the sprite quads to alpha blending.
    draw.blend = HnLayoutBlendFor(Gauge->COLOR);
    auto drawQuad = [&](const HN_QUAD& quad) {
        // The device state is set again for each quad, since any draw may have changed it in
        // between.
        device.SetBlendMode(draw.blend);
        device.SetFilter(0);
        device.SetAddress(0);
        device.pTexture = KT_DEVICE_TEXTURE(draw.BankImage());
        device.DrawPrimitives(0, 2, quad);
    };
    HN_QUAD quad;
    // The frame goes first and the cut fill after it, so the fill lies over the frame.
    if (FramePattern > 0) {
        draw.patternIndex = FramePattern - 1;
        if (draw.Corners(quad)) drawQuad(quad);
    }
    if (FillPattern > 0) {
        draw.patternIndex = FillPattern - 1;
        if (draw.Corners(quad)) {
            // Only the fill is cut, and its texture coordinates shrink along with its corners, so
            // the image is cropped rather than squeezed.
            HnCutGaugeQuad(quad, Gauge->DIR, v);
            drawQuad(quad);
        }
    }
}

// ---- Shared helpers ----

int32_t HnLayoutBlendFor(uint32_t argb) {
    // For example 0x80FFFFFF has alpha 0x80, giving 1; 0xFFFFFFFF gives 0.
    return (argb >> 24) < 0xFFu ? 1 : 0;
}

void HnCutGaugeQuad(HN_QUAD& q, int32_t dir, float v) {
    // Corners: 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right.
    switch (dir) {
        case 0:  // the right edge moves
            for (size_t top : {size_t{0}, size_t{1}}) {
                KT_VERTEX& right = q[top + 2];
                const KT_VERTEX& left = q[top];
                // For example v 0.25 with x running from 0 to 100 moves the right corners to x 25,
                // and u moves by the same share.
                LerpCorner(right, left, right, v);
            }
            break;
        case 1:  // the left edge moves
            for (size_t top : {size_t{0}, size_t{1}}) {
                KT_VERTEX& left = q[top];
                const KT_VERTEX& right = q[top + 2];
                // The left corners move toward the right ones by 1 - v: v 0.25 over x 0..100 puts
                // them at x 75, which leaves the right quarter.
                LerpCorner(left, left, right, 1.0f - v);
            }
            break;
        case 2:  // the bottom edge moves
            for (size_t column : {size_t{0}, size_t{2}}) {
                KT_VERTEX& bottom = q[column + 1];
                const KT_VERTEX& top = q[column];
                // Columns 0 and 2 are the top corners; their bottom partners at +1 move toward
                // them by v.
                LerpCorner(bottom, top, bottom, v);
            }
            break;
        case 3:  // the top edge moves
            for (size_t column : {size_t{0}, size_t{2}}) {
                KT_VERTEX& top = q[column];
                const KT_VERTEX& bottom = q[column + 1];
                // The top corners move toward the bottom ones by 1 - v, so the bottom share v of
                // the quad remains.
                LerpCorner(top, top, bottom, 1.0f - v);
            }
            break;
        default:
            break;
    }
}

HN_GAUGE_RECT HnGaugeRect(float x, float y, float w, float h, int32_t dir, float v) {
    // For example x 10, w 100, v 0.3 with dir 1 gives left 80 and right 110; v outside 0..1 pushes
    // the edge past the rectangle.
    HN_GAUGE_RECT r{x, y, x + w, y + h};
    switch (dir) {
        case 0:
            r.right = x + w * v;
            break;
        case 1:
            r.left = x + w - w * v;
            break;
        case 2:
            r.top = y + h - h * v;
            break;
        case 3:
            r.bottom = y + h * v;
            break;
        default:
            break;
    }
    return r;
}

void HnDrawLayoutRect(KT_DEVICE& device, float left, float top, float right, float bottom, uint32_t color,
                      uint32_t addColor, int32_t blend) {
    // The corners go in strip order top-left, bottom-left, top-right, bottom-right, so two
    // triangles cover the rectangle.
    const float xs[4] = {left, left, right, right};
    const float ys[4] = {top, bottom, top, bottom};
    std::array<KT_VERTEX, 4> strip{};
    for (size_t i = 0; i < 4; ++i) {
        strip[i].x = xs[i];
        strip[i].y = ys[i];
        // The depth of 100 is scaled by 65535 into the device's depth range.
        strip[i].z = kHudZ / 65535.0f;
        strip[i].rhw = 1.0f;
        strip[i].diffuse = color;
        strip[i].specular = addColor;
    }
    device.SetBlendMode(blend);
    // With no texture bound, only the diffuse colour fills the quad.
    device.pTexture = nullptr;
    device.DrawPrimitives(0, 2, strip);
}
