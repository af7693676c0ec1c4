// Popup menus and their items: building from definitions, showing, sub-menus on hover, clicks and
// shortcuts that fire "MenuClick", and item painting.
#include "gui/qel_popup_menu.h"

#include <algorithm>

#include "gui/qel_cursor.h"
#include "gui/qel_desktop.h"
#include "gui/qel_glyph.h"
#include "gui/qel_message.h"
#include "gui/qel_paint.h"
#include "gui/qel_popup.h"
#include "gui/qel_text.h"
#include "platform/render/font.h"
#include "platform/render/renderer.h"
#include "platform/render/shapes.h"

namespace qel {

namespace {

// The height of a normal item, the height of a separator, and the width of the glyph column that
// PAINT fills in tones[0].
constexpr int32_t kItemHeight = 20;
constexpr int32_t kSeparatorHeight = 4;
constexpr int32_t kLeftColumn = 20;

}  // namespace

POPUPMENU::POPUPMENU(COMPONENT* owner, COMPONENT* parent, const std::vector<MENUITEM>& items)
    : COMPONENT(owner, parent), Items(items) {
    SetClassName("POPUPMENU");
    Border = 1;
    ClipMode = 1;
    Shadow = 1;
    Focusable = false;
    // Items are appended to Children in definition order, so the first one is at the front. A menu
    // without an owner owns its items itself (they would leak otherwise); their clicks then reach the
    // menu, which ignores them.
    COMPONENT* itemOwner = pOwner ? pOwner : this;
    // Items are hidden only after all of them are built and the menu itself is hidden; the weak
    // references skip any item that no longer exists by then.
    std::vector<WEAKREF> built;
    for (const MENUITEM& entry : Items) built.emplace_back(new POPUPITEM(itemOwner, this, entry));
    Visible = false;
    for (const WEAKREF& ref : built)
        if (COMPONENT* item = ref.Get()) item->SetVisible(false, 2);
}

POPUPMENU::~POPUPMENU() = default;

void POPUPMENU::ShowMenu(POINT at) {
    // A menu that is already visible is neither moved nor resized, so hovering the same item again
    // keeps it in place.
    if (Visible) return;
    SetVisible(true, 1);
    int64_t ax = 0, ay = 0;
    // `at` is a screen point; subtracting the Rect origins of the whole parent chain makes it
    // relative to pParent.
    for (const COMPONENT* a = pParent; a; a = a->pParent) {
        ax += a->Rect.x;
        ay += a->Rect.y;
    }
    Rect.x = int32_t(std::clamp<int64_t>(at.x - ax, INT32_MIN, INT32_MAX));
    Rect.y = int32_t(std::clamp<int64_t>(at.y - ay, INT32_MIN, INT32_MAX));
    Rect.w = 0;
    // Rect.h starts at 2, leaving room for the one-pixel border above and below the docked items.
    Rect.h = 2;

    const plat::Font& font = GetFont();
    int32_t captionW = 0, shortcutW = 0;
    for (COMPONENT* c : Children) {
        if (auto* item = dynamic_cast<POPUPITEM*>(c)) {
            captionW = std::max(captionW, TextWidth(item->Caption, font));
            if (item->pShortcutText)
                shortcutW = std::max(shortcutW, TextWidth(item->pShortcutText->Text(), font));
        }
    }
    int64_t h = Rect.h;
    for (COMPONENT* c : Children) {
        if (auto* item = dynamic_cast<POPUPITEM*>(c)) {
            // Every item's shortcut text starts 20 pixels past the widest caption, so the shortcut
            // column lines up.
            item->ShortcutX = captionW + 20;
            h += item->Rect.h;
        }
    }
    Rect.h = int32_t(std::min<int64_t>(h, INT32_MAX));
    // Example: widest caption 80 and widest shortcut 50 give 40+80+50+20 = 190; with no shortcuts
    // 120; an empty menu is 20 wide.
    Rect.w = Items.empty() ? 20
                           : int32_t(std::min<int64_t>(
                                 40 + int64_t(captionW) + (shortcutW >= 1 ? shortcutW + 20 : 0), INT32_MAX));
    // DesignRect is set to match, so the layout pass keeps the size just computed.
    DesignRect = Rect;
    const WEAKREF self(this);
    // Layout may call out and delete the menu, so aliveness is checked before each later step.
    Layout(Rect, Rect);
    if (!self.Alive()) return;
    LayoutChildren();
    if (!self.Alive()) return;
    OpenPopup(this, true);
}

POPUPITEM::POPUPITEM(COMPONENT* owner, COMPONENT* parent, const MENUITEM& entry)
    : COMPONENT(owner, parent),
      Caption(entry.Caption),
      Shortcut(entry.Shortcut),
      MenuKey(entry.MenuKey),
      Id(entry.Id),
      SubItems(entry.SubItems),
      bSeparator(entry.Caption == U"--") {
    SetClassName("POPUPITEM");
    pMenu = dynamic_cast<POPUPMENU*>(parent);
    Dock = DOCK_TOP;
    ClipMode = 1;
    Focusable = false;
    Tag = Id;
    // Items dock to the top, so the menu height is 2 plus the item heights: three items and one
    // separator give 2+60+4 = 66.
    Rect = DesignRect = RECT{0, 0, 100, bSeparator ? kSeparatorHeight : kItemHeight};
    pText = std::make_unique<plat::DrawableText>(GetFont(), Caption);
    pShortcutText = std::make_unique<plat::DrawableText>(GetFont(), ShortcutText(Shortcut));
    // An item without an owner binds nothing, so its clicks reach no listener.
    if (owner) BindEvent(EV_CLICK, owner, "MenuClick");
    // Every item builds a sub-menu, even with no SubItems; OnMouseEnter never shows an empty one.
    auto* sub = new POPUPMENU(owner, this, SubItems);
    pSubMenu = sub;
    sub->SetVisible(false, 2);
}

POPUPITEM::~POPUPITEM() = default;

bool POPUPITEM::Fires() const {
    // Separators, items that open sub-menus and disabled items never fire.
    return !bSeparator && SubItems.empty() && IsEnabled();
}

void POPUPITEM::Proc(const MESSAGE& msg) {
    if (msg.Type != MSG_CLICK) {
        COMPONENT::Proc(msg);
        return;
    }
    const WEAKREF self(this);
    // Every click first closes the popup layer, including clicks on separators and sub-menu
    // parents. Dismissing may delete the menu and this item (bPopupDelete), hence the aliveness
    // check before Fires.
    SendMessage(pDesktop, MSG_POPUP_CLOSE);
    DismissPopup();
    if (!self.Alive() || !Fires()) return;
    OnClick();
    if (self.Alive()) FireEvent(EV_CLICK);
}

bool POPUPITEM::OnShortcut(uint32_t code) {
    const WEAKREF self(this);
    // The base handler gets the code first; when it takes the code, this item does not.
    if (COMPONENT::OnShortcut(code)) return true;
    if (!self.Alive() || !Fires()) return false;
    bool fire = code == Shortcut && Shortcut != 0;
    // MenuKey matches only codes below kShortcutWin, and only while the item's own menu is shown
    // with a positive size.
    if (!fire && code < kShortcutWin && MenuKey != 0 && code == uint32_t(MenuKey)) {
        const POPUPMENU* menu = pMenu;
        fire = menu && menu->bShown && menu->Visible && menu->Rect.w >= 1 && menu->Rect.h >= 1;
    }
    if (!fire) return false;
    FireEvent(EV_CLICK);
    return true;
}

void POPUPITEM::OnMouseEnter() {
    POPUPMENU* menu = pMenu;
    if (!menu) return;
    // Entering any item, separators included, first hides the sub-menu opened from a sibling.
    if (POPUPITEM* open = menu->pOpenItem) {
        if (POPUPMENU* sub = open->pSubMenu) sub->SetVisible(false, 2);
        menu->pOpenItem = nullptr;
    }
    POPUPMENU* sub = pSubMenu;
    if (!sub || SubItems.empty()) return;
    menu->pOpenItem = this;
    const POINT o = ScreenOrigin();
    // The sub-menu opens 2 pixels inside the right edge of this menu, so it overlaps its border,
    // with its top level with this item's top.
    sub->ShowMenu(POINT{int32_t(std::min<int64_t>(int64_t(o.x) + menu->Rect.w - 2, INT32_MAX)), o.y});
}

void POPUPITEM::Paint() {
    if (!bShown || !Visible || Rect.w <= 0 || Rect.h <= 0) return;
    plat::Renderer* renderer = plat::Renderer::Current();
    if (!renderer) return;
    const bool enabled = IsEnabled();
    // Separators and disabled items ignore the pressed and hover states.
    const TONES& tones = (bSeparator || !enabled)  ? NormalColors
                         : HasState(STATE_PRESSED) ? PressedColors
                         : HasState(STATE_HOVER)   ? HoverColors
                                                   : NormalColors;
    const POINT o = ScreenOrigin();
    const float x = float(o.x), y = float(o.y), w = float(Rect.w), h = float(Rect.h);
    plat::DrawRect(*renderer, plat::RectF(x, y, w, h), ToColorF(tones[1]));
    plat::DrawRect(*renderer, plat::RectF(x, y, float(kLeftColumn), h), ToColorF(tones[0]));
    if (bSeparator) {
        plat::DrawLine(*renderer, plat::Line(x + kLeftColumn, y + h * 0.5f, x + w, y + h * 0.5f), 0.5f,
                       ToColorF(tones[2]));
        return;
    }
    const plat::ColorF ink = enabled ? ToColorF(RGB{0, 0, 0}) : ToColorF(RGB{128, 128, 128});
    // The vertical centre uses integer half the height, so text and glyphs share one pixel row.
    const float cy = float(int64_t(o.y) + Rect.h / 2);
    if (pText) pText->Draw(*renderer, plat::Vec2(x + 22, cy), plat::TextAnchor::LeftCenter, ink);
    if (pShortcutText)
        pShortcutText->Draw(*renderer, plat::Vec2(x + 22 + float(ShortcutX), cy),
                            plat::TextAnchor::LeftCenter, ink);
    if (Glyph != 0 && pCursor) pCursor->Draw(*renderer, POINT{o.x + 10, int32_t(cy)}, Glyph, enabled);
    if (!SubItems.empty() && pCursor) {
        // The triangle in the ink colour: the cursor draws outlines dark (grey when disabled).
        pCursor->Draw(*renderer, POINT{int32_t(int64_t(o.x) + Rect.w - 8), int32_t(cy)}, GLYPH_TRIANGLE_RIGHT,
                      enabled);
    }
}

}  // namespace qel
