// A scrolled list of rows, each a text with an optional check box and an optional icon. A vertical
// scroll bar shows when the rows do not fit; rows are chosen with the mouse (press selects, release
// reports) or the keyboard (arrows with key-held repeat, Page Up/Down, Space toggles the check box,
// Enter reports a double click through event slot 1).
//
// The list box owns its scroll bar. Listeners of ItemEvent and CheckEvent may delete the list box.
// Row indices outside the rows are never painted, hit or toggled; SelIndex -1 means no selection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/qel_component.h"
#include "gui/qel_event.h"
#include "gui/qel_weak.h"

namespace qel {

class IMAGES;
class SCROLL;

// One row of a list box.
struct LISTROW {
    std::u32string Text;
    int32_t Checked = 0;  // non-zero when ticked (negative: drawn as the grey mark)
    uint32_t Icon = 0;    // image index in the high 16 bits, cell index in the low 16; kNoIcon for none

    static constexpr uint32_t kNoIcon = 0xFFFFFFFFu;
};

class LISTBOX : public COMPONENT {
public:
    // What the last left press did (PressFlags bits).
    static constexpr uint32_t PRESS_CHECK = 1;  // toggled a check box
    static constexpr uint32_t PRESS_ROW = 2;    // selected a row
    static constexpr uint32_t PRESS_NONE = 4;   // hit no row
    // Page Up / Page Down move the selection this many rows.
    static constexpr int32_t kPageRows = 15;

    // TabStop and Focusable; the vertical scroll bar (owned by the list box, docked right, 20 wide)
    // with its value event bound to the list box as "ScrollChange".
    LISTBOX(COMPONENT* owner, COMPONENT* parent);
    ~LISTBOX() override;

    // ---- Fields ----------------------------------------------------------------------------------
    int32_t TopIndex = 0;    // first row shown
    bool bInLayout = false;  // guard while UpdateScroll lays out the children
    uint32_t PressFlags = 0;
    int32_t HoverIndex = -1;  // row under the mouse
    WEAK<SCROLL> pScroll;
    const IMAGES* pImages = nullptr;  // icon images, borrowed; must outlive the list box while set
    std::vector<LISTROW> Rows;
    int32_t SelIndex = -1;   // selected row, -1 none
    int32_t RowHeight = 18;  // pixels per row; values below 1 count as 1
    int32_t TextX = 22;      // x of the text and of the selection band inside the client area
    int32_t IconX = 11;      // x of the icon centre
    bool bOption = false;    // free flag
    bool bChecks = true;     // rows show check boxes
    bool bIcons = false;     // rows show icons
    int32_t CheckSize = 18;  // side of the check box
    EVENT ItemEvent;         // a row was chosen (or a press hit no row)
    EVENT CheckEvent;        // a check box was toggled

    // ---- Virtual operations ----------------------------------------------------------------------
    // Replaces the rows with a copy; top row, selection and hover are kept inside the new rows.
    virtual void SetRows(const std::vector<LISTROW>& rows);
    virtual const int32_t& GetSelIndex() const { return SelIndex; }
    virtual void SetRowHeight(const int32_t& v) { RowHeight = v; }
    virtual const int32_t& GetRowHeight() const { return RowHeight; }
    virtual void SetTextX(const int32_t& v) { TextX = v; }
    virtual const int32_t& GetTextX() const { return TextX; }
    virtual void SetIconX(const int32_t& v) { IconX = v; }
    virtual const int32_t& GetIconX() const { return IconX; }
    virtual void SetOption(const bool& v) { bOption = v; }
    virtual const bool& GetOption() const { return bOption; }
    virtual void SetChecks(const bool& v) { bChecks = v; }
    virtual const bool& GetChecks() const { return bChecks; }
    virtual void SetIcons(const bool& v) { bIcons = v; }
    virtual const bool& GetIcons() const { return bIcons; }
    virtual void SetCheckSize(const int32_t& v) { CheckSize = v; }
    virtual const int32_t& GetCheckSize() const { return CheckSize; }

    // "ScrollChange" from the scroll bar: TopIndex follows its value.
    void OnEvent(EVENT& slot, COMPONENT* sender) override;
    void Paint() override;
    // Left press: selects the row under the mouse (toggling its check box on the check column), or
    // clears the selection when no row is hit.
    void OnButtonDown() override;
    void OnMouseTick() override;  // hover follows the mouse
    // Left release: check event and/or item event for what the press did.
    void OnButtonUp() override;
    void OnMouseLeave() override;
    void OnWheelDown() override;  // one row down
    void OnWheelUp() override;    // one row up
    void OnKeyDown() override;
    void OnKeyHeld() override;  // Up / Down repeat
    void OnLayout() override;   // fits the scroll bar while visible

    // ---- Operations ------------------------------------------------------------------------------
    // Appends a row (unchecked, icon 0) and fits the scroll bar; returns the new row, valid until the
    // rows change again.
    LISTROW& AddRow(const std::u32string& text);
    // Shows and ranges the scroll bar when the rows do not fit, else hides it; TopIndex follows its
    // value; lays the children out unless already laying out.
    void UpdateScroll();
    // Makes `row` the top row as far as the scroll range allows (only while the scroll bar is enabled).
    void ScrollTo(int32_t row);
    // Scrolls so that `row` is visible.
    void ScrollIntoView(int32_t row);
    // The row under a GUI point (-1 when no existing row is there) and whether the point lies off the
    // check column (always when bChecks is false).
    struct HIT {
        bool offCheck = true;
        int32_t row = -1;
    };
    HIT HitRow(POINT point) const;
    // Number of whole rows the client area shows.
    int32_t VisibleRows() const;
    int32_t RowCount() const;
    bool IsRow(int32_t row) const { return row >= 0 && row < RowCount(); }
    // Moves the selection one row up (-1) or down (+1) within the rows (down from no selection selects
    // the first row) and scrolls it into view; false when it stays. Fires nothing.
    bool StepSelection(int32_t delta);

private:
    void ClampToRows();
    // Paints row r with its top at y.
    void PaintRow(int32_t r, float y);
};

}  // namespace qel
