// The GUI mouse position of this frame: the desktop's, or the platform's own when there is no desktop
// (a control driven on its own by a test or a tool).
#pragma once

#include "gui/qel_desktop.h"
#include "gui/qel_types.h"
#include "platform/input/input.h"

namespace qel {

inline POINT GuiMousePos() {
    if (pDesktop) return pDesktop->MousePos;
    const plat::InputPoint p = plat::Input().MousePos();
    return POINT{p.x, p.y};
}

}  // namespace qel
