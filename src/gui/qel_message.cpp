// Message dispatch: COMPONENT::Proc runs the handler of a message type and then fires its event slot.
// Any handler or listener may delete the component (or the form that also gets key messages); every
// step after a call out first checks that what it touches is still alive.
#include "gui/qel_message.h"

#include "gui/qel_component.h"

namespace qel {

// The message is built on this stack frame and lives only for the call; a null target sends
// nothing, so callers may pass a global that might be unset.
void SendMessage(COMPONENT* target, int32_t type) {
    if (!target) return;
    MESSAGE msg;
    msg.Target = target;
    msg.Type = type;
    target->Proc(msg);
}

// Order is fixed: the control's own handler, then the same handler on its form, then the control's
// slot. The weak reference is checked after each call out because either handler may delete this
// component, and FindForm or IsEnabled would then read a destroyed object.
void COMPONENT::RunKeyMessage(void (COMPONENT::*handler)(), int32_t slot) {
    const WEAKREF self(this);
    (this->*handler)();
    if (!self.Alive()) return;
    // The enclosing form hears every key message of its controls, enabled or not.
    if (COMPONENT* form = FindForm(false)) {
        (form->*handler)();
        if (!self.Alive()) return;
    }
    // The enabled test is made after both handlers, so a handler that disables the control also
    // suppresses this event.
    if (IsEnabled()) FireEvent(slot);
}

void COMPONENT::Proc(const MESSAGE& msg) {
    // Every case below checks this before touching members after a handler or listener has run.
    const WEAKREF self(this);
    // Runs a handler, then fires `slot` when the component survived it and (for `onlyEnabled`) is
    // enabled at that moment.
    auto run = [&](void (COMPONENT::*handler)(), int32_t slot, bool onlyEnabled) {
        (this->*handler)();
        if (!self.Alive()) return;
        if (!onlyEnabled || IsEnabled()) FireEvent(slot);
    };

    switch (msg.Type) {
        case MSG_PAINT:
            // The scissor is set before Paint, so everything the component draws is clipped to the
            // region its ClipMode selects.
            SetScissor();
            Paint();
            // EV_PAINT ignores the enabled state but needs the same shown, visible and
            // positive-size test that COMPONENT::Paint uses.
            if (self.Alive() && bShown && Visible && Rect.w > 0 && Rect.h > 0) FireEvent(EV_PAINT);
            break;
        case MSG_LAYOUT:
            // Layout and focus events fire whether the component is enabled or not; the mouse
            // cases pass true and fire only while enabled.
            run(&COMPONENT::OnLayout, EV_LAYOUT, false);
            break;
        case MSG_FOCUS_IN:
            run(&COMPONENT::OnFocusIn, EV_FOCUS_IN, false);
            break;
        case MSG_FOCUS_OUT:
            run(&COMPONENT::OnFocusOut, EV_FOCUS_OUT, false);
            break;
        case MSG_MOUSE_ENTER:
            run(&COMPONENT::OnMouseEnter, EV_MOUSE_ENTER, true);
            break;
        case MSG_MOUSE_LEAVE:
            run(&COMPONENT::OnMouseLeave, EV_MOUSE_LEAVE, true);
            break;
        case MSG_MOUSE_TICK:
            // Mouse ticks drive the held-button repeat: MSG_LEFT_DOWN sets 130 ms, each repeat
            // then sets 40 ms. A press at 0 ms repeats at the first tick past 130 ms, then at
            // ticks more than 40 ms apart. A timer that is not running yields 0, so nothing
            // repeats.
            if (AutoRepeat) {
                const int64_t elapsed = RepeatTimer.IsRunning() ? RepeatTimer.ElapsedMillis() : 0;
                if (elapsed > RepeatMs) {
                    RepeatMs = 40;
                    RepeatTimer.Restart();
                    OnButtonDown();
                    // Return instead of break: nothing may touch the component once it is gone.
                    if (!self.Alive()) return;
                    FireEvent(EV_BUTTON_DOWN);  // whether enabled or not
                    if (!self.Alive()) return;
                }
            }
            run(&COMPONENT::OnMouseTick, EV_MOUSE_TICK, true);
            break;
        case MSG_CLICK:
            run(&COMPONENT::OnClick, EV_CLICK, true);
            break;
        case MSG_DOUBLE_CLICK:
            run(&COMPONENT::OnDoubleClick, EV_DOUBLE_CLICK, true);
            break;
        case MSG_LEFT_DOWN:
            // Set before the handler, so the first repeat is timed from the press itself.
            RepeatMs = 130;
            RepeatTimer.Restart();
            run(&COMPONENT::OnButtonDown, EV_BUTTON_DOWN, true);
            break;
        case MSG_LEFT_UP:
            RepeatTimer.Reset();
            run(&COMPONENT::OnButtonUp, EV_BUTTON_UP, true);
            break;
        case MSG_RIGHT_DOWN:
        // Right and middle buttons share the left handlers but never touch the repeat timer, so
        // they do not auto-repeat.
        case MSG_MIDDLE_DOWN:
            run(&COMPONENT::OnButtonDown, EV_BUTTON_DOWN, true);
            break;
        case MSG_RIGHT_UP:
        case MSG_MIDDLE_UP:
            run(&COMPONENT::OnButtonUp, EV_BUTTON_UP, true);
            break;
        case MSG_WHEEL_DOWN:
            run(&COMPONENT::OnWheelDown, EV_WHEEL_DOWN, true);
            break;
        case MSG_WHEEL_UP:
            run(&COMPONENT::OnWheelUp, EV_WHEEL_UP, true);
            break;
        case MSG_WHEEL_LEFT:
            run(&COMPONENT::OnWheelLeft, EV_WHEEL_LEFT, true);
            break;
        case MSG_WHEEL_RIGHT:
            run(&COMPONENT::OnWheelRight, EV_WHEEL_RIGHT, true);
            break;
        case MSG_DRAG_START:
            run(&COMPONENT::OnDragStart, EV_DRAG_START, true);
            break;
        case MSG_DRAG_OVER:
            run(&COMPONENT::OnDragOver, EV_DRAG_OVER, true);
            break;
        case MSG_DROP:
            run(&COMPONENT::OnDrop, EV_DROP, true);
            break;
        case MSG_DRAG_END:
            run(&COMPONENT::OnDragEnd, EV_DRAG_END, true);
            break;
        case MSG_KEY_DOWN:
            RunKeyMessage(&COMPONENT::OnKeyDown, EV_KEY_DOWN);
            break;
        case MSG_KEY_UP:
            RunKeyMessage(&COMPONENT::OnKeyUp, EV_KEY_UP);
            break;
        case MSG_KEY_EXTRA:
            RunKeyMessage(&COMPONENT::OnKeyExtra, EV_KEY_EXTRA);
            break;
        case MSG_KEY_HELD:
            RunKeyMessage(&COMPONENT::OnKeyHeld, EV_KEY_HELD);
            break;
        case MSG_POPUP_OPEN:
        case MSG_POPUP_CLOSE:
            if (msg.Type == MSG_POPUP_OPEN)
                OnPopupOpen();
            else
                OnPopupClose();
            if (!self.Alive()) return;
            // Each child's Proc takes this same case, so the broadcast walks the whole subtree,
            // parents before their children.
            ForEachChild([&](COMPONENT* c) { c->Proc(msg); });
            break;
        default:
            break;  // 2, 3, 30 and unknown types do nothing
    }
}

}  // namespace qel
