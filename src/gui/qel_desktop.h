// The root of the toolkit: a frameless form that fills the window, owns the top-level forms and, once
// per displayed frame, turns the platform's mouse and keyboard state into messages: hover, capture,
// activation and focus on press, click, double click and drag and drop for the left button, down and up
// for the right and middle buttons, the wheels, Tab, key messages and shortcut codes. It deletes the
// forms closed during the frame, orders the forms for drawing and paints the tree.
//
// Per frame (see qel_gui_pass.h, which runs these in order): Update, SortForms, PaintTree(desktop).
//
// Forms go on the desktop with the desktop as owner and display parent: new FORM(desktop, desktop).
// Everything the desktop remembers about components (hover, capture, drag, active and main form) is a
// weak reference: a component deleted during dispatch is simply forgotten.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "gui/qel_form.h"
#include "gui/qel_weak.h"
#include "platform/system/clock.h"

namespace qel {

class CURSOR;
class LANGUAGE;

class DESKTOP : public FORM {
public:
    // Left-button states (LeftState).
    static constexpr int32_t LEFT_IDLE = 0;
    static constexpr int32_t LEFT_PRESSED = 1;
    static constexpr int32_t LEFT_RELEASED = 2;
    static constexpr int32_t LEFT_SECOND_PRESS = 3;
    static constexpr int32_t LEFT_DRAG_START = 100;
    static constexpr int32_t LEFT_DRAGGING = 101;

    // Mouse button numbers of the button sets.
    static constexpr int32_t BUTTON_LEFT = 0;
    static constexpr int32_t BUTTON_MIDDLE = 1;
    static constexpr int32_t BUTTON_RIGHT = 2;
    // Modifier numbers of Modifiers.
    static constexpr int32_t MOD_SHIFT = 0;
    static constexpr int32_t MOD_CONTROL = 1;
    static constexpr int32_t MOD_ALT = 2;
    static constexpr int32_t MOD_COMMAND = 3;

    static constexpr int64_t kDoubleClickMs = 500;
    static constexpr int32_t kDoubleClickDistance = 8;  // a second press this far or farther is a new press
    static constexpr int32_t kDragDistance = 3;         // drag starts this far from the press

    // Sets qel::pDesktop, creates the cursor and the language table, loads the UI strings of the
    // language table's current index, scale 1.0. `clock` runs the double-click timer and the
    // components' timers (tests pass a fake one); it must outlive the desktop.
    explicit DESKTOP(const plat::Clock& clock = plat::SystemClock());
    // Deletes the cursor, the language table and every form the desktop owns; clears qel::pDesktop.
    ~DESKTOP() override;

    // ---- Fields ----------------------------------------------------------------------------------
    double UiScale = 1.0;           // GUI scale: the GUI is drawn scaled by it, mouse positions divided by it
    double DpiScale = 1.0;          // system DPI / window DPI, set by Main
    int32_t ImeGuard = 0;           // frames left in which no key is routed after input-method composition
    int32_t GuiOptionId = 2000;     // menu id of the current GUI scale
    int32_t ScreenOptionId = 1012;  // menu id of the current window size
    POINT ClickAnchor;              // mouse at the last left press (double-click distance)
    int32_t LeftState = LEFT_IDLE;
    int32_t RightState = 0;      // 0 up, 1 down
    int32_t MiddleState = 0;     // 0 up, 1 down
    plat::Stopwatch ClickTimer;  // time since the last left press
    // The keys watched for key messages and shortcuts: virtual-key codes First..Last.
    struct KEYGROUP {
        int32_t First = 8;
        int32_t Last = 253;
    } KeyGroup;
    WEAK<FORM> pActiveForm;
    WEAK<FORM> pMainForm;                  // gets the keys when no form is active (the game window)
    std::vector<WEAK<FORM>> ModalForms;    // last = the current one; nothing here adds one
    std::vector<WEAK<FORM>> ClosingForms;  // queued by FORM::Close, deleted at the end of Update
    bool bInShortcut = false;              // shortcut codes are being offered
    bool bMouseOverClient = false;         // written by the GUI pass each frame
    POINT DragAnchor;                      // mouse at the last left press (drag distance)
    POINT MousePos;                        // GUI mouse position of this frame
    POINT MouseDelta;                      // GUI mouse movement of this frame
    std::set<int32_t> Modifiers;           // MOD_* held this frame
    std::set<int32_t> PressedButtons;      // BUTTON_* that went down this frame
    std::set<int32_t> ReleasedButtons;     // BUTTON_* that went up this frame
    std::set<int32_t> HeldButtons;         // BUTTON_* held this frame
    std::set<int32_t> WheelDirections;     // 0 wheel < 0, 1 wheel > 0, 2 horizontal < 0, 3 horizontal > 0
    int32_t bEscapeConsumed = 0;           // 1 after Escape closed a popup, until Escape is released
    bool bDropAccepted = false;            // a drop target's OnDragOver sets it to accept the drop
    WEAK<COMPONENT> pCapture;              // the component the left button went down on, while held
    WEAK<COMPONENT> pHover;                // the component that gets the mouse messages this frame
    WEAK<COMPONENT> pDragSource;
    WEAK<COMPONENT> pDropTarget;  // under the cursor while dragging

    // ---- Operations ------------------------------------------------------------------------------
    // The frame's input step: mouse routing, key routing, then the queued forms deleted.
    void Update();
    // The left-button machine is in a state of the button held down (pressed, second press, dragging).
    bool LeftButtonDown() const;
    // Orders the desktop's children for drawing: the forms, stably, by layer (higher first) and the
    // active one first within its layer, back into the slots forms held; other children stay in place.
    void SortForms();
    // Paints c (message 1) and then its children from the back to the front. Nothing for null.
    void PaintTree(COMPONENT* c);
    // The frontmost visible component under point (GUI coordinates) in root's subtree, or null.
    COMPONENT* HitTest(COMPONENT* root, POINT point);
    // Makes form the active form (deactivating every form on the desktop first). Nothing when modal
    // forms exist and force is false, for the desktop itself, or when it is already active.
    void Activate(FORM* form, bool force);
    // Queues form for deletion at the end of Update (once, however often it is queued); forgets its
    // focus and any click in progress.
    void QueueClose(FORM* form);
    // Sets UiScale and the renderer's transform to a scaling by it about (0, 0). Scales that are not
    // positive and finite are ignored.
    void SetScale(double scale);
    // Sets the renderer's scissor to a GUI rectangle times UiScale (truncated).
    void ScissorRect(const RECT& rect);
    // Lays the desktop out in (0, 0, width, height): Rect and DesignRect, then every form.
    void Resize(int32_t width, int32_t height);
    // "MenuClick" with window-size (1010-1014) and GUI-scale (2000-2005) ids, then the form's handling.
    void OnEvent(EVENT& slot, COMPONENT* sender) override;

    double GuiScale() const override { return UiScale; }
    // The form's fill, left out where it would change no pixel: over a scene that still holds nothing
    // but a background of the same opaque colour (so a frame of the game alone stays a frame of the game
    // alone and can be presented straight from it).
    void Paint() override;

    // The clock the desktop was made with.
    const plat::Clock& Clock() const { return *clock_; }

private:
    void RouteMouse();
    void RouteKeys();
    // One step of the left-button machine: one edge of the button, or a tick without one.
    void RunLeftButton(bool press, bool release);
    void DragTest();
    void CloseQueuedForms();
    // Closes the open popup as an outside press or Escape does: focus out to it, message 32, hidden or
    // deleted, hover cleared.
    void DismissPopupByUser();
    void SetHover(COMPONENT* target);

    const plat::Clock* clock_;
    std::unique_ptr<CURSOR> cursor_;
    std::unique_ptr<LANGUAGE> language_;
};

// The one desktop, or null.
extern DESKTOP* pDesktop;

}  // namespace qel
