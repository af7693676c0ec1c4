/*
 * Builds the record editors' common form: it deletes the caption's system buttons, docks a toolbar
 * and an info line with GUID and name boxes into the docker, and adds an undo and redo popup menu.
 * Toolbar buttons send their clicks to the form as CommonClick, each with its own tag. The name
 * box's finish event reaches OnEvent as NamaeFinish, which marks the form modified and copies the
 * name to the record. UpdateCaption builds the caption text from the record kind, a language text
 * and the modified flag.
 */
#include "gamewindow/qel_ucommon.h"

#include <vector>

#include "gui/qel_button.h"
#include "gui/qel_caption.h"
#include "gui/qel_docker.h"
#include "gui/qel_edit.h"
#include "gui/qel_edit_box.h"
#include "gui/qel_language.h"
#include "gui/qel_menu_item.h"
#include "gui/qel_panel.h"
#include "gui/qel_popup_menu.h"
#include "gui/qel_text.h"
#include "platform/render/font.h"
#include "project/kt_mng.h"

namespace qel {

namespace {

// Computed once so that OnEvent compares a number rather than the event name each time.
const uint32_t kNamaeFinishCrc = EventCrc("NamaeFinish");

}  // namespace

UCOMMON::UCOMMON(COMPONENT* owner, COMPONENT* parent) : FORM(owner, parent) {
    SetClassName("UCOMMON");
    // The editors show no system buttons on their caption.
    for (BUTTON* b : {pMinButton.Get(), pMaxButton.Get(), pCloseButton.Get(), pIconButton.Get()}) delete b;

    COMPONENT* docker = pDocker.Get();
    Toolbar = new PANEL(this, docker);
    Toolbar->Rect = Toolbar->DesignRect = RECT{0, 0, 100, 30};
    Toolbar->Dock = DOCK_TOP;
    SaveButton = AddToolButton(70, DOCK_LEFT, U"COMMON.SAVEEXIT", TAG_SAVE);
    DiscardButton = AddToolButton(70, DOCK_LEFT, U"COMMON.NOSAVEEXIT", TAG_DISCARD);
    DiscardButton->TextColor = RGB{128, 0, 0};
    CategoryButton = AddToolButton(80, DOCK_LEFT, U"COMMON.CATEGORY", TAG_CATEGORY);
    UndoButton = AddToolButton(60, DOCK_LEFT, U"MAIN.EDIT_UNDO", TAG_UNDO);
    RedoButton = AddToolButton(60, DOCK_LEFT, U"MAIN.EDIT_REDO", TAG_REDO);
    // An empty key makes AddToolButton skip the text, so this button carries a glyph instead.
    GlyphButton = AddToolButton(40, DOCK_RIGHT, U"", TAG_GLYPH);
    GlyphButton->Glyph = 8;

    InfoPanel = new PANEL(this, docker);
    InfoPanel->Rect = InfoPanel->DesignRect = RECT{0, 0, 100, 30};
    InfoPanel->Dock = DOCK_TOP;
    GuidBox = AddInfoBox(U"COMMON.GUID", DOCK_RIGHT);
    GuidBox->Edit->bReadOnly = true;
    // Both the edit control and its model are made read-only; the model may be absent.
    if (GuidBox->Edit->pModel) GuidBox->Edit->pModel->bEditable = false;
    NameBox = AddInfoBox(U"COMMON.NAME", DOCK_FILL);
    NameBox->Edit->FinishEvent.Bind(this, "NamaeFinish");
    // Ahead of the GUID box in Tab order.
    NameBox->SetOrder(NameBox->Order >= 2 ? NameBox->Order - 2 : 0);

    const std::vector<MENUITEM> items = {
        MENUITEM(LanguageText(U"undo"), kUndoShortcut, 0, TAG_UNDO),
        MENUITEM(LanguageText(U"redo"), kRedoShortcut, 0, TAG_REDO),
    };
    EditMenu = new POPUPMENU(this, InfoPanel, items);
}

UCOMMON::~UCOMMON() = default;

BUTTON* UCOMMON::AddToolButton(int32_t w, int32_t dock, std::u32string_view key, int32_t tag) {
    auto* b = new BUTTON(this, Toolbar);
    b->Rect = b->DesignRect = RECT{0, 0, w, 24};
    b->Dock = dock;
    if (!key.empty()) {
        b->Text = LanguageText(key);
        if (b->pText) b->pText->SetText(b->Text);
    }
    b->Tag = tag;
    b->BindEvent(EV_CLICK, this, "CommonClick");
    return b;
}

EDITBOX* UCOMMON::AddInfoBox(std::u32string_view labelKey, int32_t dock) {
    auto* box = new EDITBOX(this, InfoPanel);
    box->Rect = box->DesignRect = RECT{0, 0, 200, 24};
    box->Dock = dock;
    box->Margin = EDGES{4, 4, 6, 6};
    box->Label->SetAutoSize(true);
    box->Label->SetText(LanguageText(labelKey));
    box->SetArrangement(EDITBOX::ARRANGE_LEFT);
    box->ShowLeftButton(false);
    box->ShowRightButton(false);
    return box;
}

void UCOMMON::SetModified(bool) {
    // The argument is ignored, so this method can only set the flag, never clear it.
    bModified = true;
}

void UCOMMON::UpdateCaption(const KT_MNG* item) {
    CAPTION* caption = pCaption.Get();
    if (caption == nullptr) return;
    // The panel names are read once for the life of the program.
    static const std::array<std::u32string, kPanelNames> names = [] {
        std::array<std::u32string, kPanelNames> out;
        for (int32_t i = 0; i < kPanelNames; ++i) {
            std::u32string key = U"MAIN.PANEL_";
            key += static_cast<char32_t>(U'0' + i / 10);
            key += static_cast<char32_t>(U'0' + i % 10);
            out[static_cast<size_t>(i)] = LanguageText(key);
        }
        return out;
    }();
    std::u32string text;
    // Record kinds 1-15 pick the panel names in kind order.
    const int32_t kind = item != nullptr ? item->ClassKind() : 0;
    // A kind outside 1-15, or a null item (kind 0), adds no panel name, so the caption starts with
    // the editor text.
    if (kind >= 1 && kind <= kPanelNames) text = names[static_cast<size_t>(kind - 1)];
    text += LanguageText(U"MAIN.EDITOR");
    text += bModified ? U" * " : U"   ";
    caption->Text = text;
    if (caption->pText) caption->pText->SetText(text);
}

void UCOMMON::OnEvent(EVENT& slot, COMPONENT* sender) {
    if (slot.crc == kNamaeFinishCrc) {
        // SetModified is virtual, so a derived form's override runs here.
        SetModified(true);
        if (KT_MNG* record = GetRecord(); record != nullptr && NameBox != nullptr)
            record->TITLE = StringToAnsi(NameBox->Edit->Text);
    }
    FORM::OnEvent(slot, sender);
}

}  // namespace qel
