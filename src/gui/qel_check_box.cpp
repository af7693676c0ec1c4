// Check boxes: the label with a box in front of the text, toggled by a left release or Space.
#include "gui/qel_check_box.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/qel_cursor.h"
#include "gui/qel_paint.h"
#include "gui/qel_text.h"
#include "platform/input/input.h"
#include "platform/input/vk_codes.h"
#include "platform/render/font.h"
#include "platform/render/renderer.h"
#include "platform/render/shapes.h"

namespace qel {

namespace {

// Brings 64-bit position and offset sums back into int32, saturating at the ends instead of
// wrapping.
int32_t ClampToInt32(int64_t v) {
    return int32_t(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

CHECKBOX::CHECKBOX(COMPONENT* owner, COMPONENT* parent) : LABEL(owner, parent) {
    SetClassName("CHECKBOX");
    TabStop = true;
    Focusable = true;
    Alignment = ALIGN_LEFT_CENTER;
    // 19 is the default BoxSize 16 plus BoxGap 3, the same shift SetAlignment gives alignments 0,
    // 3 and 6.
    TextOffset = POINT{19, 0};
}

CHECKBOX::~CHECKBOX() = default;

// Alignments form a 3 by 3 grid, row by row from the top-left, and the box keeps 1 pixel from the
// edges it touches. For alignment 4 with w 100, h 20 and s 16, x = 50 - 8 = 42 and y = 10 - 8 = 2.
POINT CHECKBOX::BoxPosition(int32_t alignment) const {
    const int64_t w = Rect.w, h = Rect.h, s = BoxSize;
    int64_t x = 0, y = 0;
    switch (alignment) {
        case 0:
            x = 1, y = 1;
            break;
        case 1:
            x = w / 2 - s / 2, y = 1;
            break;
        case 2:
            x = w - s - 1, y = 1;
            break;
        case 3:
            x = 1, y = h / 2 - s / 2;
            break;
        case 4:
            x = w / 2 - s / 2, y = h / 2 - s / 2;
            break;
        case 5:
            x = w - s - 1, y = h / 2 - s / 2;
            break;
        case 6:
            x = 1, y = h - s - 1;
            break;
        case 7:
            x = w / 2 - s / 2, y = h - s - 1;
            break;
        case 8:
            x = w - s - 1, y = h - s - 1;
            break;
        default:
            break;
    }
    return POINT{ClampToInt32(x), ClampToInt32(y)};
}

void CHECKBOX::SetText(const std::u32string& text) {
    Text = text;
    if (pText) pText->SetText(text);
    // The auto width is box, gap, twice the pad, both margins and the text width; the default 16 +
    // 3 adds 19 to the text.
    if (AutoSize) {
        ApplyAutoWidth(int64_t(BoxSize) + BoxGap + 2 * int64_t(AutoSizePad) + Margin.left + Margin.right +
                       TextWidth(Text, GetFont()));
    }
}

// The offset shift is BoxSize + BoxGap: text moves right past a box in the left column, left for
// the right column, down for top-centre and up for bottom-centre. Alignment 4 resets only x and
// keeps y, and any other value leaves TextOffset as it was.
void CHECKBOX::SetAlignment(const int32_t& v) {
    Alignment = v;
    const int32_t s = ClampToInt32(int64_t(BoxSize) + BoxGap);
    const int32_t negS = ClampToInt32(-(int64_t(BoxSize) + BoxGap));
    switch (v) {
        case 1:
            TextOffset = POINT{0, s};
            break;
        case 2:
        case 5:
        case 8:
            TextOffset = POINT{negS, 0};
            break;
        case 4:
            TextOffset.x = 0;
            break;
        case 7:
            TextOffset = POINT{0, negS};
            break;
        case 0:
        case 3:
        case 6:
            TextOffset = POINT{s, 0};
            break;
        default:
            break;
    }
}

void CHECKBOX::Paint() {
    if (!bShown || !Visible || Rect.w < 1 || Rect.h < 1) return;
    // LABEL::Paint runs code outside this class, so the weak reference tells whether the check box
    // still exists before its fields are read again.
    const WEAKREF self(this);
    LABEL::Paint();
    if (!self.Alive()) return;
    plat::Renderer* renderer = plat::Renderer::Current();
    if (!renderer) return;
    const POINT o = ScreenOrigin();
    const POINT p = BoxPosition(Alignment);
    const float s = float(BoxSize);
    const plat::RectF box(float(int64_t(o.x) + p.x), float(int64_t(o.y) + p.y), s, s);
    const bool enabled = IsEnabled();
    // A disabled box always takes the normal tones; pressed wins over hover.
    const TONES& tones = !enabled                  ? NormalColors
                         : HasState(STATE_PRESSED) ? PressedColors
                         : HasState(STATE_HOVER)   ? HoverColors
                                                   : NormalColors;
    // Three rounded squares, each 1 pixel inside the last: tones[2] outermost, then tones[1], then
    // tones[0].
    if (FrameStyle != 0) {
        plat::DrawRoundRect(*renderer, plat::RoundRect(box, 3.0f), ToColorF(tones[2]));
        plat::DrawRoundRect(*renderer, plat::RoundRect(box.x + 1, box.y + 1, s - 2, s - 2, 3.0f),
                            ToColorF(tones[1]));
        plat::DrawRoundRect(*renderer, plat::RoundRect(box.x + 2, box.y + 2, s - 4, s - 4, 3.0f),
                            ToColorF(tones[0]));
    }
    if (Checked != 0 && pCursor) {
        // Centre of the innermost square, cut to whole pixels.
        const double cx = std::trunc(double(box.x) + 2.0 + (double(s) - 4.0) / 2.0);
        const double cy = std::trunc(double(box.y) + 2.0 + (double(s) - 4.0) / 2.0);
        const POINT c{ClampToInt32(int64_t(std::clamp(cx, -2.0e9, 2.0e9))),
                      ClampToInt32(int64_t(std::clamp(cy, -2.0e9, 2.0e9)))};
        // An indeterminate state draws the grey check, always in its disabled look.
        if (Checked > 0)
            pCursor->Draw(*renderer, c, GLYPH_CHECK, enabled);
        else
            pCursor->Draw(*renderer, c, GLYPH_CHECK_GREY, false);
    }
}

void CHECKBOX::Toggle() {
    // Any non-zero state, indeterminate included, becomes 0, and ChangeEvent fires on every
    // toggle.
    Checked = Checked == 0 ? 1 : 0;
    ChangeEvent.Fire(this);
}

void CHECKBOX::OnButtonUp() {
    // Only a left-button release toggles; other buttons going up are ignored.
    if (plat::Input().WentUp(plat::vk::kLButton)) Toggle();
}

void CHECKBOX::OnKeyDown() {
    if (plat::Input().WentDown(plat::vk::kSpace)) Toggle();
}

}  // namespace qel
