// One entry of a menu definition, copied by value into forms and popup menus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

struct MENUITEM {
    std::u32string Caption;  // the item's text; exactly "--" makes a separator
    // Shortcut key code: bit 31 Shift, 30 Control, 29 Alt, 28 Command (kShortcut* in qel_text.h), the
    // virtual-key code in the low 16 bits; 0 none. Fires the item whether its menu is shown or not.
    uint32_t Shortcut = 0;
    // A key code without modifier bits that fires the item only while its menu is on screen; 0 none.
    int32_t MenuKey = 0;
    int32_t Id = 0;  // command id; becomes the item's Tag
    std::vector<MENUITEM> SubItems;

    MENUITEM() = default;
    MENUITEM(std::u32string caption, int32_t id) : Caption(std::move(caption)), Id(id) {}
    MENUITEM(std::u32string caption, uint32_t shortcut, int32_t menuKey, int32_t id,
             std::vector<MENUITEM> subItems = {})
        : Caption(std::move(caption)),
          Shortcut(shortcut),
          MenuKey(menuKey),
          Id(id),
          SubItems(std::move(subItems)) {}
};

}  // namespace qel
