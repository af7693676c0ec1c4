// Popup menus: a vertical column of items built from a tree of MENUITEM definitions. Hovering an item
// with sub-items opens its sub-menu to the right; clicking an item closes the whole menu and fires
// "MenuClick" (slot 0, sender the item) to the menu's owner, which tells items apart by Tag (the
// definition's Id). Shortcuts fire items whenever the owner's form offers them, shown or not.
//
// Every item and sub-menu at every depth is owned by the owner of the top menu and deleted with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/qel_component.h"
#include "gui/qel_menu_item.h"
#include "gui/qel_weak.h"

namespace plat {
class DrawableText;
}  // namespace plat

namespace qel {

class POPUPITEM;

class POPUPMENU : public COMPONENT {
public:
    // Builds one item per entry (owner: this menu's owner; display parent: this menu), all hidden.
    POPUPMENU(COMPONENT* owner, COMPONENT* parent, const std::vector<MENUITEM>& items);
    ~POPUPMENU() override;

    std::vector<MENUITEM> Items;  // the definition the menu was built from
    WEAK<POPUPITEM> pOpenItem;    // the item whose sub-menu is open

    // Shows the menu with its top-left corner at `at` (desktop coordinates), sized to its items, and
    // opens it as the popup (overlay). Nothing when it is already visible.
    void ShowMenu(POINT at);
};

class POPUPITEM : public COMPONENT {
public:
    POPUPITEM(COMPONENT* owner, COMPONENT* parent, const MENUITEM& entry);
    ~POPUPITEM() override;

    std::u32string Caption;
    uint32_t Shortcut = 0;
    int32_t MenuKey = 0;
    int32_t Id = 0;  // also the Tag
    std::vector<MENUITEM> SubItems;
    WEAK<POPUPMENU> pMenu;     // the menu the item sits in
    WEAK<POPUPMENU> pSubMenu;  // always built; empty and never shown without SubItems
    int32_t Glyph = 0;         // cursor shape kind drawn in the left column; 0 none
    std::unique_ptr<plat::DrawableText> pShortcutText;
    int32_t ShortcutX = 0;    // shortcut text offset from the caption's left edge; set by ShowMenu
    bool bSeparator = false;  // Caption is exactly "--"

    // A click closes the popup, runs OnClick and fires "MenuClick", but only for an enabled item
    // without sub-items that is not a separator; every other message goes to the component's Proc.
    void Proc(const MESSAGE& msg) override;
    // Offers the code to the sub-menu first; then fires this item (when Fires()) on its Shortcut, or on
    // its MenuKey while the menu is on screen. Returns true when an item fired, so that the form offers
    // the code to nothing else and the command does not run twice.
    bool OnShortcut(uint32_t code) override;
    void Paint() override;
    // Hides the sibling's open sub-menu and opens this item's sub-menu.
    void OnMouseEnter() override;

    // True when the item fires: enabled, not a separator, no sub-items.
    bool Fires() const;
};

}  // namespace qel
