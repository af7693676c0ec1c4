/*
 * Splits one frame's GUI work into an update step, a desktop paint and an overlay step, and each
 * step sets up the renderer itself so that a caller may draw between them. BeginGuiPass must come
 * before PaintGui because Update and SortForms decide what is painted and in which order.
 */
#include "gui/qel_gui_pass.h"

#include "gui/qel_cursor.h"
#include "gui/qel_desktop.h"
#include "gui/qel_popup.h"
#include "platform/render/mat3x2.h"
#include "platform/render/renderer.h"
#include "platform/window/system.h"

namespace qel {

namespace {

// Example: a client width of 1920 at UiScale 1.5 gives a scissor width of 1280 GUI units; a zero
// or negative scale counts as 1 so the division stays defined.
void ClientScissor(DESKTOP& desktop, plat::System& system) {
    // The client size is in window pixels; the scissor helper multiplies GUI units by the scale.
    const double s = desktop.UiScale > 0.0 ? desktop.UiScale : 1.0;
    desktop.ScissorRect(RECT{0, 0, int32_t(system.ClientWidth() / s), int32_t(system.ClientHeight() / s)});
}

}  // namespace

void BeginGuiPass(DESKTOP& desktop, plat::System& system, int32_t dpiPercent) {
    desktop.bMouseOverClient = dpiPercent == 100 ? system.IsCursorOverClient() : true;
    // The system cursor is hidden because EndGuiPass draws the toolkit's own cursor at the mouse.
    if (desktop.bMouseOverClient) system.SetCursorVisible(false);
    desktop.Update();
    desktop.SortForms();
}

void PaintGui(DESKTOP& desktop, plat::System& system) {
    plat::Renderer& renderer = system.GetRenderer();
    renderer.SetTransform(plat::Mat3x2::Identity(),
                          plat::Mat3x2::Scale(float(desktop.UiScale), float(desktop.UiScale)));
    ClientScissor(desktop, system);
    desktop.PaintTree(&desktop);
}

void EndGuiPass(DESKTOP& desktop, plat::System& system) {
    plat::Renderer& renderer = system.GetRenderer();
    // Set again because the caller may have changed the transform between PaintGui and this call.
    renderer.SetTransform(plat::Mat3x2::Identity(),
                          plat::Mat3x2::Scale(float(desktop.UiScale), float(desktop.UiScale)));
    if (COMPONENT* popup = pPopup; popup && bPopupOverlay) {
        ClientScissor(desktop, system);
        desktop.PaintTree(popup);
    }
    ClientScissor(desktop, system);
    if (desktop.bMouseOverClient && pCursor) pCursor->Draw(renderer, desktop.MousePos, pCursor->Kind, true);
    renderer.ClearScissor();
    renderer.SetTransform(plat::Mat3x2::Identity(), plat::Mat3x2::Identity());
}

void RunGuiPass(DESKTOP& desktop, plat::System& system, int32_t dpiPercent) {
    BeginGuiPass(desktop, system, dpiPercent);
    PaintGui(desktop, system);
    EndGuiPass(desktop, system);
}

}  // namespace qel
