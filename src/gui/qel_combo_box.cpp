// The combo box: its list's life, the events between the two, keys, wheel and the capture modes.
#include "gui/qel_combo_box.h"

#include <algorithm>
#include <limits>

#include "device/kt_key_names.h"
#include "gui/qel_button.h"
#include "gui/qel_combo_popup.h"
#include "gui/qel_desktop.h"
#include "gui/qel_form.h"
#include "gui/qel_glyph.h"
#include "gui/qel_key_repeat.h"
#include "gui/qel_paint.h"
#include "gui/qel_popup.h"
#include "platform/input/vk_codes.h"
#include "platform/render/font.h"
#include "platform/render/renderer.h"

namespace qel {

namespace {

namespace vk = plat::vk;

// OnEvent tells the bound slots apart by these name checksums; the drop button's click and the
// combo box's own click both carry "ButtonClick".
const uint32_t kItemClick = EventCrc("ItemClick");
const uint32_t kDropButtonClick = EventCrc("ButtonClick");
const uint32_t kClosePopup = EventCrc("ClosePopup");

// Gamepad inputs as bits: buttons 0-15, the hat's four directions, then each of axes 0-4 below -0.5
// and above 0.5.
constexpr int kHatBit = 16;
constexpr int kAxisBit = 20;
constexpr int kPadButtons = 16;
constexpr float kAxisPress = 0.5f;

// Bits 0-15 are buttons, 16-19 the hat's up, down, left and right, and 20-29 axes 0-4, with below
// -0.5 in the even bit and above 0.5 in the odd one. A pad with fewer than four axes contributes
// no axis bits; one with exactly four uses axes 0-3.
uint32_t ActiveInputs(const plat::GamepadState& pad) {
    uint32_t bits = 0;
    const int buttons = std::min(pad.buttonCount, kPadButtons);
    for (int b = 0; b < buttons; ++b)
        if (pad.buttons[size_t(b)]) bits |= 1u << b;
    const bool hat[4] = {pad.hat.up, pad.hat.down, pad.hat.left, pad.hat.right};
    for (int d = 0; d < 4; ++d)
        if (hat[d]) bits |= 1u << (kHatBit + d);
    const int axes = pad.axisCount >= 5 ? 5 : (pad.axisCount == 4 ? 4 : 0);
    for (int a = 0; a < axes; ++a) {
        const float v = pad.axes[size_t(a)];
        if (v < -kAxisPress) bits |= 1u << (kAxisBit + 2 * a);
        if (v > kAxisPress) bits |= 1u << (kAxisBit + 2 * a + 1);
    }
    return bits;
}

// Pad code of input bit `bit` on a pad with `axisCount` axes.
int32_t PadCodeOf(int bit, int axisCount) {
    // Buttons map to codes 1-16.
    if (bit < kHatBit) return bit + 1;
    if (bit < kAxisBit) return 11 + (bit - kHatBit);  // up 11, down 12, left 13, right 14
    // For bit 25: axis 2, positive, so code 5 with five or more axes and 16 with exactly four.
    const int axis = (bit - kAxisBit) / 2;
    const bool positive = (bit - kAxisBit) % 2 == 1;
    // Negative and positive code of each axis: five or more axes, and exactly four.
    static constexpr int32_t kFive[5][2] = {{13, 14}, {11, 12}, {6, 5}, {15, 16}, {17, 18}};
    static constexpr int32_t kFour[4][2] = {{13, 14}, {11, 12}, {15, 16}, {17, 18}};
    if (axisCount >= 5) return kFive[axis][positive ? 1 : 0];
    if (axisCount == 4 && axis < 4) return kFour[axis][positive ? 1 : 0];
    return 0;
}

}  // namespace

// The combo box's own click is bound to itself as "ButtonClick", so a click on the field also
// opens or closes the list.
COMBOBOX::COMBOBOX(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    SetClassName("COMBOBOX");
    Border = 1;
    TabStop = true;
    Focusable = true;
    pText = std::make_unique<plat::DrawableText>(GetFont(), std::u32string());
    BindEvent(EV_CLICK, this, "ButtonClick");

    // The combo box is both owner and parent of the button, so it is deleted with the combo box.
    auto* button = new BUTTON(this, this);
    button->Rect = button->DesignRect = RECT{0, 0, 20, 20};
    button->Dock = DOCK_RIGHT;
    button->Border = 0;
    button->Glyph = GLYPH_DOWN;
    button->Radius = 0;
    button->TabStop = false;
    button->Focusable = false;
    button->Gloss = false;
    button->BindEvent(EV_CLICK, this, "ButtonClick");
    pDropButton = button;
}

COMBOBOX::~COMBOBOX() = default;

// Weak entries whose list is already gone are dropped. A list that is still the open popup stays
// queued, and every other one is deleted here.
void COMBOBOX::DeleteClosedLists() {
    std::vector<WEAKREF> keep;
    const COMPONENT* open = pPopup;
    for (const WEAKREF& ref : closedLists_) {
        COMPONENT* list = ref.Get();
        if (!list) continue;
        if (list == open) {
            keep.push_back(ref);  // still on screen: a later paint deletes it
        } else {
            delete list;
        }
    }
    closedLists_ = std::move(keep);
}

// The list is only queued, not deleted: this runs from inside the list's own events, and the next
// paint or opening deletes it.
void COMBOBOX::ForgetList() {
    COMBOPOPUP* list = pPopupList;
    pPopupList = nullptr;
    if (list) closedLists_.emplace_back(list);
}

void COMBOBOX::OpenList() {
    DeleteClosedLists();
    // The list goes on the desktop when there is one, else on the top of this component's tree.
    COMPONENT* desk = pDesktop ? static_cast<COMPONENT*>(pDesktop) : Root();
    auto* list = new COMBOPOPUP(this, this, Items);
    const WEAKREF listRef(list);

    // Below the combo box, cut to whole rows at the desktop's bottom; above it when more rows fit there.
    const POINT o = ScreenOrigin();
    const int64_t full = list->Rect.h;
    const int64_t deskTop = desk->Rect.y, deskBottom = int64_t(desk->Rect.y) + desk->Rect.h;
    const int64_t belowTop = int64_t(o.y) + list->Rect.y;
    const int64_t aboveBottom = int64_t(o.y) + 1;
    // Space cut to whole 20-pixel rows plus the 2-pixel border, never taller than the full list:
    // 95 pixels give 94 / 20 = 4 rows, height 82.
    const auto fit = [&](int64_t space) {
        return std::min(full, (space - 1) / COMBOPOPUP::kRowHeight * COMBOPOPUP::kRowHeight + 2);
    };
    int64_t top = belowTop, height = full;
    // The list only moves or shrinks when it would pass the desktop's bottom; then the side with
    // more room wins and a tie stays below.
    if (belowTop + full > deskBottom) {
        const int64_t below = fit(deskBottom - belowTop), above = fit(aboveBottom - deskTop);
        if (above > below) {
            height = above;
            top = aboveBottom - above;
        } else {
            height = below;
        }
        // A non-empty list keeps at least one row (22 pixels) even where less space is left.
        if (!Items.empty()) height = std::max<int64_t>(height, COMBOPOPUP::kRowHeight + 2);
        // Above, the top is worked out again from the final height so the list's bottom stays 1
        // pixel below the combo box's top edge.
        if (top != belowTop) top = aboveBottom - height;
    }
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    // The list's x from its constructor is relative to the combo box; adding the screen origin
    // places it in desktop terms.
    list->Rect.x = int32_t(std::clamp<int64_t>(int64_t(list->Rect.x) + o.x, kMin, kMax));
    list->Rect.y = int32_t(std::clamp<int64_t>(top, kMin, kMax));
    list->Rect.h = int32_t(std::clamp<int64_t>(height, 0, kMax));
    list->DesignRect = list->Rect;

    desk->AddChild(list);
    RECT out;
    // The list is laid out within its own rectangle; the leftover area returned in out is not
    // used.
    list->Layout(out, list->Rect);
    list->LayoutChildren();
    if (!listRef.Alive()) return;

    if (SelIndex >= 0 && SelIndex < list->RowCount()) {
        list->SelIndex = SelIndex;
        list->ScrollIntoView(SelIndex);
    } else {
        list->SelIndex = -1;
    }
    // Inputs already active now are noted before the popup opens, so in pad capture mode a held
    // button or a resting axis does not count as a press.
    SnapshotPads();
    const WEAKREF self(this);
    OpenPopup(list, true);
    if (!self.Alive()) return;
    // pPopupList is set only after OpenPopup returns and only if the list survived it.
    if (listRef.Alive()) pPopupList = list;
}

void COMBOBOX::CloseList() {
    ClosePopup(nullptr);
    ForgetList();
}

void COMBOBOX::TakeListChoice(COMBOPOPUP* list) {
    const WEAKREF self(this), listRef(list);
    // SelIndex is copied before the popup closes, while the list's selection is still known.
    SelIndex = list->SelIndex;
    ClosePopup(list);
    if (!self.Alive()) return;
    // CloseEvent reaches OnEvent as "ClosePopup", which already calls ForgetList; the second
    // ForgetList finds pPopupList null and queues nothing twice.
    if (listRef.Alive()) list->CloseEvent.Fire(list);
    if (!self.Alive()) return;
    ForgetList();
    // ChangeEvent fires on every pick, even of the row already selected.
    ChangeEvent.Fire(this);
}

void COMBOBOX::OnEvent(EVENT& slot, COMPONENT* sender) {
    if (slot.crc == kItemClick) {
        // Only a COMBOPOPUP sender counts; any other sender of "ItemClick" is ignored.
        if (auto* list = dynamic_cast<COMBOPOPUP*>(sender)) TakeListChoice(list);
    } else if (slot.crc == kDropButtonClick) {
        const WEAKREF self(this);
        if (pPopupList) {
            CloseList();
        } else {
            OpenList();
        }
        if (!self.Alive()) return;
        // Opening or closing also moves the form's focus to the combo box, but only when its form
        // is a FORM.
        if (auto* form = dynamic_cast<FORM*>(FindForm(false))) form->SetFocus(this);
    } else if (slot.crc == kClosePopup) {
        ForgetList();
    }
}

void COMBOBOX::OnPopupClose() {
    ForgetList();
}

void COMBOBOX::Paint() {
    // Closed lists are deleted here first, even when the combo box is hidden.
    DeleteClosedLists();
    if (!bShown || !Visible || Rect.w <= 0 || Rect.h <= 0) return;
    COMPONENT::Paint();
    plat::Renderer* renderer = plat::Renderer::Current();
    const int32_t n = int32_t(std::min<size_t>(Items.size(), size_t(std::numeric_limits<int32_t>::max())));
    // The shown text changes only for a valid selection that differs from the one shown last.
    if (SelIndex != ShownIndex && SelIndex >= 0 && SelIndex < n) {
        if (pText) pText->SetText(Items[size_t(SelIndex)]);
        ShownIndex = SelIndex;
    }
    const POINT o = ScreenOrigin();
    // With no selection (-1) no text is drawn.
    if (renderer && SelIndex >= 0 && pText) {
        const RGB ink = IsEnabled() ? RGB{0, 0, 0} : RGB{128, 128, 128};
        pText->Draw(*renderer, plat::Vec2(float(o.x + 2), float(o.y + Rect.h / 2)),
                    plat::TextAnchor::LeftCenter, ToColorF(ink));
    }
    PaintFocus(plat::RectF(float(o.x + 2), float(o.y + 2), float(ClientRect.w - 2), float(ClientRect.h - 2)));
    // In pad mode capture is polled here, once per paint, as long as the list is open.
    if (pPopupList && CaptureMode == CAPTURE_PAD) {
        const int32_t code = CapturePad();
        if (code > 0) Capture(code);
    }
}

void COMBOBOX::SnapshotPads() {
    const plat::InputState& in = plat::Input();
    for (int i = 0; i < plat::kMaxGamepads; ++i) padRest_[size_t(i)] = ActiveInputs(in.Pad(i));
}

int32_t COMBOBOX::CapturePad() {
    const plat::InputState& in = plat::Input();
    for (int i = 0; i < plat::kMaxGamepads; ++i) {
        const plat::GamepadState& pad = in.Pad(i);
        uint32_t& rest = padRest_[size_t(i)];
        // A disconnected pad forgets its resting inputs, so anything held when it reconnects
        // counts as fresh.
        if (!pad.connected) {
            rest = 0;
            continue;
        }
        const uint32_t active = ActiveInputs(pad);
        // Fresh inputs are those active now and not resting; resting bits that are now released
        // are dropped.
        const uint32_t fresh = active & ~rest;
        rest &= active;  // an input let go counts again when it comes back
        int32_t code = 0;
        // When several inputs are fresh, the highest bit wins; the first pad, in index order, with
        // a fresh input decides.
        for (int bit = 0; bit < 32; ++bit)
            if (fresh & (1u << bit)) code = PadCodeOf(bit, pad.axisCount);  // later rules override
        if (code > 0) return code;
    }
    return 0;
}

void COMBOBOX::Capture(int32_t row) {
    COMBOPOPUP* list = pPopupList;
    if (!list) return;
    const WEAKREF self(this);
    // A row outside the list gives -1, reported as a choice of no row.
    list->SelIndex = list->IsRow(row) ? row : -1;
    list->ScrollIntoView(list->SelIndex);
    // ItemEvent reaches OnEvent as "ItemClick", which takes the choice and fires ChangeEvent;
    // CloseList still runs afterwards.
    list->ItemEvent.Fire(list);
    if (!self.Alive()) return;
    CloseList();
}

void COMBOBOX::OnKeyDown() {
    const plat::InputState& in = plat::Input();
    COMBOPOPUP* list = pPopupList;
    // While closed, only Space does anything here: it opens the list.
    if (!list) {
        if (in.WentDown(vk::kSpace)) OpenList();
        return;
    }
    // In pad mode keys are ignored entirely, Escape and Space included; only a gamepad input ends
    // the capture.
    if (CaptureMode == CAPTURE_PAD) return;
    if (CaptureMode == CAPTURE_KEY) {
        // The keys the desktop routes.
        const int first = pDesktop ? pDesktop->KeyGroup.First : 8,
                  last = pDesktop ? pDesktop->KeyGroup.Last : 253;
        for (int key = std::max(first, 0); key <= std::min(last, plat::kVkCount - 1); ++key) {
            // The lowest key code that went down is taken, so Space or Escape is captured too when
            // it lies in the range.
            if (in.WentDown(key)) {
                Capture(FindKeyNameRow(key));
                return;
            }
        }
    }
    const WEAKREF self(this);
    if (in.WentDown(vk::kSpace)) {
        // Space takes the list's current row as the choice, through the same "ItemClick" path as a
        // mouse pick.
        list->ItemEvent.Fire(list);
        if (!self.Alive()) return;
        CloseList();
        return;
    }
    if (in.WentDown(vk::kEscape)) {
        CloseList();
        return;
    }
    const bool up = in.WentDown(vk::kUp), down = in.WentDown(vk::kDown);
    if (up || down) {
        // Up wins when both keys went down; the first repeat waits kKeyRepeatFirstMs.
        list->StepSelection(up ? -1 : 1);
        RepeatMs = kKeyRepeatFirstMs;
        RepeatTimer.Restart();
    }
}

void COMBOBOX::OnKeyHeld() {
    COMBOPOPUP* list = pPopupList;
    if (!list || CaptureMode == CAPTURE_KEY || CaptureMode == CAPTURE_PAD) return;
    const plat::InputState& in = plat::Input();
    const bool up = in.IsHeld(vk::kUp), down = in.IsHeld(vk::kDown);
    if (!up && !down) return;
    // A step happens only after the timer passes the delay; each step then shortens it to
    // kKeyRepeatNextMs until the key goes down again.
    if (!RepeatTimer.IsRunning() || RepeatTimer.ElapsedMillis() <= RepeatMs) return;
    list->StepSelection(up ? -1 : 1);
    RepeatMs = kKeyRepeatNextMs;
    RepeatTimer.Restart();
}

void COMBOBOX::OnWheelDown() {
    if (pPopupList) return;
    const int64_t n = int64_t(Items.size());
    // From -1 the wheel selects item 0; at the last item, or with no items, it stops. Values below
    // -1 are left alone.
    if (SelIndex < -1 || int64_t(SelIndex) >= n - 1) return;
    ++SelIndex;
    ChangeEvent.Fire(this);
}

void COMBOBOX::OnWheelUp() {
    if (pPopupList) return;
    if (SelIndex < 1) return;
    // A selection past the end is first cut to the item count: SelIndex 10 with 5 items becomes 4.
    SelIndex = int32_t(std::min<int64_t>(SelIndex, int64_t(Items.size()))) - 1;
    ChangeEvent.Fire(this);
}

}  // namespace qel
