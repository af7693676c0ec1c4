// The combo box's drop-down list: its look and its size from the texts.
#include "gui/qel_combo_popup.h"

#include <algorithm>
#include <limits>

#include "gui/qel_text.h"

namespace qel {

// `combo` is the display parent, so the list's coordinates start out relative to the combo box.
COMBOPOPUP::COMBOPOPUP(COMPONENT* owner, COMPONENT* combo, const std::vector<std::u32string>& texts)
    : LISTBOX(owner, combo) {
    SetClassName("COMBOPOPUP");
    Border = 1;
    ClipMode = 1;
    Focusable = false;
    bChecks = false;
    RowHeight = kRowHeight;
    TextX = 2;
    if (combo) {
        ItemEvent.Bind(combo, "ItemClick");
        CloseEvent.Bind(combo, "ClosePopup");
    }
    // The width is the combo box's or the widest text's, whichever is larger, without TextX added.
    // The height is 2 plus 20 per text, only 2 for none, and y comboH - 1 lays the list over the
    // combo box's bottom edge.
    const int32_t comboW = combo ? combo->Rect.w : 0, comboH = combo ? combo->Rect.h : 0;
    int64_t w = comboW, h = 2;
    for (const std::u32string& text : texts) {
        AddRow(text);
        w = std::max<int64_t>(w, TextWidth(text, GetFont()));
        h += kRowHeight;
    }
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    Rect = DesignRect = RECT{0, comboH - 1, int32_t(std::min(w, kMax)), int32_t(std::min(h, kMax))};
}

COMBOPOPUP::~COMBOPOPUP() = default;

}  // namespace qel
