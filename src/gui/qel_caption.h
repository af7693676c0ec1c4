// The title bar of a form: a vertical gradient in the active or inactive tones of its form, the title
// text, and the form's system buttons as children. Presses, ticks and releases on it go on to its parent
// (the form), so dragging the caption moves the form.
#pragma once

#include <string>

#include "gui/qel_component.h"

namespace qel {

class CAPTION : public COMPONENT {
public:
    // pText made from the font and Text.
    CAPTION(COMPONENT* owner, COMPONENT* parent);
    ~CAPTION() override;

    // Title. Change it by assigning Text and the same text to pText.
    std::u32string Text;
    TONES ActiveColors{RGB{240, 240, 240}, RGB{208, 224, 192}, RGB{208, 224, 192}};
    TONES InactiveColors{RGB{224, 224, 224}, RGB{176, 192, 160}, RGB{128, 144, 112}};

    virtual const std::u32string& GetText() const { return Text; }
    virtual void SetActiveColors(const TONES& v) { ActiveColors = v; }
    virtual const TONES& GetActiveColors() const { return ActiveColors; }
    virtual void SetInactiveColors(const TONES& v) { InactiveColors = v; }
    virtual const TONES& GetInactiveColors() const { return InactiveColors; }

    // Takes the active or inactive tones into NormalColors by its form's state, then draws the gradient
    // and the title.
    void Paint() override;
    void OnButtonDown() override;
    void OnMouseTick() override;
    void OnButtonUp() override;
};

}  // namespace qel
