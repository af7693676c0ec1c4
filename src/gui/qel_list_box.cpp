// The list box: rows, scrolling, painting, hit test, mouse and keys.
#include "gui/qel_list_box.h"

#include <algorithm>
#include <limits>

#include "gui/core/qel_image.h"
#include "gui/qel_cursor.h"
#include "gui/qel_glyph.h"
#include "gui/qel_gui_mouse.h"
#include "gui/qel_key_repeat.h"
#include "gui/qel_paint.h"
#include "gui/qel_scroll.h"
#include "platform/input/input.h"
#include "platform/input/vk_codes.h"
#include "platform/render/font.h"
#include "platform/render/renderer.h"
#include "platform/render/shapes.h"

namespace qel {

namespace {

namespace vk = plat::vk;

// The hash of the slot name bound in the constructor; OnEvent compares incoming slots against it.
const uint32_t kScrollChange = EventCrc("ScrollChange");

}  // namespace

LISTBOX::LISTBOX(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    SetClassName("LISTBOX");
    TabStop = true;
    Focusable = true;
    // A vertical bar docked right, 20 wide and moving one row per step; its change event reaches
    // OnEvent through the "ScrollChange" slot.
    auto* bar = new SCROLL(this, this);
    bar->SetOrientation(SCROLL::VERTICAL);
    bar->Step = 1;
    bar->Rect = bar->DesignRect = RECT{0, 0, 20, 200};
    bar->FrameStyle = 1;
    bar->Dock = DOCK_RIGHT;
    bar->Border = 0;
    bar->ClipMode = 2;
    bar->TabStop = false;
    bar->Focusable = false;
    bar->BindEvent(EV_SCROLL_CHANGE, this, "ScrollChange");
    pScroll = bar;
}

LISTBOX::~LISTBOX() = default;

int32_t LISTBOX::RowCount() const {
    return Clamp32(int64_t(Rows.size()));
}

int32_t LISTBOX::VisibleRows() const {
    // Counts whole rows only: a client height of 100 with RowHeight 18 gives 5. A RowHeight below
    // 1 counts as 1, and a negative client height counts as 0.
    return std::max(0, ClientRect.h) / std::max(1, RowHeight);
}

// TopIndex stays in 0..n-1 (0 for an empty list); a selection or hover outside the rows becomes
// -1.
void LISTBOX::ClampToRows() {
    const int32_t n = RowCount();
    TopIndex = std::clamp(TopIndex, 0, std::max(0, n - 1));
    if (!IsRow(SelIndex)) SelIndex = -1;
    if (!IsRow(HoverIndex)) HoverIndex = -1;
}

void LISTBOX::SetRows(const std::vector<LISTROW>& rows) {
    Rows = rows;
    ClampToRows();
}

LISTROW& LISTBOX::AddRow(const std::u32string& text) {
    Rows.push_back(LISTROW{text, 0, 0});
    UpdateScroll();
    return Rows.back();
}

void LISTBOX::UpdateScroll() {
    SCROLL* bar = pScroll;
    const int64_t n = RowCount();
    const int64_t v = VisibleRows();
    if (bar) {
        const WEAKREF self(this);
        if (v < n) {
            bar->SetEnabled(true);
            bar->SetVisible(true, 2);
            bar->Min = 0;
            bar->Max = Clamp32(n - v);
            if (bar->Max < bar->Min) std::swap(bar->Min, bar->Max);
            // Thumb size as a share of the range: 50 rows with 10 visible give Max 40 and a page
            // of (10*100/50)*40/100 = 8.
            const int64_t page = (v * 100 / n) * bar->Max / 100;
            bar->Page = Clamp32(std::clamp<int64_t>(page, 1, 100000));
            bar->Value = std::clamp(TopIndex, bar->Min, bar->Max);
        } else {
            // All rows fit: Value returns to the bottom of the range, normally 0, so the event
            // below resets TopIndex before the bar is hidden.
            bar->Value = std::clamp(0, bar->Min, std::max(bar->Min, bar->Max));
        }
        bar->FireEvent(EV_SCROLL_CHANGE);
        // Handlers of the change event may destroy the list, so nothing of it is touched after
        // that.
        if (!self.Alive()) return;
        if (v >= n) {
            bar->SetEnabled(false);
            bar->SetVisible(false, 2);
        }
    }
    // bInLayout stops a nested call from laying out again; it is reset only if the list survived
    // LayoutChildren.
    if (!bInLayout) {
        bInLayout = true;
        const WEAKREF self(this);
        LayoutChildren();
        if (self.Alive()) bInLayout = false;
    }
}

// Does nothing while the bar is disabled, which is the case when all rows fit. The row is clamped
// to the rows and then to the bar: with 50 rows and 10 visible, row 45 becomes 40. Firing the
// event makes OnEvent move TopIndex.
void LISTBOX::ScrollTo(int32_t row) {
    SCROLL* bar = pScroll;
    if (!bar || !bar->IsEnabled()) return;
    int32_t p = std::min(row, RowCount() - 1);
    p = std::max(p, 0);
    p = std::clamp(p, bar->Min, std::max(bar->Min, bar->Max));
    bar->Value = p;
    bar->FireEvent(EV_SCROLL_CHANGE);
}

// A row above the view becomes the top row and a row below it becomes the bottom one: TopIndex 5,
// 10 visible and row 20 give ScrollTo(11), which shows rows 11..20.
void LISTBOX::ScrollIntoView(int32_t row) {
    const int64_t v = VisibleRows();
    if (row < TopIndex) {
        ScrollTo(row);
    } else if (int64_t(row) >= int64_t(TopIndex) + v) {
        ScrollTo(Clamp32(int64_t(row) - v + 1));
    }
}

void LISTBOX::OnEvent(EVENT& slot, COMPONENT* sender) {
    SCROLL* bar = pScroll;
    if (slot.crc == kScrollChange && bar && sender == bar)
        TopIndex = std::clamp(bar->Value, 0, std::max(0, RowCount() - 1));
}

void LISTBOX::OnLayout() {
    if (bShown && Visible) UpdateScroll();
}

// The row is TopIndex plus the whole rows between the client top and the point: with RowHeight 18,
// a point 40 pixels down gives TopIndex + 2. x matters only for offCheck, which is true when there
// are no checks or when the point lies right of the box and its one-pixel gap.
LISTBOX::HIT LISTBOX::HitRow(POINT point) const {
    const POINT o = ScreenOrigin();
    const int64_t cx = int64_t(o.x) + ClientRect.x, cy = int64_t(o.y) + ClientRect.y;
    HIT hit;
    const int64_t dy = int64_t(point.y) - cy;
    if (dy >= 0) {  // a point above the rows is on none of them
        const int64_t row = dy / std::max(1, RowHeight);
        if (row < VisibleRows() && IsRow(Clamp32(TopIndex + row))) hit.row = Clamp32(TopIndex + row);
    }
    hit.offCheck = !bChecks || int64_t(point.x) > cx + CheckSize + 1;
    return hit;
}

void LISTBOX::PaintRow(int32_t r, float y) {
    plat::Renderer* renderer = plat::Renderer::Current();
    if (!renderer) return;
    const LISTROW& row = Rows[size_t(r)];
    const POINT o = ScreenOrigin();
    const float cx = float(int64_t(o.x) + ClientRect.x), cw = float(ClientRect.w);
    const float rh = float(std::max(1, RowHeight));
    const bool enabled = IsEnabled();

    const plat::RectF band(cx + float(TextX), y, cw - float(TextX), rh);
    if (r == SelIndex) {
        plat::DrawRectGradientV(*renderer, band, plat::ColorF(0.2f, 0.4f, 1.0f, 1.0f),
                                plat::ColorF(0.0f, 0.3f, 0.9f, 1.0f));
    } else if (r == HoverIndex) {
        plat::DrawRectGradientV(*renderer, band, plat::ColorF(0.78f, 0.96f, 0.96f, 1.0f),
                                plat::ColorF(0.72f, 0.92f, 0.92f, 1.0f));
    }

    const RGB ink = !enabled ? RGB{128, 128, 128} : (r == SelIndex ? RGB{255, 255, 255} : RGB{0, 0, 0});
    const float midY = y + float(std::max(1, RowHeight) / 2);
    GetFont().Draw(*renderer, row.Text, plat::Vec2(cx + float(TextX), midY), plat::TextAnchor::LeftCenter,
                   ToColorF(ink));

    if (bIcons && pImages && row.Icon != LISTROW::kNoIcon) {
        // Icon packs an image list index in its upper 16 bits and a cell in the lower 16:
        // 0x00020005 draws cell 5 of image 2.
        const size_t image = row.Icon >> 16;
        if (image < pImages->Images.size() && pImages->Images[image])
            pImages->Images[image]->DrawCell(cx + float(IconX), midY, int32_t(row.Icon & 0xFFFFu), rh);
    }

    if (bChecks) {
        const float s = float(CheckSize);
        plat::RectF box(cx + 1.0f, y + float((int64_t(std::max(1, RowHeight)) - CheckSize) / 2), s, s);
        // Draws three nested rounded boxes, each one pixel smaller, in NormalColors[2], [1] and
        // [0] from the outside in.
        for (int tone = 2; tone >= 0; --tone) {
            plat::DrawRoundRect(*renderer, plat::RoundRect(box, 3.0f), ToColorF(NormalColors[size_t(tone)]));
            box = plat::RectF(box.x + 1, box.y + 1, box.w - 2, box.h - 2);
        }
        // A positive Checked draws the check mark and a negative one the grey mark, centred on the
        // box.
        if (row.Checked != 0 && pCursor) {
            const plat::Vec2 c(cx + 1.0f + s * 0.5f,
                               y + float((int64_t(std::max(1, RowHeight)) - CheckSize) / 2) + s * 0.5f);
            pCursor->Draw(*renderer, POINT{int32_t(c.x), int32_t(c.y)},
                          row.Checked > 0 ? GLYPH_CHECK : GLYPH_CHECK_GREY, enabled);
        }
    }
}

void LISTBOX::Paint() {
    if (!bShown || !Visible || Rect.w <= 0 || Rect.h <= 0) return;
    COMPONENT::Paint();
    if (!plat::Renderer::Current()) return;
    SetClientScissor();
    const POINT o = ScreenOrigin();
    const int64_t cy = int64_t(o.y) + ClientRect.y;
    const int32_t v = VisibleRows();
    const int32_t n = RowCount();
    // Rows are painted inside the client scissor from TopIndex down, stopping at the last row; the
    // scissor is restored before the focus frame.
    for (int32_t i = 0; i < v; ++i) {
        const int64_t r = int64_t(TopIndex) + i;
        if (r < 0 || r >= n) break;
        PaintRow(int32_t(r), float(cy + int64_t(i) * std::max(1, RowHeight)));
    }
    SetScissor();
    const float cx = float(int64_t(o.x) + ClientRect.x);
    PaintFocus(plat::RectF(cx + 1, float(cy + 1), float(ClientRect.w - 2), float(ClientRect.h - 2)));
}

void LISTBOX::OnButtonDown() {
    if (!plat::Input().WentDown(vk::kLButton)) return;
    PressFlags = 0;
    const HIT hit = HitRow(GuiMousePos());
    if (IsRow(hit.row)) {
        SelIndex = hit.row;
        PressFlags |= PRESS_ROW;
        // A press in the check column toggles Checked; any nonzero value, the grey state included,
        // becomes 0.
        if (!hit.offCheck) {
            LISTROW& row = Rows[size_t(hit.row)];
            row.Checked = row.Checked == 0 ? 1 : 0;
            PressFlags |= PRESS_CHECK;
        }
    } else {
        SelIndex = -1;
        PressFlags = PRESS_NONE;
    }
}

void LISTBOX::OnButtonUp() {
    if (!plat::Input().WentUp(vk::kLButton)) return;
    // Events fire on release from the flags recorded at press, CheckEvent before ItemEvent, and
    // the list is checked alive between them.
    const uint32_t flags = PressFlags;
    PressFlags = 0;
    const WEAKREF self(this);
    if (flags & PRESS_CHECK) {
        CheckEvent.Fire(this);
        if (!self.Alive()) return;
    }
    if (flags & (PRESS_ROW | PRESS_NONE)) ItemEvent.Fire(this);
}

void LISTBOX::OnMouseTick() {
    HoverIndex = HitRow(GuiMousePos()).row;
}

void LISTBOX::OnMouseLeave() {
    HoverIndex = -1;
}

void LISTBOX::OnWheelDown() {
    // Wheel moves go through ScrollTo, so the bar and TopIndex stay in step and nothing moves when
    // all rows fit.
    ScrollTo(Clamp32(int64_t(TopIndex) + 1));
}

void LISTBOX::OnWheelUp() {
    ScrollTo(Clamp32(int64_t(TopIndex) - 1));
}

// Moves the selection one row and scrolls to it, and returns false at either end so that key
// repeat stops there. Stepping down from no selection picks row 0; stepping up from an index past
// the end picks n-1.
bool LISTBOX::StepSelection(int32_t delta) {
    const int32_t n = RowCount();
    if (n == 0) return false;
    if (delta < 0) {
        if (SelIndex <= 0) return false;
        SelIndex = std::min(SelIndex, n) - 1;
    } else {
        if (SelIndex >= n - 1) return false;
        SelIndex = std::max(SelIndex, -1) + 1;
    }
    ScrollIntoView(SelIndex);
    return true;
}

void LISTBOX::OnKeyDown() {
    const plat::InputState& in = plat::Input();
    const int32_t n = RowCount();
    if (n == 0) return;  // nothing to select in an empty list
    if (!IsRow(SelIndex)) SelIndex = -1;
    // Any event handler may destroy the list, so each Fire is followed by an alive check before
    // the next key is handled.
    const WEAKREF self(this);
    auto startRepeat = [&] {
        RepeatMs = kKeyRepeatFirstMs;
        RepeatTimer.Restart();
    };
    if (in.WentDown(vk::kUp) && SelIndex != 0) {
        // From no selection none stays, but the row choice is still reported.
        if (SelIndex > 0) StepSelection(-1);
        // With SelIndex -1 this calls ScrollTo(-1), which clamps to row 0, so Up from no selection
        // scrolls to the top.
        ScrollIntoView(SelIndex);
        startRepeat();
        ItemEvent.Fire(this);
        if (!self.Alive()) return;
    }
    if (in.WentDown(vk::kDown) && SelIndex < n - 1) {
        StepSelection(1);
        startRepeat();
        ItemEvent.Fire(this);
        if (!self.Alive()) return;
    }
    if (in.WentDown(vk::kPrior) && SelIndex != 0) {
        // Page keys move kPageRows rows, capped at the ends; from no selection, Page Up picks row
        // 0.
        SelIndex = std::max(SelIndex - kPageRows, 0);
        ScrollIntoView(SelIndex);
        ItemEvent.Fire(this);
        if (!self.Alive()) return;
    }
    if (in.WentDown(vk::kNext) && SelIndex < n - 1) {
        SelIndex = std::min(Clamp32(int64_t(SelIndex) + kPageRows), n - 1);
        ScrollIntoView(SelIndex);
        ItemEvent.Fire(this);
        if (!self.Alive()) return;
    }
    if (in.WentDown(vk::kSpace) && IsRow(SelIndex)) {
        LISTROW& row = Rows[size_t(SelIndex)];
        row.Checked = row.Checked == 0 ? 1 : 0;
        CheckEvent.Fire(this);
        if (!self.Alive()) return;
        ItemEvent.Fire(this);
        if (!self.Alive()) return;
    }
    if (in.WentDown(vk::kReturn) && IsRow(SelIndex)) FireEvent(EV_DOUBLE_CLICK);
}

void LISTBOX::OnKeyHeld() {
    const plat::InputState& in = plat::Input();
    const bool up = in.IsHeld(vk::kUp), down = in.IsHeld(vk::kDown);
    if (!up && !down) return;
    // Repeats only after a key-down has started the timer: the first step comes after 130 ms, then
    // one every 40 ms. Up wins when both keys are held.
    if (!RepeatTimer.IsRunning() || RepeatTimer.ElapsedMillis() <= RepeatMs) return;
    if (StepSelection(up ? -1 : 1)) {
        RepeatMs = kKeyRepeatNextMs;
        RepeatTimer.Restart();
        ItemEvent.Fire(this);
    }
}

}  // namespace qel
