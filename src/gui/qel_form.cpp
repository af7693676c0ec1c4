// Forms: construction with caption, system buttons and docker; window states; focus; moving and sizing
// by the caption and the edges; painting of the shadow and the rounded frame.
#include "gui/qel_form.h"

#include <algorithm>
#include <limits>

#include "gui/qel_button.h"
#include "gui/qel_caption.h"
#include "gui/qel_cursor.h"
#include "gui/qel_desktop.h"
#include "gui/qel_docker.h"
#include "gui/qel_glyph.h"
#include "gui/qel_message.h"
#include "gui/qel_paint.h"
#include "platform/render/renderer.h"
#include "platform/render/shapes.h"

namespace qel {

namespace {

// The rounded frames of a sizable form: offset from the outer rectangle, corner radius, inner and outer
// thickness, colour.
struct FRAME_RING {
    float inset, radius, inner, outer;
    RGB color;
};
// Rings are drawn in this order; each is the outer rectangle inset by its inset on every side. The
// last ring's inset of 6 equals kFrame, so the client fill starts where the layout's client area
// does.
constexpr FRAME_RING kFrameRings[] = {
    {0, 5, 1, 1, RGB{220, 230, 210}}, {2, 5, 1, 2, RGB{180, 200, 170}}, {4, 0, 0, 1, RGB{170, 190, 160}},
    {5, 0, 0, 1, RGB{160, 180, 150}}, {6, 0, 0, 1, RGB{120, 130, 110}},
};

// Cursor kind shown over a grip zone; 0 leaves the desktop's kind.
int32_t GripCursor(int32_t flags) {
    // Combinations not listed here, such as top with bottom, return 0 and leave the cursor as it
    // is.
    switch (flags) {
        case FORM::GRIP_TOP:
        case FORM::GRIP_BOTTOM:
            return GLYPH_SIZE_NS;
        case FORM::GRIP_LEFT:
        case FORM::GRIP_RIGHT:
            return GLYPH_SIZE_WE;
        case FORM::GRIP_TOP | FORM::GRIP_LEFT:
        case FORM::GRIP_BOTTOM | FORM::GRIP_RIGHT:
            return GLYPH_SIZE_NWSE;
        case FORM::GRIP_BOTTOM | FORM::GRIP_LEFT:
        case FORM::GRIP_TOP | FORM::GRIP_RIGHT:
            return GLYPH_SIZE_NESW;
        case FORM::GRIP_CAPTION:
            return GLYPH_ARROW;
        default:
            return 0;
    }
}

}  // namespace

FORM::FORM(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    SetClassName("FORM");
    Border = 0;
    HitOutset = EDGES{4, 4, 4, 4};
    Dock = DOCK_NONE;
    Shadow = 1;
    ShadowBlur = 20;
    ShadowSpread = 4;
    ClipMode = 0;
    bIsForm = true;

    auto* caption = new CAPTION(this, this);
    caption->Rect = caption->DesignRect = RECT{0, 0, 30, 20};
    caption->Dock = DOCK_TOP;
    pCaption = caption;

    // These buttons are owned by the form but sit on the caption, so deleting the caption alone
    // would not delete them; DeleteCaption deletes them itself. OnEvent dispatches by the Tags set
    // below.
    auto* close = new BUTTON(this, caption);
    auto* max = new BUTTON(this, caption);
    auto* min = new BUTTON(this, caption);
    auto* icon = new BUTTON(this, caption);
    close->Tag = 2;
    max->Tag = 1;
    min->Tag = 0;
    icon->Tag = 3;
    pCloseButton = close;
    pMaxButton = max;
    pMinButton = min;
    pIconButton = icon;

    auto* docker = new DOCKER(this, this);
    docker->Rect = docker->DesignRect = RECT{0, 0, 100, 100};
    docker->Dock = DOCK_FILL;
    pDocker = docker;

    // BindSystemButton picks the width from Tag, so the Tags must be set first: the icon gets 20
    // only because its Tag is already 3.
    BindSystemButton(min);
    BindSystemButton(max);
    BindSystemButton(close);
    BindSystemButton(icon);
    icon->Dock = DOCK_LEFT;
    close->Dock = max->Dock = min->Dock = DOCK_RIGHT;
    min->Glyph = GLYPH_MINIMISE;
    max->Glyph = GLYPH_MAXIMISE;
    close->Glyph = GLYPH_CLOSE;
    icon->Glyph = GLYPH_SQUARE;
}

FORM::~FORM() = default;

void FORM::BindSystemButton(BUTTON* button) {
    if (!button) return;
    const int32_t w = button->Tag == 3 ? 20 : 30;
    button->Rect = button->DesignRect = RECT{0, 0, w, 20};
    button->Border = 1;
    button->TabStop = false;
    button->Focusable = false;
    button->BindEvent(EV_CLICK, this, "SystemButtonClick");
}

void FORM::DeleteCaption() {
    // The buttons are owned by the form but sit on the caption: they go with it.
    for (BUTTON* b : {pMinButton.Get(), pMaxButton.Get(), pCloseButton.Get(), pIconButton.Get()})
        if (b && pCaption && b->pParent == pCaption.Get()) delete b;
    delete pCaption.Get();
}

void FORM::DeleteDocker() {
    delete pDocker.Get();
}

void FORM::Relayout() {
    const WEAKREF self(this);
    // Layout may delete the form, so children are laid out only if it is still alive.
    Layout(Rect, Rect);
    if (self.Alive()) LayoutChildren();
}

void FORM::Close() {
    if (pDesktop) pDesktop->QueueClose(this);
}

void FORM::OnEvent(EVENT& slot, COMPONENT* sender) {
    static const uint32_t kSystemButtonClick = EventCrc("SystemButtonClick");
    // Other slots, a null sender and state 3 are ignored; the icon's Tag 3 reaches the default
    // case.
    if (slot.crc != kSystemButtonClick || !sender || WindowState == STATE_NO_CAPTION) return;
    switch (sender->Tag) {
        case 0:
            // Minimise toggles against normal only: pressing it while maximised gives minimised,
            // and pressing it again gives normal.
            SetWindowState(WindowState == STATE_MINIMISED ? STATE_NORMAL : STATE_MINIMISED);
            break;
        case 1:
            SetWindowState(WindowState == STATE_MAXIMISED ? STATE_NORMAL : STATE_MAXIMISED);
            break;
        case 2:
            if (CanClose()) Close();
            break;
        default:
            break;
    }
}

void FORM::SetWindowState(int32_t state) {
    // The rectangle is saved only when leaving state 0, so a path such as 0 → 2 → 1 → 0 still
    // restores the original normal rectangle.
    if (WindowState == STATE_NORMAL) SavedRect = Rect;
    WindowState = state;
    switch (state) {
        case STATE_NORMAL:
            SetBorderStyle(2);
            Rect = SavedRect;
            break;
        case STATE_MINIMISED:
            SetBorderStyle(0);
            // Minimising keeps the position and resizes the form to 150 x 20, design rectangle
            // included.
            Rect = DesignRect = RECT{Rect.x, Rect.y, 150, 20};
            break;
        case STATE_MAXIMISED:
            SetBorderStyle(0);
            if (pDesktop) Rect = DesignRect = pDesktop->Rect;
            break;
        case STATE_NO_CAPTION:
            SetBorderStyle(0);
            // There is no way back: OnEvent and the mouse handlers do nothing in state 3.
            DeleteCaption();
            break;
        default:
            break;
    }
    Relayout();
}

RECT& FORM::Layout(RECT& out, const RECT& in) {
    RECT place = in;
    // This step is skipped when the form is itself the desktop.
    if (WindowState == STATE_MAXIMISED && pDesktop && pDesktop != this) {
        Rect = DesignRect = pDesktop->Rect;
        place = Rect;
    }
    COMPONENT::Layout(out, place);
    // Any non-zero style insets every side by kFrame: a client rectangle at x 0, 300 wide becomes
    // x 6, 288 wide. The sums are done in 64 bits and clamped, so extreme rectangles don't
    // overflow.
    if (BorderStyle != 0) {
        ClientRect.x = Clamp32(int64_t(ClientRect.x) + kFrame);
        ClientRect.y = Clamp32(int64_t(ClientRect.y) + kFrame);
        ClientRect.w = Clamp32(int64_t(ClientRect.w) - 2 * kFrame);
        ClientRect.h = Clamp32(int64_t(ClientRect.h) - 2 * kFrame);
    }
    FullClientRect = ClientRect;
    return out;
}

void FORM::Paint() {
    if (!bShown || !Visible || Rect.w <= 0 || Rect.h <= 0 || NoFrame) return;
    plat::Renderer* renderer = plat::Renderer::Current();
    if (!renderer) return;
    const plat::RectF outer = ScreenRectF(*this);
    // The shadow is drawn with no offset, and only for the active form.
    if (Shadow == 1 && IsActive())
        plat::DrawRoundRectShadow(*renderer, plat::RoundRect(outer, 5), plat::Vec2(0, 0), float(ShadowBlur),
                                  float(ShadowSpread), plat::ColorF(0, 0, 0, 0.5f));
    plat::RectF fill = outer;
    if (BorderStyle != 0) {
        for (const FRAME_RING& ring : kFrameRings) {
            const plat::RectF r(outer.x + ring.inset, outer.y + ring.inset, outer.w - 2 * ring.inset,
                                outer.h - 2 * ring.inset);
            plat::DrawRoundRectFrame(*renderer, plat::RoundRect(r, ring.radius), ring.inner, ring.outer,
                                     ToColorF(ring.color));
            // The fill ends as the innermost ring's rectangle, so it never covers the frames; with
            // style 0 it covers the whole outer rectangle.
            fill = r;
        }
    }
    plat::DrawRoundRect(*renderer, plat::RoundRect(fill, 0), ToColorF(NormalColors[1]));
}

void FORM::OnActivate() {
    bActive = true;
    SendMessage(pFocused, MSG_FOCUS_IN);
}

void FORM::OnDeactivate() {
    bActive = false;
    SendMessage(pFocused, MSG_FOCUS_OUT);
}

void FORM::SetFocus(COMPONENT* c) {
    if (!c) {
        pFocused = nullptr;
        return;
    }
    // c must lie in the form's subtree, or be the form itself.
    if ((c != this && !IsDescendant(this, c)) || c == pFocused.Get()) return;
    const WEAKREF self(this);
    const WEAKREF target(c);
    // A focus-out handler may delete the old component, the form or c. Nothing more is done if the
    // form or c is gone; pFocused then reads null only if the old component was the one deleted.
    if (COMPONENT* old = pFocused) {
        const WEAKREF oldRef(old);
        SendMessage(old, MSG_FOCUS_OUT);
        if (oldRef.Alive()) old->SetFocusFlag(false, true);
        if (!self.Alive() || !target.Alive()) return;
    }
    // pFocused is set before the focus-in message, so that handler already sees the new focus.
    pFocused = c;
    SendMessage(c, MSG_FOCUS_IN);
    if (target.Alive()) c->SetFocusFlag(true, false);
}

void FORM::OnButtonDown() {
    if (WindowState == STATE_NO_CAPTION || !pDesktop) return;
    // GripFlags comes from the last mouse tick, so a press starts a move or resize only over a
    // zone that the tick found.
    if (pDesktop->PressedButtons.count(DESKTOP::BUTTON_LEFT) && GripFlags != 0) bMoving = true;
}

void FORM::OnButtonUp() {
    if (WindowState == STATE_NO_CAPTION || !pDesktop) return;
    if (pDesktop->ReleasedButtons.count(DESKTOP::BUTTON_LEFT)) bMoving = false;
}

void FORM::OnMouseTick() {
    if (WindowState == STATE_NO_CAPTION || !pDesktop) return;
    const DESKTOP& desk = *pDesktop;
    if (bMoving) {
        const int64_t dx = desk.MouseDelta.x, dy = desk.MouseDelta.y;
        const int64_t W = desk.Rect.w, H = desk.Rect.h;
        int64_t x = Rect.x, y = Rect.y, w = Rect.w, h = Rect.h;
        if (GripFlags == GRIP_CAPTION) {
            x += dx;
            y += dy;
            // For a desktop 800 x 600, x stays within [-16, 736] and y within [0, 576], so part of
            // the caption stays on screen.
            if (x > W - 64)
                x = W - 64;
            else if (x < -16)
                x = -16;
            if (y > H - 24)
                y = H - 24;
            else if (y < 0)
                y = 0;
        } else {
            // Each edge moves alone: the opposite edge stays where it is, also when the size stops at the
            // minimum or the left or top edge stops at the desktop's side.
            const int64_t right = x + w, bottom = y + h;
            // Worked example with x 100, w 300 (right 400): dx -150 gives x 0, w 400; dx +250
            // stops at x 270, w 130 (kMinWidth).
            if (GripFlags & GRIP_LEFT) x = std::max<int64_t>(0, std::min(x + dx, right - kMinWidth));
            // The right and bottom edges have no upper bound; only the minimum below limits them.
            if (GripFlags & GRIP_RIGHT) w += dx;
            if (GripFlags & GRIP_TOP) y = std::max<int64_t>(0, std::min(y + dy, bottom - kMinHeight));
            if (GripFlags & GRIP_BOTTOM) h += dy;
            if (GripFlags & GRIP_LEFT) w = right - x;
            if (GripFlags & GRIP_TOP) h = bottom - y;
            w = std::max<int64_t>(w, kMinWidth);
            h = std::max<int64_t>(h, kMinHeight);
        }
        // The 64-bit results are clamped into the 32-bit rectangle.
        Rect = RECT{Clamp32(x), Clamp32(y), Clamp32(w), Clamp32(h)};
        Relayout();
    } else {
        // Zones are found again on each tick while nothing is moving; a maximised form keeps 0, so
        // it can't be dragged.
        GripFlags = 0;
        if (WindowState != STATE_MAXIMISED) {
            const POINT m = desk.MousePos;
            if (CAPTION* cap = pCaption) {
                const POINT o = cap->ScreenOrigin();
                // The hit test is in screen coordinates, with 64-bit sums so the caption's far
                // edge can't overflow.
                if (m.x >= o.x && m.x < int64_t(o.x) + cap->Rect.w && m.y >= o.y &&
                    m.y < int64_t(o.y) + cap->Rect.h)
                    GripFlags = GRIP_CAPTION;
            }
            if (GripFlags == 0 && BorderStyle == 2) {
                // The mouse in the parent's coordinates.
                const POINT po = pParent ? pParent->ScreenOrigin() : POINT{};
                const int64_t mx = int64_t(m.x) - po.x, my = int64_t(m.y) - po.y;
                const int64_t x = Rect.x, y = Rect.y, w = Rect.w, h = Rect.h;
                // The left and top bands are kFrame wide, and the right and bottom ones start 7
                // inside. For x 0, w 300 that gives mx ≤ 5 left and mx ≥ 294 right. There is no
                // outer bound here, so mx = -100 still sets GRIP_LEFT.
                const bool inside =
                    mx >= x + kFrame && mx <= x + w - 7 && my >= y + kFrame && my <= y + h - 7;
                if (!inside) {
                    if (mx < x + kFrame) GripFlags |= GRIP_LEFT;
                    if (mx > x + w - 7) GripFlags |= GRIP_RIGHT;
                    if (my < y + kFrame) GripFlags |= GRIP_TOP;
                    if (my > y + h - 7) GripFlags |= GRIP_BOTTOM;
                }
            }
        }
    }
    // During a move GripFlags keeps the zone it started with, so the cursor stays the same until
    // the button is released.
    if (const int32_t kind = GripCursor(GripFlags); kind != 0 && pCursor) pCursor->Kind = kind;
}

}  // namespace qel
