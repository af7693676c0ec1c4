// A one-line field that shows its selected text and a drop button. A click on either, or Space, opens
// a drop-down list (COMBOPOPUP) below it, or above it when there is more room there; picking a row with
// the mouse, Space or Up/Down then Space selects it and fires ChangeEvent. The wheel steps through the
// items while the list is closed.
//
// Capture modes (for binding inputs): with CaptureMode 1 the next keyboard key that goes down while the
// list is open selects that key's row of KeyNames (the items are expected to be the key names in table
// order); with CaptureMode 2 the next gamepad input selects the row of its pad code (0-18, items in
// pad-code order). Only inputs that change after the list opened count: a key held or an axis resting
// at an end when it opens is not a press.
//
// Each opening makes a new list; a closed list is deleted on the next frame (never inside its own
// event). The combo box owns its drop button and its lists. The selection has no setter: write SelIndex
// and fire ChangeEvent yourself when needed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/qel_component.h"
#include "gui/qel_event.h"
#include "gui/qel_weak.h"
#include "platform/input/input.h"

namespace qel {

class BUTTON;
class COMBOPOPUP;

class COMBOBOX : public COMPONENT {
public:
    static constexpr int32_t CAPTURE_NONE = 0;
    static constexpr int32_t CAPTURE_KEY = 1;  // a keyboard key picks its KeyNames row
    static constexpr int32_t CAPTURE_PAD = 2;  // a gamepad input picks its pad code

    // Border 1, TabStop, Focusable; the drop button (glyph 9, docked right, 20 wide); its own click and
    // the drop button's are bound to itself as "ButtonClick".
    COMBOBOX(COMPONENT* owner, COMPONENT* parent);
    ~COMBOBOX() override;

    // ---- Fields ----------------------------------------------------------------------------------
    WEAK<BUTTON> pDropButton;
    WEAK<COMBOPOPUP> pPopupList;  // the open list, or null
    int32_t ShownIndex = -1;      // the item whose text the field shows now
    std::vector<std::u32string> Items;
    int32_t SelIndex = -1;  // selected item, -1 none
    int32_t CaptureMode = CAPTURE_NONE;
    EVENT ChangeEvent;  // the user changed the selection

    // ---- Virtual operations ----------------------------------------------------------------------
    virtual void SetItems(const std::vector<std::u32string>& items) { Items = items; }
    virtual const int32_t& GetSelIndex() const { return SelIndex; }
    virtual void SetCaptureMode(const int32_t& v) { CaptureMode = v; }
    virtual const int32_t& GetCaptureMode() const { return CaptureMode; }

    // "ItemClick" (the list chose a row), "ButtonClick" (open or close the list, take the focus),
    // "ClosePopup" (the list closed).
    void OnEvent(EVENT& slot, COMPONENT* sender) override;
    // Frame, the selected text, the focus frame; the pad capture while the list is open in mode 2.
    void Paint() override;
    void OnWheelDown() override;  // next item while the list is closed
    void OnWheelUp() override;    // previous item while the list is closed
    void OnKeyDown() override;
    void OnKeyHeld() override;     // Up / Down repeat in the open list
    void OnPopupClose() override;  // the list was closed by the popup layer

    // ---- Operations ------------------------------------------------------------------------------
    // Makes a new list from Items below (or above) the combo box on the desktop and opens it as the
    // popup, with the current selection selected and in view.
    void OpenList();
    // Closes the open popup; the list is deleted on the next frame.
    void CloseList();

    // Deletes the lists that have closed (the combo box does this itself at its next paint).
    void DeleteClosedLists();

private:
    // The list's choice: SelIndex follows it, the list closes, ChangeEvent fires.
    void TakeListChoice(COMBOPOPUP* list);
    // Selects `row` in the open list (none when it is no row) and reports it as chosen; closes the list.
    void Capture(int32_t row);
    // The pad code of an input that went active since the list opened, 0 when none.
    int32_t CapturePad();
    // Remembers the list's inputs that are active now, so that they do not count as presses.
    void SnapshotPads();
    void ForgetList();

    std::vector<WEAKREF> closedLists_;
    // Gamepad inputs active when the list opened (or since, until let go): bit per input of each pad.
    std::array<uint32_t, plat::kMaxGamepads> padRest_{};
};

}  // namespace qel
