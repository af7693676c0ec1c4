// A labelled edit field: a LABEL beside or above an EDIT, with two optional small buttons at the edit's
// sides (a glyph button on the left, a "..." button on the right). It arranges its label in one of four
// ways, passes the buttons' clicks and the edit's end of editing with a change on to its own listener,
// and can rewrite the edit's text as hexadecimal when editing ends.
//
// The box owns its parts (label, inner container, buttons, edit): they are deleted with it. Read and
// set the value through Edit (an EDIT: Text, IntValue, SyncValue ...).
#pragma once

#include <cstdint>

#include "gui/qel_button.h"
#include "gui/qel_component.h"
#include "gui/qel_edit.h"
#include "gui/qel_event.h"
#include "gui/qel_label.h"

namespace qel {

class EDITBOX : public COMPONENT {
public:
    // Label placements (SetArrangement): the label docked top, bottom, left or right of the field.
    static constexpr int32_t ARRANGE_TOP = 0;
    static constexpr int32_t ARRANGE_BOTTOM = 1;
    static constexpr int32_t ARRANGE_LEFT = 2;
    static constexpr int32_t ARRANGE_RIGHT = 3;

    // Builds the parts, arrangement 0 (label "Label" above the field), the left button hidden and the
    // right one shown.
    EDITBOX(COMPONENT* owner, COMPONENT* parent);
    ~EDITBOX() override;

    // ---- Parts (owned by the box; never null while the box lives) --------------------------------
    COMPONENT* Inner = nullptr;     // holds the buttons and the edit; fills the space the label leaves
    BUTTON* LeftButton = nullptr;   // glyph 8, Tag 1
    BUTTON* RightButton = nullptr;  // "...", Tag 2
    EDIT* Edit = nullptr;           // Tag 0; its finish event is bound to the box as "EditFinish"
    LABEL* Label = nullptr;         // 100 x 20 design size, text "Label"

    // ---- Fields ----------------------------------------------------------------------------------
    bool bHex = false;  // rewrite the edit's text as "0x" and eight hexadecimal digits when editing ends
    bool bLeftShown = false;
    bool bRightShown = true;
    int32_t Arrangement = ARRANGE_TOP;
    int32_t HexValue = 0;  // the value read at the last hexadecimal rewrite
    EVENT LeftEvent;       // the left button was clicked (or double-clicked)
    EVENT RightEvent;      // the right button was clicked (or double-clicked)
    EVENT FinishEvent;     // the edit's editing ended with a change

    // ---- Virtual operations ----------------------------------------------------------------------
    virtual const bool& IsHex() const { return bHex; }
    virtual const bool& IsLeftShown() const { return bLeftShown; }
    virtual const bool& IsRightShown() const { return bRightShown; }
    virtual const int32_t& GetArrangement() const { return Arrangement; }

    // The component's frame only (the parts paint themselves).
    void Paint() override;
    // "ButtonClick" from a part: Tag 1 fires LeftEvent, any other RightEvent. "EditFinish": the hex
    // rewrite when bHex, then FinishEvent.
    void OnEvent(EVENT& slot, COMPONENT* sender) override;
    // Sets the box's own flag; the parts follow with mode 2, a hidden button staying hidden. The given
    // mode is not used.
    void SetVisible(bool flag, int32_t mode) override;

    // ---- Operations ------------------------------------------------------------------------------
    // Stores the arrangement and docks and aligns the label for 0-3; any other value is only stored.
    void SetArrangement(int32_t mode);
    // Shows (enabled, 20 wide) or hides (disabled, 0 wide) a side button and records it.
    void ShowLeftButton(bool shown);
    void ShowRightButton(bool shown);

private:
    static void ShowButton(BUTTON& button, bool shown);
};

}  // namespace qel
