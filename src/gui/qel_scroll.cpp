// The scroll bar: thumb geometry, painting, track presses, thumb drags and the arrow steps.
//
// Thumb positions and values are computed in 64 bits: range × offset overflows int32 for ranges above
// about 2e7. Max < Min counts as an empty range, like Max = Min.
#include "gui/qel_scroll.h"

#include <algorithm>

#include "gui/qel_button.h"
#include "gui/qel_desktop.h"
#include "gui/qel_glyph.h"
#include "gui/qel_paint.h"
#include "platform/render/renderer.h"
#include "platform/render/shapes.h"

namespace qel {

namespace {

// The shortest thumb in pixels. ThumbSize never returns less than this, and it returns exactly
// this for an empty range or for an orientation other than 0 or 1.
constexpr int32_t kMinThumb = 10;

// Builds one 18×18 arrow button that is owned by the bar's owner and shown inside the bar. Its
// Dock and Glyph are set later by SetOrientation. Auto-repeat together with the button-down
// binding to "ArrowClick" makes a held arrow step again and again. OnEvent tells the two arrows
// apart by their tag: 0 steps down, 1 steps up.
BUTTON* MakeArrow(COMPONENT* owner, SCROLL* bar, int32_t tag) {
    auto* b = new BUTTON(owner, bar);
    b->Rect = b->DesignRect = RECT{0, 0, 18, 18};
    b->Border = 0;
    b->Shadow = 0;
    b->Gloss = false;
    b->ClipMode = 2;
    b->TabStop = false;
    b->Focusable = false;
    b->AutoRepeat = true;
    b->Tag = tag;
    b->BindEvent(EV_BUTTON_DOWN, bar, "ArrowClick");
    return b;
}

}  // namespace

// Both arrows must exist before SetOrientation runs, because it docks them. The bar starts
// horizontal.
SCROLL::SCROLL(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    SetClassName("SCROLL");
    Border = 0;
    FrameStyle = 1;
    BevelWidth = 1;
    TabStop = false;
    Focusable = false;
    NormalColors[1] = RGB{224, 224, 224};
    pDecButton = MakeArrow(owner, this, 0);
    pIncButton = MakeArrow(owner, this, 1);
    SetOrientation(HORIZONTAL);
}

SCROLL::~SCROLL() = default;

// Only 0 and 1 move the arrows. Any other value is stored, but the arrows keep their docking and
// glyphs as they were.
void SCROLL::SetOrientation(int32_t o) {
    Orientation = o;
    BUTTON* dec = pDecButton;
    BUTTON* inc = pIncButton;
    if (o == HORIZONTAL) {
        if (dec) dec->Dock = DOCK_LEFT, dec->Glyph = GLYPH_LEFT;
        if (inc) inc->Dock = DOCK_RIGHT, inc->Glyph = GLYPH_RIGHT;
    } else if (o == VERTICAL) {
        if (dec) dec->Dock = DOCK_TOP, dec->Glyph = GLYPH_UP;
        if (inc) inc->Dock = DOCK_BOTTOM, inc->Glyph = GLYPH_DOWN;
    }
}

int32_t SCROLL::TrackLength() const {
    return std::max(0, Orientation == VERTICAL ? ClientRect.h : ClientRect.w);
}

// The thumb length is the page's share of the track. With Min 0, Max 50, Page 10 and a 200-pixel
// track, 10 × 200 / 50 = 40 pixels. The page is clamped to [0, range] first, so a page larger than
// the range fills the whole track.
int32_t SCROLL::ThumbSize(int32_t page) const {
    const int64_t range = int64_t(Max) - Min;
    if (range <= 0 || (Orientation != HORIZONTAL && Orientation != VERTICAL)) return kMinThumb;
    const int64_t p = std::clamp<int64_t>(page, 0, range);
    const int64_t size = p * TrackLength() / range;
    // Never longer than the track (unless the track is shorter than the smallest thumb).
    return int32_t(std::max<int64_t>(kMinThumb, std::min<int64_t>(size, TrackLength())));
}

// The thumb moves over the room left beside it, in proportion to Value's place in the range. With
// range 50, a 200-pixel track and a 40-pixel thumb, the room is 160, so Value 25 sits at 160 × 25
// / 50 = 80.
int32_t SCROLL::ThumbOffset(int32_t value) const {
    const int64_t range = int64_t(Max) - Min;
    if (range <= 0 || (Orientation != HORIZONTAL && Orientation != VERTICAL)) return 0;
    const int64_t v = std::clamp<int64_t>(value, Min, Max);
    const int64_t room = std::max<int64_t>(0, int64_t(TrackLength()) - ThumbSize(Page));
    return int32_t(room * (v - Min) / range);
}

RECT SCROLL::ThumbRect() const {
    const int32_t off = ThumbOffset(Value), size = ThumbSize(Page);
    if (Orientation == VERTICAL) return RECT{ClientRect.x, ClientRect.y + off, ClientRect.w, size};
    return RECT{ClientRect.x + off, ClientRect.y, size, ClientRect.h};
}

// When Max < Min the result is Min whatever v is. The event fires only on a real change, so
// further clicks at an end of the range fire nothing.
void SCROLL::SetValueAndNotify(int64_t v) {
    const int32_t next = int32_t(Max < Min ? Min : std::clamp<int64_t>(v, Min, Max));
    if (next == Value) return;
    Value = next;
    FireEvent(EV_SCROLL_CHANGE);
}

void SCROLL::Paint() {
    if (!bShown || !Visible || Rect.w <= 0 || Rect.h <= 0) return;
    COMPONENT::Paint();
    plat::Renderer* renderer = plat::Renderer::Current();
    if (!renderer) return;
    const POINT o = ScreenOrigin();
    // The thumb is drawn only for a non-empty range. A drag chooses its colours before hover does.
    // Tone 2 frames the thumb and tone 0 fills the inside, inset by 1 pixel.
    if (IsEnabled() && Max > Min) {
        const TONES& tones = bDragging ? PressedColors : (bThumbHover ? HoverColors : NormalColors);
        const RECT t = ThumbRect();
        const plat::RectF r(float(int64_t(o.x) + t.x), float(int64_t(o.y) + t.y), float(t.w), float(t.h));
        plat::DrawRoundRectFrame(*renderer, plat::RoundRect(r, 3), 1, 0, ToColorF(tones[2]));
        plat::DrawRoundRect(*renderer, plat::RoundRect(plat::RectF(r.x + 1, r.y + 1, r.w - 2, r.h - 2), 3),
                            ToColorF(tones[0]));
    }
    PaintFocus(plat::RectF(float(int64_t(o.x) + ClientRect.x + 1), float(int64_t(o.y) + ClientRect.y + 1),
                           float(ClientRect.w - 2), float(ClientRect.h - 2)));
}

// A press on the thumb starts a drag and remembers the value it began at. A press elsewhere inside
// the client rect jumps to the pressed fraction in whole percent. For example, 75 pixels into a
// 200-pixel track gives f = 37, and with range 50 the value becomes Min + 18.
void SCROLL::OnButtonDown() {
    if (!IsEnabled() || !pDesktop || !pDesktop->HeldButtons.count(DESKTOP::BUTTON_LEFT)) return;
    if (bThumbHover) {
        DragStartValue = Value;
        bDragging = true;
        return;
    }
    const POINT o = ScreenOrigin();
    const int64_t mx = int64_t(pDesktop->MousePos.x) - o.x, my = int64_t(pDesktop->MousePos.y) - o.y;
    const RECT& c = ClientRect;
    // Presses outside the client rect, such as on the arrows, are ignored here.
    if (mx < c.x || mx > int64_t(c.x) + c.w - 1 || my < c.y || my > int64_t(c.y) + c.h - 1) return;
    int64_t f = 0;
    if (Orientation == HORIZONTAL && c.w > 0) f = (mx - c.x) * 100 / c.w;
    if (Orientation == VERTICAL && c.h > 0) f = (my - c.y) * 100 / c.h;
    const int64_t range = std::max<int64_t>(0, int64_t(Max) - Min);
    SetValueAndNotify(Min + range * f / 100);
}

// When no drag is running, each tick only updates the hover flag by testing the mouse against the
// thumb rectangle.
void SCROLL::OnMouseTick() {
    if (!IsEnabled() || !pDesktop) return;
    const POINT o = ScreenOrigin();
    const int64_t mx = int64_t(pDesktop->MousePos.x) - o.x, my = int64_t(pDesktop->MousePos.y) - o.y;
    if (!bDragging) {
        const RECT t = ThumbRect();
        bThumbHover = mx >= t.x && mx <= int64_t(t.x) + t.w - 1 && my >= t.y && my <= int64_t(t.y) + t.h - 1;
        return;
    }
    bThumbHover = true;
    const int64_t room = int64_t(TrackLength()) - ThumbSize(Page);
    if (room <= 0) return;  // the thumb fills the track: nothing to drag
    // The distance is measured from the desktop's drag anchor and added to the offset of the start
    // value. Each tick therefore recomputes from the same start, and rounding does not build up
    // across ticks.
    const int64_t d = Orientation == VERTICAL ? int64_t(pDesktop->MousePos.y) - pDesktop->DragAnchor.y
                                              : int64_t(pDesktop->MousePos.x) - pDesktop->DragAnchor.x;
    const int64_t range = std::max<int64_t>(0, int64_t(Max) - Min);
    // Offsets beyond the track give the ends; clamping first keeps the product inside 64 bits.
    const int64_t offset = std::clamp<int64_t>(ThumbOffset(DragStartValue) + d, 0, room);
    // This turns pixels back into a value. With room 160 and range 50, offset 80 gives Min + 25.
    SetValueAndNotify(Min + offset * range / room);
}

void SCROLL::OnButtonUp() {
    if (!IsEnabled() || !pDesktop) return;
    // Only a release of the left button ends a drag.
    if (pDesktop->ReleasedButtons.count(DESKTOP::BUTTON_LEFT)) bDragging = false;
}

void SCROLL::OnMouseLeave() {
    // After the mouse leaves, hover stays on only while a drag continues.
    if (IsEnabled()) bThumbHover = bDragging;
}

void SCROLL::OnEvent(EVENT& slot, COMPONENT* sender) {
    static const uint32_t kArrowClick = EventCrc("ArrowClick");
    if (slot.crc != kArrowClick || !sender) return;
    // Tag 0 is the decrement arrow. The 64-bit sum lets Value ± Step pass the int32 limits before
    // SetValueAndNotify clamps the result.
    SetValueAndNotify(sender->Tag == 0 ? int64_t(Value) - Step : int64_t(Value) + Step);
}

}  // namespace qel
