/*
 * Builds the toolkit demo forms and reacts to their events. Controls are bound by name to the
 * form's slots ("Click", "ScrollChange", "CheckChange"), and menu clicks arrive as "MenuClick"
 * with the item's GUI_DEMO_MENU id in the sender's Tag. OnEvent tells the slots apart by the CRC
 * of those names and the senders by Tag: 1 and 2 are the New and Close buttons, 10 to 12 the
 * menu-bar buttons. Every event is then passed on to FORM::OnEvent. The controls are reached
 * afterwards only through the form's WEAK members.
 */
#include "gui_demo.h"

#include <string>

#include "gui/qel_button.h"
#include "gui/qel_caption.h"
#include "gui/qel_check_box.h"
#include "gui/qel_desktop.h"
#include "gui/qel_docker.h"
#include "gui/qel_label.h"
#include "gui/qel_panel.h"
#include "gui/qel_popup_menu.h"
#include "gui/qel_scroll.h"
#include "gui/qel_text.h"
#include "platform/render/font.h"

namespace {

using qel::MENUITEM;
using qel::RECT;

// Widens each character of the decimal text to a char32_t; for example -12 gives U"-12".
std::u32string Number(int64_t v) {
    const std::string s = std::to_string(v);
    return std::u32string(s.begin(), s.end());
}

qel::BUTTON* AddButton(qel::FORM* form, qel::COMPONENT* parent, const RECT& r, const std::u32string& text,
                       int32_t tag) {
    auto* b = new qel::BUTTON(form, parent);
    b->Rect = b->DesignRect = r;
    b->Text = text;
    b->pText->SetText(text);
    b->Tag = tag;
    // Every button sends "Click" to the form, which tells the buttons apart by Tag.
    b->BindEvent(qel::EV_CLICK, form, "Click");
    return b;
}

qel::LABEL* AddLabel(qel::FORM* form, const RECT& r, const std::u32string& text) {
    auto* l = new qel::LABEL(form, form->pDocker);
    l->Rect = l->DesignRect = r;
    l->SetText(text);
    return l;
}

// Index 0 is the File menu, 1 the Window menu, and any other index the Help menu, in the order of
// the menu-bar buttons.
std::vector<MENUITEM> MenuOf(int index) {
    switch (index) {
        case 0:
            return {MENUITEM(U"New form", qel::kShortcutCtrl | 'N', 'N', DEMO_NEW_FORM),
                    MENUITEM(U"Close form", qel::kShortcutCtrl | 'W', 'C', DEMO_CLOSE_FORM),
                    MENUITEM(U"--", 0), MENUITEM(U"Quit", qel::kShortcutCtrl | 'Q', 'Q', DEMO_QUIT)};
        case 1:
            return {MENUITEM(U"Maximise", DEMO_MAXIMISE), MENUITEM(U"Restore", DEMO_RESTORE),
                    MENUITEM(U"Minimise", DEMO_MINIMISE), MENUITEM(U"--", 0),
                    MENUITEM(U"Layer", 0, 0, 0,
                             {MENUITEM(U"Always in front", DEMO_LAYER_FRONT),
                              MENUITEM(U"Normal", DEMO_LAYER_NORMAL)})};
        default:
            return {
                MENUITEM(U"About the toolkit", qel::kShortcutCtrl | qel::kShortcutShift | 'A', 0, DEMO_ABOUT),
                MENUITEM(U"Not available", DEMO_DISABLED)};
    }
}

}  // namespace

GUI_DEMO_FORM::GUI_DEMO_FORM(qel::DESKTOP& desktop, const RECT& rect, const std::u32string& title,
                             bool withControls)
    : FORM(&desktop, &desktop) {
    Rect = DesignRect = rect;
    if (pCaption) {
        pCaption->Text = title;
        pCaption->pText->SetText(title);
    }
    if (withControls) {
        auto* bar = new qel::PANEL(this, pDocker);
        bar->Rect = bar->DesignRect = RECT{0, 0, 100, 24};
        bar->Dock = DOCK_TOP;
        bar->FrameStyle = 1;
        // Button i gets tag 10 + i, so OnEvent finds Menus[i] again from the tag of the pressed
        // button.
        static const char32_t* kNames[] = {U"File", U"Window", U"Help"};
        for (int i = 0; i < 3; ++i) {
            qel::BUTTON* b = AddButton(this, bar, RECT{0, 0, 64, 24}, kNames[i], 10 + i);
            b->Dock = DOCK_LEFT;
            b->Border = 0;
            b->Gloss = false;
            b->TabStop = false;
            b->Focusable = false;
            MenuButtons[i] = b;
            auto* menu = new qel::POPUPMENU(this, this, MenuOf(i));
            Menus[i] = menu;
        }
        // The disabled entry of the help menu.
        if (qel::POPUPMENU* help = Menus[2]; help && help->Children.size() > 1)
            help->Children[1]->SetEnabled(false);

        Status = AddLabel(this, RECT{12, 34, 400, 20}, U"Pick a menu item, drag the bars or the forms.");
        auto* check = new qel::CHECKBOX(this, pDocker);
        check->Rect = check->DesignRect = RECT{12, 62, 200, 20};
        check->SetText(U"A check box");
        check->ChangeEvent.Bind(this, "CheckChange");
        Check = check;

        auto* h = new qel::SCROLL(this, pDocker);
        h->Rect = h->DesignRect = RECT{12, 96, 300, 18};
        h->Max = 100;
        h->Page = 20;
        h->BindEvent(qel::EV_SCROLL_CHANGE, this, "ScrollChange");
        HScroll = h;
        auto* v = new qel::SCROLL(this, pDocker);
        v->SetOrientation(qel::SCROLL::VERTICAL);
        v->Rect = v->DesignRect = RECT{340, 34, 18, 180};
        v->Max = 1000000000;  // a large range drags as smoothly as a small one
        v->Page = 100000000;
        v->BindEvent(qel::EV_SCROLL_CHANGE, this, "ScrollChange");
        VScroll = v;

        NewButton = AddButton(this, pDocker, RECT{12, 130, 110, 28}, U"New form", 1);
        CloseButton = AddButton(this, pDocker, RECT{132, 130, 110, 28}, U"Close", 2);
    } else {
        // Forms made without controls have no Status label, so SetStatus does nothing on them.
        AddLabel(this, RECT{12, 12, 260, 20}, U"Drag me by the caption or the edges.");
        CloseButton = AddButton(this, pDocker, RECT{12, 44, 110, 28}, U"Close", 2);
    }
    Relayout();
}

void GUI_DEMO_FORM::SetStatus(const std::u32string& text) {
    if (qel::LABEL* s = Status) s->SetText(text);
}

void GUI_DEMO_FORM::OpenForm() {
    int32_t forms = 0;
    for (const qel::COMPONENT* c : qel::pDesktop->Children) forms += c->bIsForm ? 1 : 0;
    // New forms cascade 30 pixels apart and wrap after 8: with 3 forms already on the desktop the
    // new one is at (350, 290) titled "Form 4"; with 8 it starts again at (260, 200).
    const int32_t off = 30 * (forms % 8);
    auto* f = new GUI_DEMO_FORM(*qel::pDesktop, RECT{260 + off, 200 + off, 300, 160},
                                U"Form " + Number(forms + 1), false);
    qel::pDesktop->Activate(f, false);
}

void GUI_DEMO_FORM::OnEvent(qel::EVENT& slot, qel::COMPONENT* sender) {
    // The slot names are hashed once, on the first call; slots are then told apart by comparing
    // these CRCs.
    static const uint32_t kClick = qel::EventCrc("Click");
    static const uint32_t kMenuClick = qel::EventCrc("MenuClick");
    static const uint32_t kScroll = qel::EventCrc("ScrollChange");
    static const uint32_t kCheck = qel::EventCrc("CheckChange");
    // Without a sender or a desktop nothing is handled here; the event only goes to the base form.
    if (!sender || !qel::pDesktop) return FORM::OnEvent(slot, sender);
    if (slot.crc == kClick) {
        if (sender->Tag == 1) OpenForm();
        if (sender->Tag == 2) Close();
        if (sender->Tag >= 10 && sender->Tag <= 12) {
            const int i = sender->Tag - 10;
            const qel::POINT o = sender->ScreenOrigin();
            // The popup opens just below the pressed menu-bar button: its screen origin moved down
            // by its height.
            if (qel::POPUPMENU* menu = Menus[i]) menu->ShowMenu(qel::POINT{o.x, o.y + sender->Rect.h});
        }
    } else if (slot.crc == kMenuClick) {
        // A menu item reports its menu id in Tag; the last one picked is kept in LastMenuId and
        // shown in the status line.
        LastMenuId = sender->Tag;
        SetStatus(U"Menu item " + Number(sender->Tag));
        switch (sender->Tag) {
            case DEMO_NEW_FORM:
                OpenForm();
                break;
            case DEMO_CLOSE_FORM:
                Close();
                break;
            case DEMO_QUIT:
                // Only sets the flag; nothing in this form ends the program.
                QuitRequested = true;
                break;
            case DEMO_MAXIMISE:
                SetWindowState(STATE_MAXIMISED);
                break;
            case DEMO_RESTORE:
                SetWindowState(STATE_NORMAL);
                break;
            case DEMO_MINIMISE:
                SetWindowState(STATE_MINIMISED);
                break;
            case DEMO_LAYER_FRONT:
                SetLayer(3);
                break;
            case DEMO_LAYER_NORMAL:
                SetLayer(2);
                break;
            default:
                break;
        }
    } else if (slot.crc == kScroll) {
        // Only the two scroll bars are bound to "ScrollChange", so the sender is a SCROLL.
        auto* bar = static_cast<qel::SCROLL*>(sender);
        SetStatus((bar == VScroll.Get() ? U"Vertical bar: " : U"Horizontal bar: ") + Number(bar->Value));
    } else if (slot.crc == kCheck) {
        SetStatus(Check && Check->Checked ? U"Checked" : U"Unchecked");
    }
    // Handled events still reach the base form after the status line has changed.
    FORM::OnEvent(slot, sender);
}

GUI_DEMO_FORM* BuildGuiDemo(qel::DESKTOP& desktop) {
    // Only the main form is activated; no reference to the plain one is kept here.
    auto* second = new GUI_DEMO_FORM(desktop, RECT{330, 250, 300, 160}, U"Form 2", false);
    auto* main = new GUI_DEMO_FORM(desktop, RECT{40, 40, 400, 280}, U"Toolkit demo", true);
    (void)second;
    desktop.Activate(main, false);
    desktop.SortForms();
    return main;
}
