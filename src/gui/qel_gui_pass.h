// The GUI pass of one displayed frame, in three parts so that a caller can draw between the desktop
// and the overlay (Main draws the game there until the game window paints it inside the desktop).
//
//   BeginGuiPass: whether the mouse counts as over the window (always with a DPI percentage other than
//                 100), the system cursor hidden then, the desktop's Update and SortForms.
//   PaintGui:     the scissor set to the window's client area, the GUI scale as the renderer's
//                 transform, the desktop and everything on it painted back to front.
//   EndGuiPass:   an overlay popup painted once more on top, then the toolkit's cursor at the mouse.
#pragma once

#include <cstdint>

namespace plat {
class System;
}  // namespace plat

namespace qel {

class DESKTOP;

void BeginGuiPass(DESKTOP& desktop, plat::System& system, int32_t dpiPercent);
void PaintGui(DESKTOP& desktop, plat::System& system);
void EndGuiPass(DESKTOP& desktop, plat::System& system);

// All three in order.
void RunGuiPass(DESKTOP& desktop, plat::System& system, int32_t dpiPercent);

}  // namespace qel
