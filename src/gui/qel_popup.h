// The popup layer: at most one component floats above the GUI as the open popup (a combo box's list, a
// popup menu). The desktop closes it on a press outside it and on Escape; the GUI pass paints an overlay
// popup once more on top of everything. A closed popup is hidden (SetVisible(false, 2)), not deleted,
// and stays owned by its owner.
#pragma once

#include "gui/qel_weak.h"

namespace qel {

// The open popup; reads null when none is open or it has been deleted.
extern WEAK<COMPONENT> pPopup;
// Closing deletes the popup instead of hiding it. OpenPopup clears it.
extern bool bPopupDelete;
// The popup was opened as an overlay: the GUI pass paints it again after the whole desktop.
extern bool bPopupOverlay;

// Makes c the open popup. When c is the open popup or lies inside it (a sub-menu), nothing changes;
// otherwise the open popup is closed first. Either way the desktop then broadcasts message 31 (popup
// opened) down its tree. Nothing for a null c but the broadcast.
void OpenPopup(COMPONENT* c, bool overlay);
// Broadcasts message 32 (popup closed) from the desktop, then closes the open popup (hides it, or
// deletes it with bPopupDelete); with c given, only when c is the open popup.
void ClosePopup(COMPONENT* c);
// Closes the open popup without any message (hide or delete, pPopup cleared). For the desktop and the
// menu items, which send their own messages.
void DismissPopup();

}  // namespace qel
