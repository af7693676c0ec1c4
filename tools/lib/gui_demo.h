// The toolkit demo: forms with buttons, check boxes, scroll bars and a menu bar with popup menus, built
// on a desktop so that a person (tess_gui_demo) and the tests can use the toolkit on its own.
#pragma once

#include <cstdint>
#include <string>

#include "gui/qel_form.h"
#include "gui/qel_weak.h"

namespace qel {
class BUTTON;
class CHECKBOX;
class DESKTOP;
class LABEL;
class POPUPMENU;
class SCROLL;
}  // namespace qel

// Menu ids of the demo.
enum GUI_DEMO_MENU : int32_t {
    DEMO_NEW_FORM = 101,
    DEMO_CLOSE_FORM = 102,
    DEMO_QUIT = 103,
    DEMO_MAXIMISE = 201,
    DEMO_RESTORE = 202,
    DEMO_MINIMISE = 203,
    DEMO_LAYER_FRONT = 211,
    DEMO_LAYER_NORMAL = 212,
    DEMO_ABOUT = 301,
    DEMO_DISABLED = 302,
};

// A demo form: closable, with a status line that reports what the person did.
class GUI_DEMO_FORM : public qel::FORM {
public:
    // On `desktop`, at `rect`, titled `title`; `withControls` adds the menu bar and the controls.
    GUI_DEMO_FORM(qel::DESKTOP& desktop, const qel::RECT& rect, const std::u32string& title,
                  bool withControls);

    bool CanClose() override { return true; }
    void OnEvent(qel::EVENT& slot, qel::COMPONENT* sender) override;

    qel::WEAK<qel::LABEL> Status;
    qel::WEAK<qel::SCROLL> HScroll;
    qel::WEAK<qel::SCROLL> VScroll;
    qel::WEAK<qel::CHECKBOX> Check;
    qel::WEAK<qel::BUTTON> NewButton;
    qel::WEAK<qel::BUTTON> CloseButton;
    qel::WEAK<qel::BUTTON> MenuButtons[3];  // File, Window, Help
    qel::WEAK<qel::POPUPMENU> Menus[3];
    int32_t LastMenuId = 0;
    bool QuitRequested = false;

private:
    void SetStatus(const std::u32string& text);
    void OpenForm();
};

// Builds the demo's two forms on the desktop (the first, with the controls, active) and returns the
// first.
GUI_DEMO_FORM* BuildGuiDemo(qel::DESKTOP& desktop);
