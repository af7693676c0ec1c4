// The popup layer and popup menus: opening and closing popups with their broadcasts, closing on a press
// outside and on Escape, menu geometry, sub-menus on hover, clicks and shortcuts that fire "MenuClick".
#include "gui/qel_popup_menu.h"

#include <gtest/gtest.h>

#include "desktop_fixture.h"
#include "gui/qel_popup.h"
#include "gui/qel_text.h"
#include "platform/input/vk_codes.h"

namespace {

using qel::COMPONENT;
using qel::MENUITEM;
using qel::POPUPITEM;
using qel::POPUPMENU;
using qel::RECT;
using tess::test::MessageLog;
using Log = std::vector<int>;

// A form that records the ids of the "MenuClick" events it hears.
struct MenuForm : qel::FORM {
    using FORM::FORM;
    void OnEvent(qel::EVENT& slot, COMPONENT* sender) override {
        if (slot.crc == qel::EventCrc("MenuClick")) clicks.push_back(sender->Tag);
        FORM::OnEvent(slot, sender);
    }
    std::vector<int32_t> clicks;
};

class QelPopup : public tess::test::DesktopFixture {
protected:
    void TearDown() override {
        qel::pPopup = nullptr;
        DesktopFixture::TearDown();
    }

    // File (id 1, Ctrl+O, menu key 'O'), a separator, Export with two sub-items (21, 22), Quit disabled (3).
    POPUPMENU* AddMenu(MenuForm** formOut = nullptr) {
        auto* form = AddForm<MenuForm>(RECT{50, 50, 600, 400});
        std::vector<MENUITEM> items{
            MENUITEM(U"Open", qel::kShortcutCtrl | 'O', 'O', 1),
            MENUITEM(U"--", 0),
            MENUITEM(U"Export", 0, 0, 2, {MENUITEM(U"PNG", 21), MENUITEM(U"BMP", 22)}),
            MENUITEM(U"Quit", 3),
        };
        auto* menu = new POPUPMENU(form, form, items);
        static_cast<POPUPITEM*>(menu->Children[3])->SetEnabled(false);
        if (formOut) *formOut = form;
        return menu;
    }
    POPUPITEM* Item(POPUPMENU* menu, size_t i) { return static_cast<POPUPITEM*>(menu->Children.at(i)); }
};

TEST_F(QelPopup, OpenAndCloseFollowTheOpenPopup) {
    Log log;
    auto* a = new MessageLog(desk.get(), desk.get(), RECT{0, 0, 10, 10}, &log);
    auto* b = new MessageLog(desk.get(), desk.get(), RECT{0, 0, 10, 10}, nullptr);
    auto* inner = new COMPONENT(desk.get(), a);
    auto* deep = new COMPONENT(desk.get(), inner);
    qel::OpenPopup(a, true);
    EXPECT_EQ(qel::pPopup.Get(), a);
    qel::OpenPopup(a, false);  // same popup: flags kept, broadcast again
    EXPECT_TRUE(qel::bPopupOverlay);
    qel::OpenPopup(deep, false);  // inside the open popup: it stays registered
    EXPECT_EQ(qel::pPopup.Get(), a);
    EXPECT_EQ(log, (Log{qel::MSG_POPUP_OPEN, qel::MSG_POPUP_OPEN, qel::MSG_POPUP_OPEN}));
    log.clear();
    qel::ClosePopup(b);  // not the open one: broadcast only
    EXPECT_EQ(qel::pPopup.Get(), a);
    EXPECT_TRUE(a->Visible);
    qel::OpenPopup(b, true);  // another one: the first closes (hidden), then the new one opens
    EXPECT_EQ(qel::pPopup.Get(), b);
    EXPECT_FALSE(a->Visible);
    EXPECT_FALSE(deep->Visible);
    EXPECT_EQ(log, (Log{qel::MSG_POPUP_CLOSE, qel::MSG_POPUP_CLOSE, qel::MSG_POPUP_OPEN}));
    qel::ClosePopup(nullptr);
    EXPECT_EQ(qel::pPopup.Get(), nullptr);
    EXPECT_FALSE(b->Visible);
}

TEST_F(QelPopup, MenuGeometry) {
    auto* form = AddForm(RECT{40, 30, 300, 200});
    auto* menu = new POPUPMENU(form, form, {MENUITEM(U"Item", 1), MENUITEM(U"--", 0)});
    menu->ShowMenu(qel::POINT{100, 50});
    EXPECT_EQ(menu->ScreenOrigin(), (qel::POINT{100, 50}));
    EXPECT_EQ(menu->Rect.h, 26);
    EXPECT_EQ(menu->Children[0]->Rect.h, 20);
    EXPECT_EQ(menu->Children[1]->Rect.h, 4);
    EXPECT_EQ(menu->Children[0]->Rect.w, menu->Rect.w - 2);
    EXPECT_EQ(qel::pPopup.Get(), menu);
    EXPECT_TRUE(qel::bPopupOverlay);
    EXPECT_FALSE(static_cast<POPUPITEM*>(menu->Children[0])->pSubMenu->Visible);

    auto* empty = new POPUPMENU(form, form, {});
    empty->ShowMenu(qel::POINT{0, 0});
    EXPECT_EQ(empty->Rect.w, 20);
    EXPECT_FALSE(menu->Visible);  // opening another popup closed the first
}

TEST_F(QelPopup, SubMenuOpensOnHoverAndItsItemFiresOnce) {
    MenuForm* form = nullptr;
    POPUPMENU* menu = AddMenu(&form);
    menu->ShowMenu(qel::POINT{100, 100});
    const qel::POINT exportAt = Item(menu, 2)->ScreenOrigin();
    MoveTo(exportAt.x + 5, exportAt.y + 5);
    POPUPMENU* sub = Item(menu, 2)->pSubMenu;
    ASSERT_TRUE(sub->Visible);
    EXPECT_EQ(sub->ScreenOrigin(), (qel::POINT{exportAt.x + menu->Rect.w - 2, exportAt.y}));
    EXPECT_EQ(qel::pPopup.Get(), menu);

    // To the separator: the sub-menu hides; back to Export: it shows again.
    const qel::POINT sepAt = Item(menu, 1)->ScreenOrigin();
    MoveTo(sepAt.x + 30, sepAt.y + 1);
    EXPECT_FALSE(sub->Visible);
    MoveTo(exportAt.x + 5, exportAt.y + 5);
    ASSERT_TRUE(sub->Visible);

    const qel::POINT bmpAt = Item(sub, 1)->ScreenOrigin();
    Click(bmpAt.x + 5, bmpAt.y + 5);
    EXPECT_EQ(form->clicks, std::vector<int32_t>{22});
    EXPECT_FALSE(menu->Visible);
    EXPECT_FALSE(sub->Visible);
    EXPECT_EQ(qel::pPopup.Get(), nullptr);
}

TEST_F(QelPopup, OnlyEnabledLeafItemsFire) {
    MenuForm* form = nullptr;
    POPUPMENU* menu = AddMenu(&form);
    for (size_t i : {1u, 2u, 3u}) {  // separator, item with sub-items, disabled item
        SCOPED_TRACE(i);
        menu->ShowMenu(qel::POINT{100, 100});
        const qel::POINT at = Item(menu, i)->ScreenOrigin();
        Click(at.x + 30, at.y + 1);
        EXPECT_TRUE(form->clicks.empty());
        EXPECT_FALSE(menu->Visible);
    }
    menu->ShowMenu(qel::POINT{100, 100});
    const qel::POINT at = Item(menu, 0)->ScreenOrigin();
    Click(at.x + 30, at.y + 5);
    EXPECT_EQ(form->clicks, std::vector<int32_t>{1});
}

TEST_F(QelPopup, ShortcutsFireHiddenItemsOnceAndMenuKeysOnlyWhenShown) {
    MenuForm* form = nullptr;
    POPUPMENU* menu = AddMenu(&form);
    const uint32_t ctrlO = qel::kShortcutCtrl | 'O';
    EXPECT_TRUE(form->OnShortcut(ctrlO));  // handled: the form offers it to nothing else
    EXPECT_EQ(form->clicks, std::vector<int32_t>{1});
    EXPECT_FALSE(form->OnShortcut('O'));  // menu key while hidden
    EXPECT_FALSE(form->OnShortcut(qel::kShortcutShift | 'O'));
    menu->ShowMenu(qel::POINT{100, 100});
    EXPECT_TRUE(form->OnShortcut('O'));
    EXPECT_EQ(form->clicks, (std::vector<int32_t>{1, 1}));

    // Through the desktop's routing: Control+O with the form active.
    qel::ClosePopup(nullptr);
    desk->Activate(form, false);
    Key(plat::vk::kLControl, true);
    Key('O', true);
    EXPECT_EQ(form->clicks, (std::vector<int32_t>{1, 1, 1}));
}

TEST_F(QelPopup, PressOutsideOrEscapeClosesThePopup) {
    MenuForm* form = nullptr;
    POPUPMENU* menu = AddMenu(&form);
    desk->Activate(form, false);
    for (qel::POINT outside : {qel::POINT{500, 300}, qel::POINT{700, 500}}) {  // the form, the desktop
        menu->ShowMenu(qel::POINT{100, 100});
        Press(outside.x, outside.y);
        EXPECT_FALSE(menu->Visible);
        EXPECT_EQ(qel::pPopup.Get(), nullptr);
        EXPECT_EQ(desk->LeftState, qel::DESKTOP::LEFT_IDLE);  // the press went no further
        Release(outside.x, outside.y);
    }
    menu->ShowMenu(qel::POINT{100, 100});
    Key(plat::vk::kEscape, true);
    EXPECT_FALSE(menu->Visible);
    EXPECT_EQ(desk->bEscapeConsumed, 1);
    Key(plat::vk::kEscape, true);
    EXPECT_EQ(desk->bEscapeConsumed, 1);
    Key(plat::vk::kEscape, false);
    EXPECT_EQ(desk->bEscapeConsumed, 0);
}

TEST_F(QelPopup, MenuWithoutOwnerClosesAndFiresNothing) {
    auto* menu = new POPUPMENU(nullptr, desk.get(), {MENUITEM(U"Item", 7)});
    menu->ShowMenu(qel::POINT{10, 10});
    Click(20, 20);
    EXPECT_FALSE(menu->Visible);
    delete menu;  // no owner: the caller deletes it, and it takes its items along
}

}  // namespace
