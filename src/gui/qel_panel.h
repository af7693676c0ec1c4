// A container drawn as a component, with an optional text in its centre.
#pragma once

#include <string>

#include "gui/qel_component.h"

namespace qel {

class PANEL : public COMPONENT {
public:
    // pText made from the font with an empty text.
    PANEL(COMPONENT* owner, COMPONENT* parent);
    ~PANEL() override;

    // Change it by assigning Text and the same text to pText.
    std::u32string Text;

    virtual const std::u32string& GetText() const { return Text; }

    void Paint() override;
};

}  // namespace qel
