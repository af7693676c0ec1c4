// The client area of a form: fills what the caption leaves free and holds the form's controls.
#pragma once

#include "gui/qel_component.h"

namespace qel {

class DOCKER : public COMPONENT {
public:
    // Dock fill, Border 0, Shadow 0.
    DOCKER(COMPONENT* owner, COMPONENT* parent);
    ~DOCKER() override;
};

}  // namespace qel
