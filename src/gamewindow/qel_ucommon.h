// The common base form of the authoring tool's record editors: a toolbar of action buttons, a line with
// the edited record's GUID and name, an undo and redo menu, a modified flag and a busy counter. In the
// player its one use is as the base of the game window, which deletes the caption and the docker right
// after construction: the toolbar, the boxes and the menu then lie outside the form's display tree and
// are never painted, hit or given keys. Its state operations stay part of the game window's class.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "gui/qel_form.h"

class KT_MNG;

namespace qel {

class BUTTON;
class EDITBOX;
class PANEL;
class POPUPMENU;

class UCOMMON : public FORM {
public:
    // Tags of the toolbar buttons (and ids of the edit menu's items).
    static constexpr int32_t TAG_SAVE = static_cast<int32_t>(0x80000000u);
    static constexpr int32_t TAG_DISCARD = static_cast<int32_t>(0x80000001u);
    static constexpr int32_t TAG_CATEGORY = static_cast<int32_t>(0x80000002u);
    static constexpr int32_t TAG_UNDO = static_cast<int32_t>(0x80000004u);
    static constexpr int32_t TAG_REDO = static_cast<int32_t>(0x80000005u);
    static constexpr int32_t TAG_GLYPH = static_cast<int32_t>(0x80000006u);
    // Shortcut codes of the edit menu: Ctrl+Z and Ctrl+Shift+Z.
    static constexpr uint32_t kUndoShortcut = 0x4000005Au;
    static constexpr uint32_t kRedoShortcut = 0xC000005Au;
    // Editor panel names "MAIN.PANEL_00" to "MAIN.PANEL_14", one per record kind 1-15.
    static constexpr int32_t kPanelNames = 15;

    // The form (owner and display parent as for a FORM) with its four system buttons deleted, then the
    // toolbar, the GUID and name line and the edit menu, all owned by the form and placed in its docker.
    UCOMMON(COMPONENT* owner, COMPONENT* parent);
    ~UCOMMON() override;

    // ---- Fields ----------------------------------------------------------------------------------
    void* Target = nullptr;  // the data the editor works on (borrowed); nothing sets it in the player
    bool bModified = false;  // only ever goes from false to true
    int32_t BusyCount = 0;   // nesting count of busy sections
    // Controls (owned by the form; borrowed here).
    PANEL* Toolbar = nullptr;
    BUTTON* SaveButton = nullptr;
    BUTTON* DiscardButton = nullptr;
    BUTTON* CategoryButton = nullptr;
    BUTTON* UndoButton = nullptr;
    BUTTON* RedoButton = nullptr;
    BUTTON* GlyphButton = nullptr;
    PANEL* InfoPanel = nullptr;
    EDITBOX* GuidBox = nullptr;
    EDITBOX* NameBox = nullptr;
    POPUPMENU* EditMenu = nullptr;

    // ---- Virtual operations ----------------------------------------------------------------------
    virtual bool IsModified() const { return bModified; }
    // Marks the data modified, whatever it is given.
    virtual void SetModified(bool flag);
    // The caption: the panel name of the item's record kind, the UI text "MAIN.EDITOR", then " * " when
    // modified or three blanks. Nothing without a caption (the game window has none).
    virtual void UpdateCaption(const KT_MNG* item);
    virtual void BeginBusy() { ++BusyCount; }
    virtual void EndBusy() { --BusyCount; }
    virtual bool IsBusy() const { return BusyCount > 0; }
    virtual void* GetTarget() const { return Target; }
    // The record whose name NameBox edits; none here and in the game window.
    virtual KT_MNG* GetRecord() const { return nullptr; }

    // "NamaeFinish": SetModified and, with a record, NameBox's text as its TITLE (ANSI); then the form's
    // own handling for every event.
    void OnEvent(EVENT& slot, COMPONENT* sender) override;

private:
    BUTTON* AddToolButton(int32_t w, int32_t dock, std::u32string_view key, int32_t tag);
    EDITBOX* AddInfoBox(std::u32string_view labelKey, int32_t dock);
};

}  // namespace qel
