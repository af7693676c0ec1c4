// A movable, sizable top-level window of the desktop: a caption (title bar) docked at the top with the
// four system buttons, a docker (client area) filling the rest, a drop shadow while active, a 6-pixel
// sizable frame, four window states and the keyboard focus of its subtree.
//
// Build controls on a form with the form as owner and form->pDocker as display parent; the form deletes
// every component it owns. The desktop (qel_desktop.h) activates forms, sends them the mouse and keys,
// and deletes a closed form at the end of its frame.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/qel_component.h"
#include "gui/qel_menu_item.h"
#include "gui/qel_weak.h"

namespace qel {

class BUTTON;
class CAPTION;
class DOCKER;

class FORM : public COMPONENT {
public:
    // Window states.
    static constexpr int32_t STATE_NORMAL = 0;
    static constexpr int32_t STATE_MINIMISED = 1;   // only the caption, 150 wide
    static constexpr int32_t STATE_MAXIMISED = 2;   // follows the desktop's rectangle
    static constexpr int32_t STATE_NO_CAPTION = 3;  // caption deleted for good; no moving or sizing

    // Grip zones (GripFlags).
    static constexpr int32_t GRIP_TOP = 1;
    static constexpr int32_t GRIP_BOTTOM = 2;
    static constexpr int32_t GRIP_LEFT = 4;
    static constexpr int32_t GRIP_RIGHT = 8;
    static constexpr int32_t GRIP_CAPTION = 16;

    // Width of the sizable frame, and the smallest size that sizing by the edges leaves.
    static constexpr int32_t kFrame = 6;
    static constexpr int32_t kMinWidth = 130;
    static constexpr int32_t kMinHeight = 100;

    // Both may be null (the desktop has neither). Creates the caption (20 high, docked top) with the
    // close, maximise, minimise and icon buttons, and the docker. Give the form a Rect and DesignRect and
    // lay it out (Layout with its Rect, then LayoutChildren) before it is shown.
    FORM(COMPONENT* owner, COMPONENT* parent);
    ~FORM() override;

    // ---- Fields ----------------------------------------------------------------------------------
    RECT SavedRect;         // the normal state's rectangle, saved when the form leaves state 0
    int32_t GripFlags = 0;  // grip zone under the mouse at the last tick (GRIP_*), 0 none
    bool bMoving = false;   // a move or resize is in progress
    bool bActive = false;   // the desktop's active form
    // Parts of the form. Each reads null once deleted (DeleteCaption; state 3 deletes the caption and
    // the buttons on it): check before use.
    WEAK<CAPTION> pCaption;
    WEAK<BUTTON> pMinButton;    // Tag 0
    WEAK<BUTTON> pMaxButton;    // Tag 1
    WEAK<BUTTON> pCloseButton;  // Tag 2
    WEAK<BUTTON> pIconButton;   // Tag 3; does nothing
    WEAK<DOCKER> pDocker;
    WEAK<COMPONENT> pFocused;    // the focused descendant, or null
    std::vector<MENUITEM> Menu;  // menu definition kept for subclasses
    int32_t BorderStyle = 2;     // 0 no frame; 2 sizable frame (other non-zero values: frame, no grips)
    int32_t WindowState = STATE_NORMAL;
    int32_t Layer = 2;     // stacking layer: higher layers lie in front
    bool NoFrame = false;  // Paint draws nothing

    // ---- Virtual operations ----------------------------------------------------------------------
    virtual void Reserved() {}
    // Whether the close button may close the form; false here.
    virtual bool CanClose() { return false; }
    // Queues the form for deletion at the end of the desktop's current frame (DESKTOP::QueueClose).
    // The form stays alive until then; do not use it after the desktop's Update returns. Without a
    // desktop nothing happens. Closing twice in a frame queues it once.
    virtual void Close();
    virtual bool IsActive() const { return bActive; }
    virtual void SetMenu(const std::vector<MENUITEM>& v) { Menu = v; }
    virtual const std::vector<MENUITEM>& GetMenu() const { return Menu; }
    // Stores the style; the frame insets take effect at the next layout.
    virtual void SetBorderStyle(const int32_t& v) { BorderStyle = v; }
    virtual const int32_t& GetBorderStyle() const { return BorderStyle; }
    virtual const int32_t& GetWindowState() const { return WindowState; }
    virtual void SetLayer(const int32_t& v) { Layer = v; }
    virtual const int32_t& GetLayer() const { return Layer; }
    virtual void SetNoFrame(const bool& v) { NoFrame = v; }
    virtual const bool& GetNoFrame() const { return NoFrame; }

    // "SystemButtonClick" from the system buttons: minimise, maximise, close (when CanClose), icon.
    void OnEvent(EVENT& slot, COMPONENT* sender) override;
    // In state 2 the rectangle first becomes the desktop's; with a border style the client area is inset
    // by the 6-pixel frame.
    RECT& Layout(RECT& out, const RECT& in) override;
    // Shadow while active, the rounded frames, the client fill.
    void Paint() override;
    // Moving by the caption and sizing by the edges (the desktop's mouse state drives them).
    void OnButtonDown() override;
    void OnMouseTick() override;
    void OnButtonUp() override;
    // bActive, and focus in/out for the focused child (its bFocus stays as it is).
    void OnActivate() override;
    void OnDeactivate() override;

    int32_t FormWindowState() const override { return WindowState; }
    bool FormIsActive() const override { return IsActive(); }

    // ---- Non-virtual operations ------------------------------------------------------------------
    // 0 normal (back to SavedRect), 1 minimised, 2 maximised, 3 without caption (for good); the
    // rectangle of state 0 is saved when leaving it. Lays the form out.
    void SetWindowState(int32_t state);
    // Moves the keyboard focus to c (null: no focus, no message). Nothing when c lies outside the form
    // or already has it; otherwise focus out (and bFocus off on its subtree) for the old one, focus in
    // and bFocus for c.
    void SetFocus(COMPONENT* c);
    // Size 30 x 20 (20 x 20 for the icon, Tag 3), a border, no Tab stop, not focusable, slot 0 bound to
    // this form as "SystemButtonClick".
    void BindSystemButton(BUTTON* button);
    // Deletes the caption with the system buttons on it; the pointers read null afterwards.
    void DeleteCaption();
    // Deletes the docker (the desktop has none).
    void DeleteDocker();
    // Lays the form out in its own rectangle: Layout(Rect, Rect), then LayoutChildren.
    void Relayout();
};

}  // namespace qel
