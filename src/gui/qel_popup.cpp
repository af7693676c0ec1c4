// The popup layer's globals and its open and close operations.
#include "gui/qel_popup.h"

#include "gui/qel_desktop.h"
#include "gui/qel_message.h"

namespace qel {

WEAK<COMPONENT> pPopup;
bool bPopupDelete = false;
bool bPopupOverlay = false;

namespace {

// A sub-menu opened from inside the open popup leaves the outer popup registered.
bool InsideOpenPopup(const COMPONENT* c) {
    const COMPONENT* popup = pPopup;
    if (!popup || !c) return false;
    if (c == popup) return true;
    for (const COMPONENT* child : popup->Children)
        if (COMPONENT::IsDescendant(child, c)) return true;
    return false;
}

}  // namespace

void DismissPopup() {
    COMPONENT* popup = pPopup;
    pPopup = nullptr;
    if (!popup) return;
    if (bPopupDelete)
        delete popup;
    else
        popup->SetVisible(false, 2);
}

void OpenPopup(COMPONENT* c, bool overlay) {
    if (c && !InsideOpenPopup(c)) {
        const COMPONENT::WEAKREF ref(c);
        if (pPopup) ClosePopup(pPopup);
        if (ref.Alive()) {
            pPopup = c;
            bPopupDelete = false;
            bPopupOverlay = overlay;
        }
    }
    SendMessage(pDesktop, MSG_POPUP_OPEN);
}

void ClosePopup(COMPONENT* c) {
    SendMessage(pDesktop, MSG_POPUP_CLOSE);
    if (!pPopup || (c && c != pPopup.Get())) return;
    DismissPopup();
}

}  // namespace qel
