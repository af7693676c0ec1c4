// The toolkit demo's editing form: edit boxes for a text, an integer and a float, combo boxes (one
// plain, one that captures the next key, one that captures the next gamepad input) and a list box with
// check boxes. A status line reports what the person did.
#pragma once

#include <cstdint>
#include <string>

#include "gui/qel_form.h"
#include "gui/qel_weak.h"

namespace qel {
class COMBOBOX;
class DESKTOP;
class EDITBOX;
class LABEL;
class LISTBOX;
}  // namespace qel

class GUI_EDIT_DEMO_FORM : public qel::FORM {
public:
    // On `desktop` at `rect`, laid out, not activated.
    GUI_EDIT_DEMO_FORM(qel::DESKTOP& desktop, const qel::RECT& rect);

    bool CanClose() override { return true; }
    void OnEvent(qel::EVENT& slot, qel::COMPONENT* sender) override;

    qel::WEAK<qel::LABEL> Status;
    qel::WEAK<qel::EDITBOX> NameBox;    // text
    qel::WEAK<qel::EDITBOX> VolumeBox;  // integer 0..100
    qel::WEAK<qel::EDITBOX> SpeedBox;   // float 0..10, step 0.25
    qel::WEAK<qel::COMBOBOX> LanguageCombo;
    qel::WEAK<qel::COMBOBOX> KeyCombo;  // captures a key
    qel::WEAK<qel::COMBOBOX> PadCombo;  // captures a gamepad input
    qel::WEAK<qel::LISTBOX> List;

private:
    void SetStatus(const std::u32string& text);
};

// Builds the editing form at the bottom left of an 800 x 600 desktop and returns it.
GUI_EDIT_DEMO_FORM* BuildEditDemo(qel::DESKTOP& desktop);
