// The drop-down list of a combo box: a list box without check boxes, 20-pixel rows, made by the combo
// box each time its list opens and placed on the desktop as the open popup. It reports the chosen row
// to its combo box ("ItemClick") and tells it when it closes ("ClosePopup"). Its combo box steers it
// with the keys; it takes none itself.
#pragma once

#include <string>
#include <vector>

#include "gui/qel_event.h"
#include "gui/qel_list_box.h"

namespace qel {

class COMBOPOPUP : public LISTBOX {
public:
    // Height of one row.
    static constexpr int32_t kRowHeight = 20;

    // Border 1, not clipped by its ancestors, not focusable, no check boxes, row height 20, text at 2.
    // Starts at (0, h - 1) under its combo box (the display parent, of height h), as wide as the combo
    // box or its widest text, 2 + 20 per text high; ItemEvent and CloseEvent are bound to `combo`.
    COMBOPOPUP(COMPONENT* owner, COMPONENT* combo, const std::vector<std::u32string>& texts);
    ~COMBOPOPUP() override;

    EVENT CloseEvent;  // bound to the combo box as "ClosePopup"

    // The combo box steers the list: no keys of its own.
    void OnKeyDown() override {}
};

}  // namespace qel
