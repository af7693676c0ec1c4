// The push button: a rounded face with an optional gloss band, a centred caption and glyph. A button
// with a Group is a toggle: clicking it checks it and unchecks the other buttons of its group among its
// parent's children.
#pragma once

#include <cstdint>
#include <string>

#include "gui/qel_component.h"

namespace qel {

class BUTTON : public COMPONENT {
public:
    // Border 1, Shadow 0, TabStop and Focusable; pText made from the font with an empty text.
    BUTTON(COMPONENT* owner, COMPONENT* parent);
    ~BUTTON() override;

    // Caption. Change it by assigning Text and the same text to pText.
    std::u32string Text;
    int32_t Glyph = 0;  // glyph kind drawn in the centre; 0 none
    int32_t Radius = 3;
    bool Gloss = true;
    int32_t Group = 0;  // toggle group; 0 = an ordinary push button
    bool Checked = false;
    bool AllowUncheck = false;
    bool SpaceClicks = true;
    RGB TextColor{0, 0, 0};

    virtual const std::u32string& GetText() const { return Text; }
    virtual void SetGlyph(const int32_t& v) { Glyph = v; }
    virtual const int32_t& GetGlyph() const { return Glyph; }
    virtual void SetRadius(const int32_t& v) { Radius = v; }
    virtual const int32_t& GetRadius() const { return Radius; }
    virtual void SetGloss(const bool& v) { Gloss = v; }
    virtual const bool& GetGloss() const { return Gloss; }
    virtual void SetGroup(const int32_t& v) { Group = v; }
    virtual const int32_t& GetGroup() const { return Group; }
    virtual void SetChecked(const bool& v) { Checked = v; }
    virtual const bool& GetChecked() const { return Checked; }
    virtual void SetAllowUncheck(const bool& v) { AllowUncheck = v; }
    virtual const bool& GetAllowUncheck() const { return AllowUncheck; }
    virtual void SetSpaceClicks(const bool& v) { SpaceClicks = v; }
    virtual const bool& GetSpaceClicks() const { return SpaceClicks; }
    virtual void SetTextColor(const RGB& v) { TextColor = v; }
    virtual const RGB& GetTextColor() const { return TextColor; }

    void Paint() override;
    // Group buttons: check this one and uncheck the rest of the group (or uncheck it when it is checked
    // and AllowUncheck is set). Push buttons report their click through event slot 0 only.
    void OnClick() override;
    // Space went down: OnClick, then event slot 0, enabled or not.
    void OnKeyDown() override;
};

}  // namespace qel
