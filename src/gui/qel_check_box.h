// A label with a check box: unchecked (0), checked (positive) or indeterminate (negative). A left
// release or Space toggles it (indeterminate counts as checked) and fires ChangeEvent.
#pragma once

#include <cstdint>
#include <string>

#include "gui/qel_label.h"

namespace qel {

class CHECKBOX : public LABEL {
public:
    // TabStop and Focusable, Alignment 3, TextOffset (19, 0).
    CHECKBOX(COMPONENT* owner, COMPONENT* parent);
    ~CHECKBOX() override;

    EVENT ChangeEvent;  // fired when the state changes
    int32_t BoxSize = 16;
    int32_t BoxGap = 3;
    int32_t Checked = 0;  // 0 unchecked, positive checked, negative indeterminate

    // The box's top-left corner in own coordinates for `alignment` (0-8; other values (0, 0)).
    POINT BoxPosition(int32_t alignment) const;

    void SetText(const std::u32string& text) override;
    // Also moves TextOffset clear of the box for alignments 0-8.
    void SetAlignment(const int32_t& v) override;
    virtual void SetBoxSize(const int32_t& v) { BoxSize = v; }
    virtual const int32_t& GetBoxSize() const { return BoxSize; }
    virtual void SetBoxGap(const int32_t& v) { BoxGap = v; }
    virtual const int32_t& GetBoxGap() const { return BoxGap; }
    virtual void SetChecked(const int32_t& v) { Checked = v; }
    virtual const int32_t& GetChecked() const { return Checked; }

    void Paint() override;
    void OnButtonUp() override;
    void OnKeyDown() override;

private:
    void Toggle();
};

}  // namespace qel
