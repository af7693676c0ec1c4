/*
 * Builds the editing form of the toolkit demo and reports its controls' events in a status label.
 * Each edit box is bound to "EditFinish", each combo box to "ComboChange", the list to "ListItem"
 * and "ListCheck", and the name box's right button to "Browse". OnEvent recognises the slot by the
 * CRC of its name, writes a line that describes the sender's current state, and then passes the
 * event on to FORM::OnEvent.
 */
#include "gui_demo_edit.h"

#include <string>
#include <vector>

#include "device/kt_key_names.h"
#include "gui/qel_caption.h"
#include "gui/qel_combo_box.h"
#include "gui/qel_desktop.h"
#include "gui/qel_docker.h"
#include "gui/qel_edit.h"
#include "gui/qel_edit_box.h"
#include "gui/qel_label.h"
#include "gui/qel_list_box.h"
#include "gui/qel_text.h"

namespace {

using qel::RECT;

// Each byte becomes one code point, which leaves ASCII text such as key names and digits
// unchanged.
std::u32string Text(std::string_view s) {
    return std::u32string(s.begin(), s.end());
}

qel::EDITBOX* AddBox(qel::FORM* form, const RECT& r, const std::u32string& label) {
    auto* box = new qel::EDITBOX(form, form->pDocker);
    box->Rect = box->DesignRect = r;
    // The label goes on the left, the right button is hidden and "EditFinish" is bound; a caller
    // that wants the button shows it again.
    box->SetArrangement(qel::EDITBOX::ARRANGE_LEFT);
    box->Label->SetText(label);
    box->ShowRightButton(false);
    box->FinishEvent.Bind(form, "EditFinish");
    return box;
}

qel::COMBOBOX* AddCombo(qel::FORM* form, int32_t y, const std::u32string& label,
                        const std::vector<std::u32string>& items) {
    auto* l = new qel::LABEL(form, form->pDocker);
    l->Rect = l->DesignRect = RECT{6, y, 96, 20};
    l->SetText(label);
    auto* combo = new qel::COMBOBOX(form, form->pDocker);
    combo->Rect = combo->DesignRect = RECT{104, y, 82, 20};
    combo->SetItems(items);
    combo->ChangeEvent.Bind(form, "ComboChange");
    return combo;
}

}  // namespace

GUI_EDIT_DEMO_FORM::GUI_EDIT_DEMO_FORM(qel::DESKTOP& desktop, const RECT& rect) : FORM(&desktop, &desktop) {
    Rect = DesignRect = rect;
    if (pCaption) {
        pCaption->Text = U"Editing";
        pCaption->pText->SetText(pCaption->Text);
    }
    auto* status = new qel::LABEL(this, pDocker);
    status->Rect = status->DesignRect = RECT{6, 4, 276, 18};
    status->SetText(U"Type, pick, press a key or a pad button.");
    Status = status;

    qel::EDITBOX* name = AddBox(this, RECT{6, 26, 180, 20}, U"Name");
    name->ShowRightButton(true);
    name->RightEvent.Bind(this, "Browse");
    name->Edit->SetText(U"Tessaroon");
    NameBox = name;
    qel::EDITBOX* volume = AddBox(this, RECT{6, 50, 180, 20}, U"Volume 0-100");
    // Integer mode limited to 0..100 and starting at 50; SyncValue is called only after the limits
    // and the value are all set.
    volume->Edit->ValueMode = qel::EDIT::MODE_INT;
    volume->Edit->IntMin = 0;
    volume->Edit->IntMax = 100;
    volume->Edit->IntValue = 50;
    volume->Edit->SyncValue(false);
    VolumeBox = volume;
    qel::EDITBOX* speed = AddBox(this, RECT{6, 74, 180, 20}, U"Speed 0-10");
    speed->Edit->ValueMode = qel::EDIT::MODE_FLOAT;
    speed->Edit->FloatMin = 0.0f;
    speed->Edit->FloatMax = 10.0f;
    speed->Edit->FloatStep = 0.25f;
    speed->Edit->FloatValue = 1.5f;
    speed->Edit->SyncValue(false);
    SpeedBox = speed;

    LanguageCombo = AddCombo(this, 102, U"Language", {U"Auto", U"English", U"\u65E5\u672C\u8A9E"});
    LanguageCombo->SelIndex = 0;
    std::vector<std::u32string> keys, pads;
    // The key rows are built from KeyNames in order, so the row FindKeyNameRow gives for 'Z' is
    // also that key's index in the combo.
    for (const KT_KEY_NAME& k : KeyNames) keys.push_back(Text(k.text));
    for (std::string_view p : PadButtonNames) pads.push_back(Text(p));
    KeyCombo = AddCombo(this, 126, U"Key (press one)", keys);
    KeyCombo->SetCaptureMode(qel::COMBOBOX::CAPTURE_KEY);
    KeyCombo->SelIndex = FindKeyNameRow('Z');
    PadCombo = AddCombo(this, 150, U"Pad (press one)", pads);
    PadCombo->SetCaptureMode(qel::COMBOBOX::CAPTURE_PAD);
    PadCombo->SelIndex = 1;

    auto* list = new qel::LISTBOX(this, pDocker);
    list->Rect = list->DesignRect = RECT{192, 26, 90, 196};
    for (int i = 1; i <= 20; ++i) list->AddRow(U"Row " + Text(std::to_string(i)));
    list->ItemEvent.Bind(this, "ListItem");
    list->CheckEvent.Bind(this, "ListCheck");
    List = list;
    Relayout();
}

void GUI_EDIT_DEMO_FORM::SetStatus(const std::u32string& text) {
    if (qel::LABEL* s = Status) s->SetText(text);
}

void GUI_EDIT_DEMO_FORM::OnEvent(qel::EVENT& slot, qel::COMPONENT* sender) {
    static const uint32_t kFinish = qel::EventCrc("EditFinish");
    static const uint32_t kBrowse = qel::EventCrc("Browse");
    static const uint32_t kCombo = qel::EventCrc("ComboChange");
    static const uint32_t kItem = qel::EventCrc("ListItem");
    static const uint32_t kCheck = qel::EventCrc("ListCheck");
    if (slot.crc == kFinish) {
        // Reports the box's label and its current text, for example "Name: Tessaroon".
        if (auto* box = dynamic_cast<qel::EDITBOX*>(sender))
            SetStatus(box->Label->Text + U": " + box->Edit->Text);
    } else if (slot.crc == kBrowse) {
        SetStatus(U"The ... button");
    } else if (slot.crc == kCombo) {
        if (auto* combo = dynamic_cast<qel::COMBOBOX*>(sender)) {
            const int32_t i = combo->SelIndex;
            // A SelIndex below 0 or past the last item reads as "Picked nothing".
            const bool valid = i >= 0 && size_t(i) < combo->Items.size();
            SetStatus(U"Picked " + (valid ? combo->Items[size_t(i)] : std::u32string(U"nothing")));
        }
    } else if (slot.crc == kItem || slot.crc == kCheck) {
        // Both list events report the selected row, for example "Row 3, ticked" when its box is
        // checked; with no valid selection the status is left as it was.
        if (qel::LISTBOX* list = List; list && list->IsRow(list->SelIndex)) {
            const qel::LISTROW& row = list->Rows[size_t(list->SelIndex)];
            SetStatus(row.Text + (row.Checked ? U", ticked" : U""));
        }
    }
    FORM::OnEvent(slot, sender);
}

GUI_EDIT_DEMO_FORM* BuildEditDemo(qel::DESKTOP& desktop) {
    // The form is only created; nothing here activates it.
    return new GUI_EDIT_DEMO_FORM(desktop, RECT{20, 330, 300, 260});
}
